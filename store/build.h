// One build as it travels between the pages, the descriptions, the share code, the share form
// and the saved builds: the five pieces, the charm, the weapon's slots, the decoration plan and
// who wears it. A search result and a saved row each turn into one here, once.
#pragma once

#include <array>
#include <string>

#include "store/shared_types.h"

namespace vexa {

struct Build {
  // Head, body, arm, waist, leg. 0, or an ID the catalogue lacks, is no piece.
  std::array<int, kPartCount> PieceIds{};
  StoneSpec Charm;  // grade "0": no charm
  int WeaponSlots = 0;
  DecoPlanEntries Plan;  // empty: no decorations
  int Sex = 1;           // 1 male, anything else female
  int Occupation = 0;    // 1 gunner, anything else blade fighter

  bool operator==(const Build&) const = default;
};

// The armour IDs of a result or a stored row, read as the catalogue reads an ID text (AtoI).
std::array<int, kPartCount> PieceIdsOf(const std::array<std::string, kPartCount>& idTexts);

// The build of a search result, worn with `charm` and `plan` by the searched sex and occupation.
Build BuildOfResult(const MatchResult& result, const StoneSpec& charm, DecoPlanEntries plan,
                    int sex, int occupation);

}  // namespace vexa
