// Helpers for laying out UTF-8 text in a terminal, where CJK characters take two columns.
#pragma once

#include <string>

namespace vexa::cli {

// Terminal columns `utf8` takes: two for wide (CJK, full-width) characters, one otherwise.
int DisplayWidth(const std::string& utf8);

// `utf8` followed by blanks up to `width` columns (nothing added when it is already wider).
std::string PadRight(const std::string& utf8, int width);

// `utf8` with its control characters (C0, DEL) written as \xNN, so that text from elsewhere
// cannot move the cursor, clear the screen or change the terminal's title.
std::string EscapeControls(const std::string& utf8);

}  // namespace vexa::cli
