// The level-by-level combination search: one piece per part, body first, carrying only the
// Pareto-best partial builds (measured on the requested skills' armour points and the slot
// total) from one level to the next.
#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <vector>

#include "engine/match_condition.h"
#include "engine/pareto_frontier.h"
#include "store/shared_types.h"

namespace vexa {

struct SkillPointTables;
class ReachFilter;

struct LevelStats {
  int Part = 0;
  long long Records = 0;   // records created at this level
  long long Frontier = 0;  // records on its Pareto frontier (0 at the last level, whose
                           // records are not ranked)
};

// Order in which the parts are combined: the body first, so that body-doubling pieces added
// later take their points from the body already chosen.
constexpr std::array<int, kPartCount> kLevelOrder = {kBody, kHead, kArm, kWaist, kLeg};

// The extension steps between two progress reports.
constexpr int kProgressSteps = 500;

class CombinationSearch {
 public:
  // `skills` are the requested skills that have a Skill row, in order (at most eight).
  // `progress` is called with the examined count at every kProgressSteps-th extension step.
  CombinationSearch(const SkillPointTables& tables, const std::vector<RequestedSkill>& skills,
                    const std::array<std::vector<int>, kPartCount>& candidates,
                    const std::atomic<bool>& stop, std::function<void(int)> progress);

  // Builds every level. Increments `examinedCount` once per extension step. Returns false
  // when stopped.
  bool Run(int& examinedCount);

  // For a caller that only asks whether some build will do: builds the levels as Run does up
  // to the last ranked one (the waist), whose frontier records are handed to `visit` as they
  // are found (strongest first when the level is ranked all at once, otherwise in the order
  // they joined). Returning false from `visit` ends the search, and the rest of the level is
  // then never ranked. A level without records is visited as one record of no pieces, as
  // Build makes the last level's builds then. Leaves no builds behind (BuildCount() is 0).
  // Returns false when stopped.
  // Records `filter` drops are left out of every level; a level it empties ends the search
  // with nothing visited.
  bool VisitLastRanked(const std::function<bool(const PartialBuild&)>& visit,
                       const ReachFilter& filter);

  // The complete builds of the last level, in creation order: each leg candidate (outer) with
  // each record of the waist frontier (inner). They are only judged, never ranked or
  // extended, so they are not stored: build `i` is made when asked for.
  size_t BuildCount() const { return lastBases_ * candidates_[kLevelOrder.back()].size(); }
  std::array<int, kPartCount> Build(size_t i) const;
  const std::array<LevelStats, kPartCount>& Levels() const { return levels_; }

 private:
  // Ranks the level at `level` of kLevelOrder into current_. Returns false when stopped.
  bool RankLevel(size_t level, int& examinedCount);
  // VisitLastRanked's levels, with filter_ set.
  bool VisitLevels(const std::function<bool(const PartialBuild&)>& visit, int& examinedCount);
  // Visits the frontier of the level at `level` (made from current_, through filter_) as
  // VisitLastRanked does, making its offers strongest first, one at a time, until `visit`
  // returns false or the level ends; then true. False when its points need the frontier of
  // the whole level instead (the records visited until then were on it).
  bool VisitStrongestFirst(size_t level,
                           const std::function<bool(const PartialBuild&)>& visit) const;
  // ExtendLevel into `next`, through filter_ when there is one (counting what it drops).
  template <typename Sink>
  bool Extend(size_t level, int& examinedCount, Sink& next);
  // Whether a level of `offers` records made from current_ is ranked all at once.
  bool RankedAllAtOnce(size_t offers) const;
  // Offers `next` every record of the level of `part`: each candidate alone on the first
  // level (or after a level without records), otherwise each candidate combined with each
  // record of the previous frontier. Returns false when stopped.
  // `Sink` is a ParetoFrontier, or anything else with Offer(const PartialBuild&).
  template <typename Sink>
  bool ExtendLevel(int part, int& examinedCount, Sink& next) const;
  // Counts the last level's extension steps as if they were taken one by one, with their
  // progress calls. Returns false when stopped.
  bool CountLastLevel(int& examinedCount);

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
  std::vector<PartialBuild> current_;    // the frontier of the last level that was ranked
  const ReachFilter* filter_ = nullptr;  // while VisitLastRanked runs
  long long dropped_ = 0;                // records filter_ dropped from the last level made
  size_t lastBases_ = 0;  // records the last level's builds start from (1: none, every leg alone)
  std::array<LevelStats, kPartCount> levels_{};
};

}  // namespace vexa
