// The first of a search's two steps: everything it reads from the database, read once on the
// thread that owns the database. The second step (search_run.h) reads nothing else.
#pragma once

#include <vector>

#include "engine/build_filter.h"
#include "engine/candidates.h"
#include "engine/match_condition.h"

namespace vexa {

class CMatchDatabase;
class GameCatalogue;
struct SkillPointTables;

struct SearchInputs {
  // The search as run: WeaponSlotNum is 3 for automatic weapon slots (every build that works
  // with fewer works with more) and 0 without decorations (the weapon's slots hold nothing).
  MatchCondition Condition;
  // What was read of the player's data; the candidates below are made from it.
  PlayerLists Player;
  // The candidates, the charm, and the relevant decorations (none without decorations).
  CandidateLists Lists;
  // The requested skills in picker order; a name without a row is not Found.
  std::vector<RequestedSkill> Skills;
  // What a listed build must satisfy besides the requested skills (skills to avoid, floors).
  BuildFilter Filter;
  // A store operation failed while they were read (the charm in use, the fixed and excluded
  // lists): the builds may then miss pieces or charms they should have.
  bool Incomplete = false;
};

// Reads the player's lists and the charm for `condition` and makes the inputs. On the thread
// that owns `db`; failing reads have reported themselves (and set Incomplete).
SearchInputs PrepareSearch(CMatchDatabase& db, const SkillPointTables& tables,
                           const MatchCondition& condition);

// For a search of every charm (AllCharms): the inputs of `prepared` (made by PrepareSearch for
// `condition`) once for each stored charm, in the storage's order; none when no charm is stored
// or the charms cannot be read (which then sets prepared's Incomplete and has reported itself).
std::vector<SearchInputs> PrepareCharmSearches(CMatchDatabase& db, const SkillPointTables& tables,
                                               const MatchCondition& condition,
                                               SearchInputs& prepared);

// The inputs of `condition` from lists already read: reads nothing, any thread. `condition`
// is taken as the player states it (weapon slots as chosen).
SearchInputs MakeSearchInputs(const GameCatalogue& catalogue, const SkillPointTables& tables,
                              const MatchCondition& condition, PlayerLists player);

}  // namespace vexa
