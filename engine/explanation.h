// Why a search found nothing, in one short text: how far each requested skill can get at most
// under the search's own conditions (rarity, sex, occupation, the fixed and excluded lists, the
// charm and the weapon), which skills cannot be reached at all, and whether a charm with one
// more point in a skill, or one more slot, would find builds.
#pragma once

#include <string>
#include <vector>

namespace vexa {

class CMatchDatabase;
class CMatchEngine;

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

// For the last search of `engine`, which found nothing (read after WaitForWorker). Runs up to
// seven more searches with a charm one point or one slot better; UI thread.
NoBuildExplanation ExplainNoBuilds(CMatchDatabase& db, const CMatchEngine& engine);

}  // namespace vexa
