// BuildJudge: the verdict on one complete build of a search, as the result list needs it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "engine/build_filter.h"
#include "engine/evaluation.h"
#include "engine/match_condition.h"
#include "store/shared_types.h"

namespace vexa {

struct SkillPointTables;

// How a build uses its slots under its best plan: the most slots any of `plans` leaves free and
// the fewest decorations any of them places (every slot free and none placed without a plan).
struct PlanMeasure {
  int FreeSlots = 0;
  int Decorations = 0;
};

class BuildJudge {
 public:
  static constexpr int8_t kRejected = -1;

  // With `autoWeaponSlots`, `weaponSlotNum` is the most a weapon has and an accepted build is
  // also tried with fewer. `filter` (may be null: every accepted build passes) must outlive the
  // judge; a build it refuses is rejected, and with automatic weapon slots the fewest slots are
  // those with which the build both works and passes.
  BuildJudge(const SkillPointTables& tables, const std::vector<RequestedSkill>& skills,
             const std::vector<int>& relevantDecos, const StoneSpec& stone, int weaponSlotNum,
             bool autoWeaponSlots, const BuildFilter* filter = nullptr);

  // kRejected, or the weapon slots the build is listed with: the search's own, or with
  // automatic weapon slots the fewest it works with.
  int8_t Judge(const std::array<int, kPartCount>& equipIds);

  // The decoration plans of an accepted build with `weaponSlots` (a verdict of Judge), in the
  // search's skill order, less those the filter refuses; empty when it needs no decoration.
  // Builds of the same shape are planned once.
  std::vector<DecoPlanEntries> Plans(const std::array<int, kPartCount>& equipIds, int weaponSlots);

  // MeasurePlans of Plans(equipIds, weaponSlots). Builds of the same shape are measured once
  // (while the filter judges no skills: its verdict on a plan reads more than the shape).
  PlanMeasure Measure(const std::array<int, kPartCount>& equipIds, int weaponSlots);

  // What the evaluations with the search's own weapon did.
  EvaluationStats Stats() const;

 private:
  // The points, the holders, the body's slots, the doublers and the weapon slots.
  using ShapeKey = std::array<int, kMaxRequestedSkills + 7>;

  bool Passes(int weaponSlots, const std::array<int, kPartCount>& equipIds,
              std::optional<BuildFilter::BaseTotals>& base);
  BuildEvaluator& EvaluatorFor(int weaponSlots);
  ShapeKey KeyOf(int weaponSlots, const std::array<int, kPartCount>& equipIds);
  // Every plan of the build with `weaponSlots`, unfiltered.
  const std::vector<DecoPlanEntries>& AllPlans(int weaponSlots,
                                               const std::array<int, kPartCount>& equipIds);

  const SkillPointTables& tables_;
  StoneSpec stone_;
  const BuildFilter* filter_;
  BuildEvaluator evaluator_;
  std::vector<BuildEvaluator> fewer_;  // with 0, 1 and 2 weapon slots
  int weaponSlotNum_;
  std::map<ShapeKey, std::vector<DecoPlanEntries>> plans_;
  std::map<ShapeKey, PlanMeasure> measures_;
};

// `counts` (may be empty: all do) says which of `plans` count.
PlanMeasure MeasurePlans(const SkillPointTables& tables,
                         const std::array<int, kPartCount>& equipIds, const StoneSpec& stone,
                         int weaponSlots, const std::vector<DecoPlanEntries>& plans,
                         const std::function<bool(const DecoPlanEntries&)>& counts = {});

}  // namespace vexa
