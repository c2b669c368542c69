// The ranges of catalogue and charm values the system works with.
//
// Every real catalogue lies well inside them. Values outside are clamped where they are read
// (the typed catalogue and the charm of user.db), so no sum the search, the results or the
// build details form can overflow; the catalogue importer refuses them. Slot counts and IDs
// are bounded separately where they index the skill point tables.
#pragma once

#include <algorithm>

namespace vexa {

struct ValueRange {
  int Min;
  int Max;
  constexpr int Clamp(int value) const { return std::clamp(value, Min, Max); }
  constexpr bool Holds(long long value) const { return value >= Min && value <= Max; }
};

// Skill points of a piece, a decoration or a charm, and the totals at which skills activate.
inline constexpr ValueRange kPointsRange{-999, 999};
// A piece's defence.
inline constexpr ValueRange kDefenceRange{0, 99999};
// A piece's resistance to one element.
inline constexpr ValueRange kResistanceRange{-999, 999};
// How many of one material a piece takes.
inline constexpr ValueRange kMaterialCountRange{0, 9999};

}  // namespace vexa
