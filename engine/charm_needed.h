// The charm that would make a request work: for each slot count, the weakest charms with which
// the search (搜索, the combination levels and their judge) finds a build in place of the charm
// the request has.
//
// A charm here has 0 to 3 slots and positive points in one or two of the systems of the
// request's positive skills, at most what the system's strongest skill needs (as a stored charm
// may hold). The weakest are those no other working charm is weaker than in every way (the same
// slots, no system more, no more points in any): least total points first, then one skill before
// two, then the request's order of the systems, then fewer points in the first. A slot count
// with which even a charm without skills finds builds lists just that charm.
//
// It reads no database; any thread.
#pragma once

#include <array>
#include <atomic>
#include <vector>

#include "engine/skill_point_tables.h"

namespace vexa {

class GameCatalogue;
struct SearchInputs;

struct CharmPoints {
  int System = 0;
  int Points = 0;
  bool operator==(const CharmPoints&) const = default;
};

struct NeededCharm {
  int Slots = 0;
  std::vector<CharmPoints> Skills;  // none, one or two, in the request's order
  int TotalPoints() const;
  bool operator==(const NeededCharm&) const = default;
};

struct CharmNeededOutcome {
  bool Completed = false;                                       // false when stopped
  std::array<std::vector<NeededCharm>, kMaxSlots + 1> BySlots;  // by slot count 0..3
  long long Trials = 0;                                         // charms tried
};

// The weakest charms of each slot count for the search of `inputs` (its own charm is left out),
// at most `perSlots` of each. Ends early, not Completed, once `stop` is true.
CharmNeededOutcome FindNeededCharms(const GameCatalogue& catalogue, const SkillPointTables& tables,
                                    const SearchInputs& inputs, const std::atomic<bool>& stop,
                                    int perSlots = 5);

// The most points a stored charm may hold in `system`: what its strongest skill needs.
int MostCharmPoints(const GameCatalogue& catalogue, int system);

}  // namespace vexa
