// The series of an armour piece: the pieces of every part that belong together by name, as a
// set is named in the game ("天罗面具", "天罗手套", "天罗腰环改" are the series "天罗").
//
// A name with "·" ("竞速·外套") belongs to the series of what comes before it. Otherwise the
// series is the longest beginning of the name, of at least two characters, that a piece of
// another part also begins with; a name that shares no such beginning is a series of its own
// (the name, less a last "改": a piece and its upgrade).
#pragma once

#include <string>
#include <vector>

#include "store/user_rows.h"

namespace vexa {

class GameCatalogue;

// The series (GBK) of the piece, or empty when the catalogue has no such piece.
std::string SeriesOf(const GameCatalogue& catalogue, int part, int id);

// Every piece of every part whose name begins with `series` (GBK), head to legs, in the
// catalogue's order.
std::vector<ListedPiece> PiecesOfSeries(const GameCatalogue& catalogue, const std::string& series);

}  // namespace vexa
