// Charm files: every charm the player owns as CSV text (UTF-8 with a byte-order mark, RFC 4180),
// and back (also from GBK, as a spreadsheet program may save the file). A name that a spreadsheet
// would take for a formula (one that begins with = + - @, a tab or a line break, after any
// apostrophes) is written with one more apostrophe in front, which reading takes off. The first
// line names the columns, 自定义名称,守护石名称,孔容量,技能1,值1,技能2,值2,使用中; then one charm a
// line in ID order, with its grade and skill systems by name (无 for none) and 使用中 1 or 0.
//
// A file is checked whole before anything is stored: names resolved on the catalogue, the
// rules every charm is stored under (charm_rules.h), at most one charm in use. The first fault
// is named by its line and column. Charms equal to one already owned (or to an earlier line)
// are left out and counted.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "store/charm_rules.h"
#include "store/user_rows.h"

namespace vexa {

class GameCatalogue;

// The header line's fields, UTF-8.
const std::vector<std::string>& CharmFileColumns();

struct CharmFileExport {
  std::string Text;  // UTF-8, CRLF line ends
  int Written = 0;
  // GBK names of charms left out: their grade or a skill system is not in the catalogue (a
  // user.db edited by hand), so no name can stand for it.
  std::vector<std::string> Unnamed;
};

CharmFileExport WriteCharmFile(const GameCatalogue& catalogue,
                               const std::vector<StoredCharm>& charms);

struct CharmFileCheck {
  std::string Error;               // GBK, "第L行第C列（column）：why"; empty when importable
  std::vector<ImportedCharm> New;  // the charms to store, in file order
  int AlreadyOwned = 0;            // lines equal to a charm owned or to an earlier line
};

// Checks `text` against `catalogue` and the charms `owned`. The text is UTF-8 (a leading
// byte-order mark is allowed), or GBK when its header line is: spreadsheet programs on Chinese
// Windows save CSV that way.
CharmFileCheck CheckCharmFile(const GameCatalogue& catalogue, std::string_view text,
                              const std::vector<StoredCharm>& owned);

}  // namespace vexa
