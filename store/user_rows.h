// Typed readings of the player's own rows (user.db): the charm of a DefStone row, the pieces of
// the fixed and excluded lists, and the DecoProposal text of a saved build.
#pragma once

#include <string>
#include <vector>

#include "store/query_result.h"
#include "store/shared_types.h"

namespace vexa {

// The charm values of the current row of a charm query (GetUsedDefStone, GetAllDefStones).
StoneSpec StoneSpecOf(const CQueryResult& charmRow);

// One row of the fixed or the excluded list.
struct ListedPiece {
  int Part = 0;
  int Id = 0;
};

// Every row of a FixedList or ExceptList query, in row order, leaving out rows whose part is
// not 0..4.
std::vector<ListedPiece> ListedPiecesOf(CQueryResult& listRows);

// The DecoProposal text of a saved build: "%d*%d;" per entry, in plan order.
std::string FormatDecoProposal(const DecoPlanEntries& plan);
// Reads a DecoProposal text back: items up to each ';', split at the first '*'; text after the
// last ';' is ignored.
DecoPlanEntries ParseDecoProposal(const std::string& text);

}  // namespace vexa
