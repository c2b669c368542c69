// What the details of one build show: the skill totals list and the build description, and the
// texts of the menu for one right-clicked piece. Used by the matching page and the favourites
// page; no user-interface code here. Texts are GBK; line breaks are "\r\n".
#pragma once

#include <array>
#include <string>
#include <vector>

#include "store/shared_types.h"

namespace vexa {

class CMatchDatabase;

// One row of the skill totals list: two skill systems side by side (the second may be empty).
struct SkillTotalRow {
  std::string Name1, Value1, Name2, Value2;
};

struct BuildDetails {
  std::vector<SkillTotalRow> SkillRows;
  std::string Description;
};

// Totals and description of the build with these armour ID texts (head, body, arm, waist,
// leg), charm, weapon slots and decoration plan (none: null). `sex` 1 is male, anything else
// female; `occupation` 1 is gunner, anything else blade fighter.
BuildDetails ShowBuildDetails(CMatchDatabase& db,
                              const std::array<std::string, kPartCount>& equipIds,
                              const StoneSpec& stone, int weaponSlots, const DecoPlanEntries* plan,
                              int sex, int occupation);

// The texts of the piece menu for a right-clicked armour piece.
struct PieceDetails {
  std::string Name;      // "任意" when the catalogue has no such piece
  std::string SlotLine;  // "孔数：n \r\n"
  std::string ResistanceLine;
  std::string SkillText;  // one "system：points \r\n" per skill entry, in KeyWord order
  std::array<std::string, 4> Materials;
};

PieceDetails DescribePiece(CMatchDatabase& db, int part, int id);

}  // namespace vexa
