// What the details of one build show: the skill totals list and the build description.
// Computed here for the matching page, the favourites page and the command-line tool; the pages
// show them. Texts are GBK; line breaks are "\r\n".
#pragma once

#include <array>
#include <string>
#include <vector>

#include "store/shared_types.h"
#include "views/build_summary.h"

namespace vexa {

class GameCatalogue;

// One row of the skill totals list: two skill systems side by side (the second may be empty).
struct SkillTotalRow {
  std::string Name1, Value1, Name2, Value2;
};

struct BuildDetails {
  std::vector<SkillTotalRow> SkillRows;
  std::string Description;
};

// The two pages word the description slightly differently: the favourites page writes the
// defence line as "初始防御：" and leaves the name of a piece the catalogue lacks empty, where the
// matching page writes "初始防御力：" and "无".
enum class DetailsWording { MatchingPage, FavouritesPage };

// Totals and description of the build, from its summary (the body's skills first).
BuildDetails ComposeBuildDetails(const GameCatalogue& catalogue, const Build& build,
                                 DetailsWording wording = DetailsWording::MatchingPage);

// What "复制配装" copies: the description of the matching page, with what another player needs
// to make the build again: a line for the weapon's slots and one for the charm ("守护石：" the
// charm's name, if it has one, and its text as the results table writes it, or "无"), and the
// body mark "(身)" on decorations placed in the body.
std::string ComposeCopyText(const GameCatalogue& catalogue, const Build& build,
                            const std::string& charmName);

// What it takes to make the build besides its pieces, shown beside a saved build's description:
// "武器孔：N", "守护石：" with the charm as the copy text writes it, and "装饰品：" with "(身)" on
// decorations placed in the body ("空" for none); three lines joined by "\r\n".
std::string ComposeNeedsText(const GameCatalogue& catalogue, const Build& build,
                             const std::string& charmName);

}  // namespace vexa
