// What else still fits (追加技能): for a request, each skill system it does not name (the
// body-doubling system aside) with its highest positive tier whose skill, appended to the
// request as its last skill, still lets the search of the combination levels find a build.
//
// The tiers of a system share their candidates, decorations and combination levels (the levels
// compare points by the thresholds' signs only), so each system is one search whose builds are
// judged for its tiers, the highest first, until the highest that some build reaches. A build
// that reaches a tier does not always pass with a lower one (the decorations that the higher
// tier needs may be what brings a requested negative skill about), so no tier stands for
// another. A tier above what the system's candidates, charm and free slots could ever add up
// to is not tried. Systems are shared out among two threads. A request that already names as
// many skills as the engine reads has none.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "engine/candidates.h"
#include "engine/match_condition.h"

namespace vexa {

class GameCatalogue;
struct SkillPointTables;

struct ExtraSkill {
  std::string Name;  // GBK, the Skill row of the tier
  int System = 0;
  int Threshold = 0;
};

struct ExtraSkillsOutcome {
  bool Completed = false;          // false when stopped
  std::vector<ExtraSkill> Skills;  // by system ID
  int Systems = 0;                 // systems looked at
  int Trials = 0;                  // combination searches run
  // False when nothing could be added because the request itself finds no build (judged only
  // when the list is complete and empty).
  bool RequestFits = true;
};

// Called as each system is done: the systems done and their number, and the skill the system
// adds (nullptr when it adds none; valid during the call only).
using ExtraSkillsProgress = std::function<void(int done, int total, const ExtraSkill* found)>;

// The extra skills of `condition` (its skills as the pickers give them) with the player's lists
// already read. Reads no database; runs on any thread and starts one more. `progress`
// (may be empty) is called, one call at a time, from those threads. Ends early, not Completed,
// once `stop` is true.
ExtraSkillsOutcome FindExtraSkills(const GameCatalogue& catalogue, const SkillPointTables& tables,
                                   const MatchCondition& condition, const PlayerLists& player,
                                   const std::atomic<bool>& stop,
                                   const ExtraSkillsProgress& progress);

}  // namespace vexa
