// What the fixed and excluded page shows: the rows of the two armour lists and the armour
// look-up by part, keyword and rarity. Shared by the page and the command-line tool. Texts are
// GBK.
#pragma once

#include <string>
#include <vector>

#include "store/user_rows.h"

namespace vexa {

class CMatchDatabase;

enum class PieceList { Fixed, Excluded };

// One piece shown in a list: the key it stands for and the texts of its columns.
struct PieceRow {
  int Part = 0;
  int Id = 0;
  std::string PartLabel;
  std::string Name;
  std::string RareLevel;     // the look-up only
  std::string SkillText;     // "system: points  " per skill, systems in KeyWord order
  std::string MaterialText;  // the look-up only: "material*count  " per material
};

// The message for a part that is not 0..4.
std::string WrongPartMessage();

// The rows of the fixed or the excluded list, in table order. Pieces the catalogue lacks are
// left out. A stored part outside 0..4 is reported with WrongPartMessage, as the look-up of that
// piece reports it, and ends the rows there: the result is then false. A list that cannot be
// read has reported itself and gives no rows.
bool ReadListRows(CMatchDatabase& db, PieceList list, std::vector<PieceRow>& rows);

// The armour look-up: `partText` is "全部" (every part, head to legs) or a part label,
// `keyword` a GBK text matched anywhere in the name (never empty: the caller refuses that),
// `rarityText` "全部" or the highest rarity as typed. A failing query has reported itself and
// gives no rows for its part.
std::vector<PieceRow> LookUpPieces(CMatchDatabase& db, const std::string& partText,
                                   const std::string& keyword, const std::string& rarityText);

// What the matching page says while the player's lists limit the search: the parts that take
// only pieces of the fixed list ("固定列表：头部、身体"), and how many pieces the excluded list
// leaves out ("排除列表：3件装备"), a line each; empty when neither does.
// A list that cannot be read has reported itself and says nothing here.
std::string ListLimitsNotice(CMatchDatabase& db);

// Adds the piece to one list, which takes it off the other (the store's rule); 0 on success, 1
// after a reported failure.
int AddToPieceList(CMatchDatabase& db, PieceList list, int part, int id);

// Many pieces at once, in one change: added (`changed`: how many were not on the list yet) or
// deleted (`changed`: how many were on it). 0 on success, 1 after a reported failure (and
// nothing changed).
int AddManyToPieceList(CMatchDatabase& db, PieceList list, const std::vector<ListedPiece>& pieces,
                       int& changed);
int DeleteManyFromPieceList(CMatchDatabase& db, PieceList list,
                            const std::vector<ListedPiece>& pieces, int& changed);

}  // namespace vexa
