// Texts that describe one armour piece: the pop-up menu of a right-clicked piece (matching,
// fixed and excluded, and favourites pages) and the skill and material columns of the armour
// lists. Texts are GBK; "\r\n" ends the lines that carry one.
#pragma once

#include <array>
#include <string>

namespace vexa {

struct ArmourPiece;
class GameCatalogue;

// The pages word the menu of a piece differently:
// - MatchingPage: line 1 "孔数：n \r\n"; line 2 "火：…"; a missing piece reads "无" throughout;
// - FilterPage: line 1 "稀有度：r 孔数：n 初始防御力：d \r\n"; line 2 "火：…"; missing: "无";
// - FavouritesPage: line 1 as FilterPage; line 2 "火耐：…"; a missing piece leaves every
//   text but its name empty.
enum class PieceMenuStyle { MatchingPage, FilterPage, FavouritesPage };

struct PieceDetails {
  std::string Name;  // "任意" when the catalogue has no such piece
  std::string Line1;
  std::string Line2;      // the five resistances
  std::string SkillText;  // one "system：points \r\n" per skill entry, in KeyWord order
  std::array<std::string, 4> Materials;
};

PieceDetails DescribePiece(const GameCatalogue& catalogue, int part, int id,
                           PieceMenuStyle style = PieceMenuStyle::MatchingPage);

// The "技能系统" column of the armour lists: "system: points  " per skill entry, the systems
// in KeyWord order.
std::string PieceSkillColumn(const GameCatalogue& catalogue, const ArmourPiece& piece);
// The "素材" column: "material*count  " per material the piece needs, in column order.
std::string PieceMaterialColumn(const GameCatalogue& catalogue, const ArmourPiece& piece);

}  // namespace vexa
