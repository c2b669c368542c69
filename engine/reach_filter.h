// ReachFilter: the records of the combination search from which no whole build could pass the
// first bound of the fitting, told apart on their points and slot total alone.
//
// The bound only grows with a record's points toward positive thresholds and with its slot
// total, the measures the levels' frontiers compare. A record that covers a kept record is
// therefore kept too, so the frontier of the kept records is the frontier of all of them less
// the dropped ones, and the next level's records made from a dropped one would all have been
// dropped. A search that only asks whether some build will do loses nothing by dropping them.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "engine/combination_search.h"
#include "engine/pareto_frontier.h"

namespace vexa {

class BuildEvaluator;
struct SkillPointTables;

class ReachFilter {
 public:
  // A filter that keeps every record.
  ReachFilter() = default;
  // For builds of `candidates` (one per part, in the order of kLevelOrder) that `judge` judges.
  // The search's positions must be the judge's; a request with positions the search does not
  // carry gets a filter that keeps every record.
  ReachFilter(const SkillPointTables& tables, const BuildEvaluator& judge, int searchPositions,
              const std::array<std::vector<int>, kPartCount>& candidates);

  // Whether some build made from `record` (a record of the level at `level` of kLevelOrder),
  // with a piece of every later part, could pass the bound.
  bool Keeps(size_t level, const PartialBuild& record) const {
    if (!active_) return true;
    const Level& need = levels_[level];
    const size_t slots = record.SlotTotal < 0 ? 0 : static_cast<size_t>(record.SlotTotal);
    if (slots >= need.BySlots.size()) return true;
    const auto& least = need.BySlots[slots];
    for (int k : positive_) {
      if (record.SkillPoints[k] < least[k]) return false;
    }
    return true;
  }

 private:
  struct Level {
    // [slot total][position]: the fewest armour points the record needs there.
    std::vector<std::array<int, kMaxRequestedSkills>> BySlots;
  };
  bool active_ = false;
  std::vector<int> positive_;  // the positions with a positive threshold
  std::array<Level, kPartCount> levels_;
};

}  // namespace vexa
