// What the favourites page shows: one row per saved build with the texts of its columns, and
// everything its details need. Shared by the page and the command-line tool. Texts are GBK.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "store/build.h"
#include "store/user_rows.h"
#include "views/build_details.h"

namespace vexa {

class CMatchDatabase;
class GameCatalogue;

struct SavedBuild {
  SavedBuildRow Row;
  Build Value;  // the build of the row, its plan decoded from the DecoProposal text
  std::array<std::string, kPartCount> Pieces;  // names, "任意" for a piece the catalogue lacks
  std::string CharmText;  // "无", or "grade(slots,system:points,system:points)"
  std::string DecoText;   // "name*count " per item, "(身)" before "*" for the body; "空" if none
};

// A saved build of `row`, as the page lists it.
SavedBuild MakeSavedBuild(const GameCatalogue& catalogue, SavedBuildRow row);

// Saves `build` as a new saved build named `name` with `remark` (GBK). 0 on success, 1 after a
// reported failure.
int AddSavedBuild(CMatchDatabase& db, const std::string& name, const std::string& remark,
                  const Build& build);

// The skills to search with again for a build (GBK names): the positive skills its totals
// activate, at most kMaxPickedSkills, those of the most points first (of equal points, in the
// order of the totals).
std::vector<std::string> SkillsOfBuild(const GameCatalogue& catalogue, const Build& build);

// Every saved build, in table order. A failing read has reported itself: 1, and no rows.
int ReadSavedBuilds(CMatchDatabase& db, std::vector<SavedBuild>& builds);

}  // namespace vexa
