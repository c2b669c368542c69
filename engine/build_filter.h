// BuildFilter: what a listed build must satisfy besides activating the requested skills: it
// activates no skill it should avoid (any negative skill, or skills the player names), and it
// reaches the floors on defence and resistances.
//
// A skill to avoid is judged on the build's skill totals as a requested skill is judged (points
// at or beyond its threshold, whatever other skill of its system is nearer): the pieces (a
// body-doubling piece counts the body's points), the charm, and the decorations of one plan. A
// build that needs decorations passes when one of its plans passes; one that needs none, on its
// pieces and charm alone.
//
// Made with the search's inputs and read only afterwards, so the worker and its helper thread
// share one.
#pragma once

#include <array>
#include <climits>
#include <vector>

#include "engine/match_condition.h"
#include "engine/skill_point_tables.h"
#include "store/shared_types.h"

namespace vexa {

class GameCatalogue;
struct SkillPointTables;

class BuildFilter {
 public:
  // Lets every build pass.
  BuildFilter() = default;
  // The filter `condition` states. A negative skill of a requested skill's system is never
  // avoided for "不要负面技能" (the player asked for that system); a named skill without a row is
  // ignored. `relevantDecos` are the decorations the search places.
  BuildFilter(const GameCatalogue& catalogue, const SkillPointTables& tables,
              const MatchCondition& condition, const std::vector<RequestedSkill>& requested,
              const std::vector<int>& relevantDecos);

  bool LetsEverythingPass() const { return !ChecksSkills() && !ChecksFloors(); }
  bool ChecksSkills() const { return !limits_.empty(); }
  bool ChecksFloors() const { return checksFloors_; }

  // The skill systems whose totals decide (ascending), and whether the search's decorations
  // touch any of them (when not, every plan of a build is judged alike).
  std::vector<int> LimitedSystems() const;
  bool DecorationsMatter() const { return decorationsMatter_; }
  // Which floors are set: the defence, and each resistance.
  bool FloorsDefence() const { return floors_.MinDefence != ResultFilters::kNoFloor; }
  bool FloorsResistance(int resistance) const {
    return floors_.MinResistance[resistance] != ResultFilters::kNoFloor;
  }

  // Whether the pieces reach every floor (IDs without a catalogue row add nothing).
  bool ReachesFloors(const std::array<int, kPartCount>& equipIds) const;
  // Whether the build with `stone` and the decorations of `plan` (none when empty) activates no
  // skill to avoid.
  bool Avoids(const SkillPointTables& tables, const std::array<int, kPartCount>& equipIds,
              const StoneSpec& stone, const DecoPlanEntries& plan) const;

  // The same in two steps, for a build with many plans: the pieces' and the charm's totals once,
  // then each plan's decorations on top of them.
  struct BaseTotals {
    std::vector<long long> Values;  // by limit
    bool Refused = false;  // a system no decoration of the search touches is refused already
  };
  BaseTotals TotalsOf(const SkillPointTables& tables, const std::array<int, kPartCount>& equipIds,
                      const StoneSpec& stone) const;
  bool PlanAvoids(const SkillPointTables& tables, const BaseTotals& base,
                  const DecoPlanEntries& plan) const;
  // The plans of `plans` that pass Avoids, in their order.
  std::vector<DecoPlanEntries> AvoidingPlans(const SkillPointTables& tables,
                                             const std::array<int, kPartCount>& equipIds,
                                             const StoneSpec& stone,
                                             const std::vector<DecoPlanEntries>& plans) const;

 private:
  // A system's totals are refused at or above `AtLeast`, or at or below `AtMost`.
  struct Limit {
    int System = 0;
    int AtLeast = INT_MAX;
    int AtMost = INT_MIN;
  };
  struct Floors {
    int MinDefence = ResultFilters::kNoFloor;
    std::array<int, kResistanceCount> MinResistance{};
  };
  // What the floors read of a piece.
  struct PieceValues {
    int Defence = 0;
    std::array<int, kResistanceCount> Resistances{};
  };

  bool Refuses(const Limit& limit, long long total) const {
    return total >= limit.AtLeast || total <= limit.AtMost;
  }

  std::vector<Limit> limits_;  // ascending by system
  // Index into limits_, -1 for none (filled when a limit is set).
  std::array<int, kSkillSystemLimit> limitOfSystem_{};
  std::vector<int> touched_;  // the limits some decoration of the search has points in
  bool decorationsMatter_ = false;
  bool checksFloors_ = false;
  Floors floors_;
  std::array<std::vector<PieceValues>, kPartCount> pieces_;  // by ID, when floors are set
};

}  // namespace vexa
