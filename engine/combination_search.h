// The level-by-level combination search: one piece per part, body first, carrying only the
// Pareto-best partial builds (measured on the requested skills' armour points and the slot
// total) from one level to the next.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/match_condition.h"
#include "store/shared_types.h"

namespace vexa {

struct SkillPointTables;

// One node of a level's dominance tree. Every record of a level lives in that level's arena;
// the Dominated lists are intrusive singly linked lists through `Sibling`, because each record
// sits in exactly one such list at a time.
struct PartialBuild {
  static constexpr uint32_t kNone = UINT32_MAX;
  std::array<int, kPartCount> EquipIDs{};
  std::array<int, kMaxRequestedSkills> SkillPoints{};
  int SlotTotal = 0;
  uint32_t FirstDominated = kNone;
  uint32_t LastDominated = kNone;
  uint32_t Sibling = kNone;
};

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

  // Stores a copy of `candidate` in the tree below the node whose Dominated list starts at
  // `root`, appending the copy to `arena`. Exposed for tests of the dominance rules.
  static void Insert(std::vector<PartialBuild>& arena, PartialBuild& root,
                     PartialBuild candidate, int count,
                     const std::array<int, kMaxRequestedSkills>& thresholds);
  // The same below the arena record `nodeIndex` (which may move while the copy is appended).
  static void InsertBelow(std::vector<PartialBuild>& arena, uint32_t nodeIndex,
                          PartialBuild candidate, int count,
                          const std::array<int, kMaxRequestedSkills>& thresholds);

 private:
  static void InsertFrom(std::vector<PartialBuild>& arena, PartialBuild* outsideRoot,
                         uint32_t nodeIndex, PartialBuild candidate, int count,
                         const std::array<int, kMaxRequestedSkills>& thresholds);

  const int* PointsRow(int part, int id) const;
  int Slots(int part, int id) const;
  bool IsDoubler(int part, int id) const;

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
