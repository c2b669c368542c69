// Why a search found nothing, in one short text: whether builds exist all the same among every
// wearable piece (the search combines only pieces with points in the requested skills, so a
// build that needs a piece for its slots alone is outside it), how far each requested skill can get
// at most under the search's own conditions (rarity, sex, occupation, the fixed and excluded lists,
// the charm and the weapon), which skills cannot be reached at all, which single change of the
// conditions finds builds (a higher rarity cap, more weapon slots, arena armour, leaving out
// the fixed or the excluded list, the skills to avoid and the floors), and whether a charm with
// one more point in a skill, or one more slot, would.
#pragma once

#include <atomic>
#include <string>
#include <vector>

namespace vexa {

class GameCatalogue;
struct SearchInputs;
struct SkillPointTables;

struct SkillReach {
  std::string Name;  // GBK
  int Threshold = 0;
  // The most points (for a negative skill the fewest) any build of the candidate lists can
  // have, the best decorations in every free slot: an upper bound, so a skill beyond it is
  // surely out of reach.
  long long Best = 0;
  bool Reachable = false;
};

// A single change of the search's conditions that finds builds.
enum class Lever {
  RarityCap,            // Value: the lowest rarity cap that finds builds
  WeaponSlots,          // Value: the fewest weapon slots that find builds
  ArenaArmour,          // arena head pieces allowed
  WithoutFixedList,     // the fixed list left out
  WithoutExcludedList,  // the excluded list left out
  WithoutFilters,       // no skills to avoid and no floors
};

struct LeverFinding {
  Lever Kind = Lever::RarityCap;
  int Value = 0;
  int Builds = 0;  // how many that search finds; kMaxResults means at least that many
};

// The search with one requested skill left out.
struct SkillDrop {
  std::string Name;  // GBK: the skill left out
  int Builds = 0;    // how many builds that search finds; kMaxResults means at least that many
};

struct NoBuildExplanation {
  // Accepted builds among every wearable piece (the builds 最高防御 ranks): none when 0 and
  // AllPiecesExact; otherwise at least AllPiecesBuilds.
  long long AllPiecesBuilds = 0;
  bool AllPiecesExact = false;
  std::vector<SkillReach> Skills;
  std::vector<SkillDrop> Drops;      // in picker order, the skills whose leaving out finds builds
  std::vector<LeverFinding> Levers;  // in the order above, the changes that find builds
  std::vector<std::string> CharmPointFinds;  // skills one more charm point in finds builds for
  bool CharmSlotFinds = false;               // one more charm slot finds builds
};

// Whether every wearable piece makes a build (true also while that is not yet known).
bool BuildsMayExist(const NoBuildExplanation& explanation);

// For the search of `inputs`, which found nothing. First counts the builds of every wearable
// piece (CountStrongestBuilds), then each requested skill left out (when two or more remain, as
// a search needs), then tries each change above that applies in turn
// (the rarity caps and weapon slots upward from the search's own, stopping at the first that
// finds builds), then a charm one point better in each requested skill and one with one more
// slot, each a search of its own over the lists the search read (a trial counts as finding
// nothing once `stop` is true). Reads no database; any thread.
NoBuildExplanation ExplainNoBuilds(const GameCatalogue& catalogue, const SkillPointTables& tables,
                                   const SearchInputs& inputs, const std::atomic<bool>& stop);

}  // namespace vexa
