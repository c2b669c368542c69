// The first of a search's two steps: everything it reads from the database, read once on the
// thread that owns the database. The second step (search_run.h) reads nothing else.
#pragma once

#include <vector>

#include "engine/candidates.h"
#include "engine/match_condition.h"

namespace vexa {

class CMatchDatabase;
struct SkillPointTables;

struct SearchInputs {
  // The search as run: WeaponSlotNum is 3 for automatic weapon slots (every build that works
  // with fewer works with more) and 0 without decorations (the weapon's slots hold nothing).
  MatchCondition Condition;
  // The candidates, the charm, and the relevant decorations (none without decorations).
  CandidateLists Lists;
  // The requested skills in picker order; a name without a row is not Found.
  std::vector<RequestedSkill> Skills;
  // A store operation failed while they were read (the charm in use, the fixed and excluded
  // lists): the builds may then miss pieces or charms they should have.
  bool Incomplete = false;
};

// Reads the candidate lists, the charm and the user lists for `condition`. On the thread that
// owns `db`; failing reads have reported themselves (and set Incomplete).
SearchInputs PrepareSearch(CMatchDatabase& db, const SkillPointTables& tables,
                           const MatchCondition& condition);

}  // namespace vexa
