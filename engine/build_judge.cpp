/*
 * Decides whether a complete build meets the search and, with automatic weapon slots, with how few
 * weapon slots it still does. The evaluators are set up once in the constructor and reused for
 * each build that Judge receives.
 */
#include "engine/build_judge.h"

#include "engine/skill_point_tables.h"

namespace vexa {

BuildJudge::BuildJudge(const SkillPointTables& tables, const std::vector<RequestedSkill>& skills,
                       const std::vector<int>& relevantDecos, const StoneSpec& stone,
                       int weaponSlotNum, bool autoWeaponSlots)
    : evaluator_(tables, skills, relevantDecos, stone, weaponSlotNum),
      weaponSlotNum_(weaponSlotNum) {
  if (autoWeaponSlots) {
    // The position in `fewer_` is the slot count itself, and Judge returns it as such, so the
    // evaluators must be added from 0 upwards without gaps.
    for (int slots = 0; slots < kMaxSlots; ++slots) {
      fewer_.emplace_back(tables, skills, relevantDecos, stone, slots);
    }
  }
}

int8_t BuildJudge::Judge(const std::array<int, kPartCount>& equipIds) {
  // The search's own slot count is tried first, so a rejected build costs one evaluation. A build
  // that passes there, fails with 0 slots and passes with 1 is listed with 1.
  if (!evaluator_.Evaluate(equipIds)) return kRejected;
  for (size_t slots = 0; slots < fewer_.size(); ++slots) {
    if (fewer_[slots].Evaluate(equipIds)) return static_cast<int8_t>(slots);
  }
  return static_cast<int8_t>(weaponSlotNum_);
}

EvaluationStats BuildJudge::Stats() const { return evaluator_.Stats(); }

}  // namespace vexa
