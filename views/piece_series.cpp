/*
 * Groups armour pieces by the beginnings of their names, working on whole GBK characters. SeriesOf
 * finds a piece's series, and PiecesOfSeries lists the names that begin with it.
 */
#include "views/piece_series.h"

#include "store/catalogue.h"
#include "store/gbk_literals.h"
#include "store/shared_types.h"

namespace vexa {
namespace {

// The byte lengths of the GBK characters of `text`: a lead byte from 0x81 on takes two bytes.
std::vector<size_t> CharacterEnds(const std::string& text) {
  std::vector<size_t> ends;
  for (size_t at = 0; at < text.size();) {
    // Each entry is the offset just past a character, so two double-byte characters give 2 and 4.
    // A lead byte at the very end counts as one byte, which keeps the offset within the text.
    at += static_cast<unsigned char>(text[at]) >= 0x81 && at + 1 < text.size() ? 2 : 1;
    ends.push_back(at);
  }
  return ends;
}

bool StartsWith(const std::string& text, const std::string& start) {
  return text.compare(0, start.size(), start) == 0;
}

}  // namespace

std::string SeriesOf(const GameCatalogue& catalogue, int part, int id) {
  const ArmourPiece* piece = catalogue.FindPiece(part, id);
  if (!piece) return {};
  const std::string& name = piece->Name;
  const std::vector<size_t> ends = CharacterEnds(name);
  static const std::string kDot = "·";
  for (size_t k = 0; k < ends.size(); ++k) {
    const size_t begin = k == 0 ? 0 : ends[k - 1];
    // Comparing whole characters keeps the dot from matching across two neighbours. A dot in first
    // place is passed over, as it would leave an empty series.
    if (k > 0 && name.compare(begin, ends[k] - begin, kDot) == 0) return name.substr(0, begin);
  }
  // Runs from the whole name down to k = 1, whose end closes the second character, so the first
  // match is the longest. A name of one character skips the loop.
  for (size_t k = ends.size(); k-- > 1;) {  // at least two characters
    const std::string start = name.substr(0, ends[k]);
    for (int other = 0; other < kPartCount; ++other) {
      if (other == part) continue;
      for (const ArmourPiece& candidate : catalogue.Pieces(other)) {
        if (StartsWith(candidate.Name, start)) return start;
      }
    }
  }
  static const std::string kUpgraded = "改";
  // The strict size test keeps a name that is nothing but "改" from becoming empty.
  if (name.size() > kUpgraded.size() && name.ends_with(kUpgraded)) {
    return name.substr(0, name.size() - kUpgraded.size());
  }
  return name;
}

std::vector<ListedPiece> PiecesOfSeries(const GameCatalogue& catalogue, const std::string& series) {
  std::vector<ListedPiece> pieces;
  // Every name begins with the empty text, so without this an unknown piece's series would list
  // the whole catalogue.
  if (series.empty()) return pieces;
  for (int part = 0; part < kPartCount; ++part) {
    for (const ArmourPiece& piece : catalogue.Pieces(part)) {
      if (StartsWith(piece.Name, series)) pieces.push_back({part, piece.Id});
    }
  }
  return pieces;
}

}  // namespace vexa
