// Builds the game catalogue test.db from its readable source: one UTF-8 CSV file per table
// (header row with the column names, then one row per line, fields separated by commas and
// never quoted; names of the shipped catalogue contain no commas).
//
// Armour names are stored as UTF-8, every other text as GBK, the way the program reads them.
// The whole source is checked before anything is written: on any fault the output file is left
// untouched (and not created), and `error` names the file, line and column.
#pragma once

#include <string>

#include "store/status.h"

namespace vexa {

// Reads every table's CSV from `sourceDir` and writes `outPath`, replacing an older file.
// Invalid (a source that is not a catalogue) or IoError, with a UTF-8 message, when it cannot;
// the older file then stays as it was.
Status BuildCatalogue(const std::string& sourceDir, const std::string& outPath);

}  // namespace vexa
