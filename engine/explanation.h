// Why a search found nothing, in one short text: how far each requested skill can get at most
// under the search's own conditions (rarity, sex, occupation, the fixed and excluded lists, the
// charm and the weapon), which skills cannot be reached at all, and whether a charm with one
// more point in a skill, or one more slot, would find builds.
#pragma once

#include <atomic>
#include <string>
#include <vector>

namespace vexa {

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

struct NoBuildExplanation {
  std::vector<SkillReach> Skills;
  std::vector<std::string> CharmPointFinds;  // skills one more charm point in finds builds for
  bool CharmSlotFinds = false;               // one more charm slot finds builds
};

// For the search of `inputs`, which found nothing. Runs up to seven more searches over the same
// inputs with a charm one point or one slot better (a trial counts as finding nothing once
// `stop` is true). Reads no database; any thread.
NoBuildExplanation ExplainNoBuilds(const SkillPointTables& tables, const SearchInputs& inputs,
                                   const std::atomic<bool>& stop);

}  // namespace vexa
