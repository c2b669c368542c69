// Two builds side by side: each value of one beside the same value of the other, with the rows
// that differ marked. Shared by the favourites page's comparison and the command-line tool.
// Texts are GBK.
#pragma once

#include <string>
#include <vector>

#include "store/build.h"

namespace vexa {

class GameCatalogue;

enum class ComparisonGroup { Pieces, Values, Charm, Skills, Decorations, Materials };

struct ComparisonRow {
  ComparisonGroup Group = ComparisonGroup::Pieces;
  std::string Item;  // what the row compares: "头部", "初始防御", a skill system, a material
  std::string First, Second;
  bool Differs = false;
};

// In order: the five pieces; defence, the five resistances, the slots and the free slots of
// the plan; the weapon's slots and the charm; each skill system either build has points in
// (the first build's order, then the second's), its total with the skill it activates; the
// decorations; each material (likewise), its count. A value one build lacks is "0" (a skill
// system, a material) or "无".
std::vector<ComparisonRow> CompareBuilds(const GameCatalogue& catalogue, const Build& first,
                                         const Build& second);

}  // namespace vexa
