/*
 * Turns the stored fixed and excluded lists, and the results of an armour search, into rows of
 * display text. From a stored list only part and ID are used, so ReadListRows looks each piece up
 * in the catalogue; LookUpPieces builds its rows from query results instead and also fills in
 * rarity and materials. The remaining functions word a message or pass a change to the store's
 * call for the chosen list. The lists are read anew on each call, with nothing cached here.
 */
#include "views/armour_lists.h"

#include <array>

#include "store/catalogue.h"
#include "store/encoding.h"
#include "store/gbk_literals.h"
#include "store/match_database.h"
#include "store/report.h"
#include "store/user_rows.h"
#include "views/piece_texts.h"

namespace vexa {

std::string WrongPartMessage() { return "部位选择错误"; }

std::string ListLimitsNotice(CMatchDatabase& db) {
  std::array<int, kPartCount> fixed{};
  std::vector<ListedPiece> excluded;
  db.GetFixedParts(fixed);
  db.ReadExceptList(excluded);
  std::string notice;
  std::string parts;
  for (int part = 0; part < kPartCount; ++part) {
    if (fixed[part]) parts += (parts.empty() ? "" : "、") + PartLabel(part);
  }
  // Short lines: the column beside them is narrow, and the article below needs the room.
  if (!parts.empty()) notice += "固定列表：" + parts;
  if (!excluded.empty()) {
    // The line break goes in only after a fixed-list line, so an excluded list alone starts the
    // notice.
    notice += (notice.empty() ? "" : "\r\n") + std::string("排除列表：") +
              std::to_string(excluded.size()) + "件装备";
  }
  return notice;
}

bool ReadListRows(CMatchDatabase& db, PieceList list, std::vector<PieceRow>& rows) {
  rows.clear();
  std::vector<ListedPiece> stored;
  if (list == PieceList::Fixed) {
    db.ReadFixedList(stored);
  } else {
    db.ReadExceptList(stored);
  }
  const GameCatalogue& catalogue = db.Catalogue();
  for (const ListedPiece& listed : stored) {
    // The part is checked before it is used for the look-up and the label. Rows gathered before a
    // bad part stay in `rows`, so a false result can come with a partial list.
    if (!IsPart(listed.Part)) {
      ReportMessage(WrongPartMessage());
      return false;
    }
    const ArmourPiece* piece = catalogue.FindPiece(listed.Part, listed.Id);
    if (!piece) continue;
    PieceRow row;
    row.Part = listed.Part;
    row.Id = listed.Id;
    row.PartLabel = PartLabel(listed.Part);
    row.Name = piece->Name;
    row.SkillText = PieceSkillColumn(catalogue, *piece);
    rows.push_back(std::move(row));
  }
  return true;
}

std::vector<PieceRow> LookUpPieces(CMatchDatabase& db, const std::string& partText,
                                   const std::string& keyword, const std::string& rarityText) {
  std::vector<std::string> labels;
  if (partText == "全部") {
    for (int part = 0; part < kPartCount; ++part) labels.push_back(PartLabel(part));
  } else {
    labels.push_back(partText);
  }
  // Armour names are stored in UTF-8.
  const std::string utf8Keyword = ToUtf8(keyword);
  const GameCatalogue& catalogue = db.Catalogue();
  Utf8ToLocalConverter toLocal;
  std::vector<PieceRow> rows;
  for (const std::string& label : labels) {
    // Each part has its own query and result, so one that gives no rows does not stop the parts
    // after it.
    CQueryResult found;
    db.SearchEquip(label, utf8Keyword, rarityText, found);
    while (found.MoveNext()) {
      const ArmourPiece piece = ArmourPieceOf(found, toLocal);
      PieceRow row;
      // The row keeps the label that was searched, and its part number is worked back from that
      // label.
      row.Part = PartOfLabel(label);
      row.Id = piece.Id;
      row.PartLabel = label;
      row.Name = piece.Name;
      row.RareLevel = std::to_string(piece.RareLevel);
      row.SkillText = PieceSkillColumn(catalogue, piece);
      row.MaterialText = PieceMaterialColumn(catalogue, piece);
      rows.push_back(std::move(row));
    }
  }
  return rows;
}

int AddToPieceList(CMatchDatabase& db, PieceList list, int part, int id) {
  return list == PieceList::Fixed ? db.AddToFixedList(part, id) : db.AddToExceptList(part, id);
}

int AddManyToPieceList(CMatchDatabase& db, PieceList list, const std::vector<ListedPiece>& pieces,
                       int& changed) {
  // Zeroed before the store is called, so a failure that never sets the count leaves 0 and not the
  // caller's old value.
  changed = 0;
  return list == PieceList::Fixed ? db.AddManyToFixedList(pieces, &changed)
                                  : db.AddManyToExceptList(pieces, &changed);
}

int DeleteManyFromPieceList(CMatchDatabase& db, PieceList list,
                            const std::vector<ListedPiece>& pieces, int& changed) {
  changed = 0;
  return list == PieceList::Fixed ? db.DeleteManyFromFixedList(pieces, &changed)
                                  : db.DeleteManyFromExceptList(pieces, &changed);
}

}  // namespace vexa
