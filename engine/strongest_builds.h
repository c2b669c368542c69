// The strongest builds (最高防御): beside the search of the combination levels, a search over
// every wearable piece of every part for the accepted builds with the most defence.
//
// Each part may take any piece that passes the search's filters (a part with pieces on the
// fixed list only those; a part with no piece at all is left free, ID 0), with no cap on the
// pieces. A build is accepted as the combination search accepts it (the same judge, weapon
// slots, charm and body doubling). Accepted builds rank by OriginDef summed over the pieces,
// highest first, then by the five resistances summed, highest first, then by the IDs of head,
// body, arm, waist and leg, lowest first.
//
// The search is a depth-first branch and bound over the parts, body first (a body-doubling
// piece takes the body's points): a partial build is dropped when even the best pieces of the
// parts still open cannot rank it above the builds already kept, or when no choice of them, with
// every free slot holding the best decorations, reaches some requested skill. It reads no
// database and runs on any thread.
#pragma once

#include <atomic>
#include <functional>
#include <vector>

#include "engine/search_run.h"
#include "store/shared_types.h"

namespace vexa {

class GameCatalogue;
struct SearchInputs;
struct SkillPointTables;

// What ranks first. Defence is the order above; every other key ranks first by its own value
// (higher first, or for Decorations fewer first) and falls back on that order for ties.
enum class RankKey {
  Defence,
  FinalDefence,  // FinalDef summed over the pieces: the defence once upgraded
  FreeSlots,     // the most slots the build leaves free under any of its decoration plans
  Decorations,   // the fewest decorations any of its plans places
  Fire,          // each resistance summed over the pieces
  Water,
  Ice,
  Thunder,
  Dragon,
};

// The resistance a key ranks by (Resistance order), or -1.
int ResistanceOfKey(RankKey key);

struct RankedBuild {
  MatchResult Result;  // with the weapon slots it is listed with
  long long Primary =
      0;  // the key's value, higher first (fewer decorations: higher); 0 for Defence
  long long Defence = 0;
  long long Resistance = 0;  // the five summed
};

// The ranking's order: whether `a` is listed before `b`.
bool RanksAbove(const RankedBuild& a, const RankedBuild& b);

struct StrongestOutcome {
  bool Completed = false;           // false when stopped
  std::vector<RankedBuild> Builds;  // the first `limit`, best first
  long long Accepted = 0;           // accepted builds met (all of them when CountExact)
  bool CountExact = false;          // every accepted build was met
  long long Judged = 0;  // combinations judged (pieces the judge cannot tell apart judged once)
};

// The `limit` strongest builds of `inputs` by `key`. `progress` (may be empty) is called on this
// thread with the combinations judged so far. Ends early, not Completed, once `stop` is true;
// Builds then holds the strongest builds met so far, best first. Builds the inputs' filter
// refuses are neither listed nor counted.
StrongestOutcome RunStrongestSearch(const GameCatalogue& catalogue, const SkillPointTables& tables,
                                    const SearchInputs& inputs, int limit,
                                    const std::atomic<bool>& stop,
                                    const std::function<void(long long)>& progress,
                                    RankKey key = RankKey::Defence);

// The combinations of groups a count's walk judges at most: enough to count most requests
// exactly while keeping the walk well under a second on the widest ones.
constexpr long long kCountJudgeBudget = 1000000;

// How many accepted builds the search above ranks, whatever its limit.
struct StrongestCount {
  bool Completed = false;  // false when stopped
  long long Builds = 0;    // accepted builds counted
  bool Exact = false;      // every accepted build was counted (else: at least Builds)
  long long Judged = 0;    // combinations judged
};

// The count the search above shows, the same whatever its limit. A walk without the ranking
// counts every accepted build until it has judged `judgeBudget` combinations; when it stops
// short, the count is at least the larger of what it met and the accepted builds met by the
// ranked search by defence at kMaxResults (`ranked`: that search's outcome when already run, or
// nullptr to run it here). Both depend on the inputs alone. `progress` as above.
StrongestCount CountStrongestBuilds(const GameCatalogue& catalogue, const SkillPointTables& tables,
                                    const SearchInputs& inputs, long long judgeBudget,
                                    const StrongestOutcome* ranked, const std::atomic<bool>& stop,
                                    const std::function<void(long long)>& progress);

}  // namespace vexa
