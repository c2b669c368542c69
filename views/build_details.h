// What the details of one build show: the skill totals list and the build description.
// Computed here for the matching page, the favourites page and the command-line tool; the pages
// show them. Texts are GBK; line breaks are "\r\n".
#pragma once

#include <array>
#include <string>
#include <vector>

#include "store/shared_types.h"

namespace vexa {

class CMatchDatabase;
class GameCatalogue;

// One row of the skill totals list: two skill systems side by side (the second may be empty).
struct SkillTotalRow {
  std::string Name1, Value1, Name2, Value2;
};

struct BuildDetails {
  std::vector<SkillTotalRow> SkillRows;
  std::string Description;
};

// The build a details view explains.
struct BuildSpec {
  std::array<std::string, kPartCount> EquipIDs;  // head, body, arm, waist, leg
  StoneSpec Stone;
  int WeaponSlots = 0;
  const DecoPlanEntries* Plan = nullptr;  // none: nullptr
  int Sex = 1;                            // 1 male, anything else female
  int Occupation = 0;                     // 1 gunner, anything else blade fighter
};

// The two pages word the description slightly differently: the favourites page writes the
// defence line as "初始防御：" and leaves the name of a piece the catalogue lacks empty, where the
// matching page writes "初始防御力：" and "无".
enum class DetailsWording { MatchingPage, FavouritesPage };

// Totals and description of the build. Reads the catalogue and, for the active skills, runs
// GetActiveSkills (whose failure has reported itself and ends the list of active skills).
BuildDetails ComposeBuildDetails(CMatchDatabase& db, const BuildSpec& build,
                                 DetailsWording wording = DetailsWording::MatchingPage);

}  // namespace vexa
