/*
 * Writes the texts for one armour piece, either as a set of menu fields or as single strings for
 * list columns. Skills pass through one shared loop in both forms, which gives them the same
 * order; only separators and the treatment of gaps differ. The menu form looks the piece up itself
 * and handles a missing one, while the column forms are handed a piece that exists.
 */
#include "views/piece_texts.h"

#include "store/catalogue.h"
#include "store/gbk_literals.h"

namespace vexa {
namespace {

std::string Num(int value) { return std::to_string(value); }

// For each skill system in KeyWord order and each of the piece's entries naming it.
template <typename Visit>
void ForEachSkillInKeyWordOrder(const GameCatalogue& catalogue, const ArmourPiece& piece,
                                Visit&& visit) {
  // The catalogue is the outer loop, so its order decides and not the piece's. With systems 7, 3
  // in the catalogue and entries 3, 7 on the piece, 7 is visited first. Entries whose system the
  // catalogue lacks are not visited, and two entries for one system are both visited.
  for (const SkillSystem& system : catalogue.SkillSystems()) {
    for (const SystemPoints& skill : piece.Skills) {
      if (skill.System == system.Id) visit(system, skill);
    }
  }
}

std::string ResistanceLine(const ArmourPiece& piece, const char* suffix) {
  std::string line;
  for (int r = 0; r < kResistanceCount; ++r) {
    // The space goes in front of every label but the first, so the line does not begin with one.
    line += (r ? " " : "") + ResistanceLabel(r) + suffix + "：" + Num(piece.Resistances[r]);
  }
  return line + " \r\n";
}

}  // namespace

PieceDetails DescribePiece(const GameCatalogue& catalogue, int part, int id, PieceMenuStyle style) {
  PieceDetails details;
  const ArmourPiece* piece = catalogue.FindPiece(part, id);
  if (!piece) {
    details.Name = "任意";
    // On the favourites page the remaining texts stay empty as constructed.
    if (style != PieceMenuStyle::FavouritesPage) {
      details.Line1 = details.Line2 = details.SkillText = "无";
      details.Materials.fill("无");
    }
    return details;
  }
  details.Name = piece->Name;
  if (style == PieceMenuStyle::MatchingPage) {
    details.Line1 = "孔数：" + Num(piece->SlotNum) + " \r\n";
  } else {
    details.Line1 = "稀有度：" + Num(piece->RareLevel) + " 孔数：" + Num(piece->SlotNum) +
                    " 初始防御力：" + Num(piece->OriginDef) + " \r\n";
  }
  details.Line2 = ResistanceLine(*piece, style == PieceMenuStyle::FavouritesPage ? "耐" : "");
  ForEachSkillInKeyWordOrder(
      catalogue, *piece, [&details](const SkillSystem& system, const SystemPoints& skill) {
        details.SkillText += system.Name + "：" + Num(skill.Points) + " \r\n";
      });
  for (size_t m = 0; m < piece->Materials.size(); ++m) {
    const MaterialNeed& material = piece->Materials[m];
    // Each material keeps its own position, with "无" filling an unused one, so the texts line up
    // with the piece's entries. Materials has room for four.
    details.Materials[m] =
        material.Id == 0 ? std::string("无")
                         : catalogue.MaterialName(material.Id) + "*" + Num(material.Count) + " ";
  }
  return details;
}

std::string PieceSkillColumn(const GameCatalogue& catalogue, const ArmourPiece& piece) {
  std::string text;
  ForEachSkillInKeyWordOrder(catalogue, piece,
                             [&text](const SkillSystem& system, const SystemPoints& skill) {
                               text += system.Name + ": " + Num(skill.Points) + "  ";
                             });
  return text;
}

std::string PieceMaterialColumn(const GameCatalogue& catalogue, const ArmourPiece& piece) {
  std::string text;
  for (const MaterialNeed& material : piece.Materials) {
    // Unlike the menu, the column closes up over unused entries, and a piece without materials
    // gives an empty text.
    if (material.Id == 0) continue;
    text += catalogue.MaterialName(material.Id) + "*" + Num(material.Count) + "  ";
  }
  return text;
}

}  // namespace vexa
