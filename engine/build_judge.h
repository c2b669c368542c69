// BuildJudge: the verdict on one complete build of a search, as the result list needs it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/evaluation.h"
#include "engine/match_condition.h"
#include "store/shared_types.h"

namespace vexa {

struct SkillPointTables;

class BuildJudge {
 public:
  static constexpr int8_t kRejected = -1;

  // With `autoWeaponSlots`, `weaponSlotNum` is the most a weapon has and an accepted build is
  // also tried with fewer.
  BuildJudge(const SkillPointTables& tables, const std::vector<RequestedSkill>& skills,
             const std::vector<int>& relevantDecos, const StoneSpec& stone, int weaponSlotNum,
             bool autoWeaponSlots);

  // kRejected, or the weapon slots the build is listed with: the search's own, or with
  // automatic weapon slots the fewest it works with.
  int8_t Judge(const std::array<int, kPartCount>& equipIds);

  // What the evaluations with the search's own weapon did.
  EvaluationStats Stats() const;

 private:
  BuildEvaluator evaluator_;
  std::vector<BuildEvaluator> fewer_;  // with 0, 1 and 2 weapon slots
  int weaponSlotNum_;
};

}  // namespace vexa
