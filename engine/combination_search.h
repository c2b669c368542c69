// The level-by-level combination search: one piece per part, body first, carrying only the
// Pareto-best partial builds (measured on the requested skills' armour points and the slot
// total) from one level to the next.
#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <vector>

#include "engine/dominance_tree.h"
#include "engine/match_condition.h"
#include "store/shared_types.h"

namespace vexa {

struct SkillPointTables;

struct LevelStats {
  int Part = 0;
  long long Records = 0;   // records created at this level
  long long Frontier = 0;  // records on the top level of its tree (0 at the last level,
                           // whose records are not ranked)
};

// Order in which the parts are combined: the body first, so that body-doubling pieces added
// later take their points from the body already chosen.
constexpr std::array<int, kPartCount> kLevelOrder = {kBody, kHead, kArm, kWaist, kLeg};

class CombinationSearch {
 public:
  // `skills` are the requested skills that have a Skill row, in order (at most eight).
  // `progress` is called with the examined count at every 500th extension step.
  CombinationSearch(const SkillPointTables& tables, const std::vector<RequestedSkill>& skills,
                    const std::array<std::vector<int>, kPartCount>& candidates,
                    const std::atomic<bool>& stop, std::function<void(int)> progress);

  // Builds every level. Afterwards Builds() holds every record of the last level in creation
  // order (all combinations of the previous frontier with every leg candidate). Increments
  // `examinedCount` once per extension step. Returns false when stopped.
  bool Run(int& examinedCount);

  const std::vector<PartialBuild>& Builds() const { return current_; }
  const std::array<LevelStats, kPartCount>& Levels() const { return levels_; }

 private:
  // Calls `store` with every record of the level of `part`: each candidate alone on the first
  // level, otherwise each candidate combined with each record of the frontier below `root`.
  // Returns false when stopped.
  template <typename Store>
  bool ExtendLevel(int part, const PartialBuild& root, int& examinedCount, Store&& store) const;

  const int* PointsRow(int part, int id) const;
  int Slots(int part, int id) const;
  bool IsDoubler(int part, int id) const;
  bool Stopped() const { return stop_.load(std::memory_order_relaxed); }

  const SkillPointTables& tables_;
  int count_ = 0;
  std::array<int, kMaxRequestedSkills> systems_{};
  std::array<int, kMaxRequestedSkills> thresholds_{};
  const std::array<std::vector<int>, kPartCount>& candidates_;
  const std::atomic<bool>& stop_;
  std::function<void(int)> progress_;
  std::vector<PartialBuild> current_;
  std::array<LevelStats, kPartCount> levels_{};
};

}  // namespace vexa
