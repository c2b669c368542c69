// Helpers for laying out UTF-8 text in a terminal, where CJK characters take two columns.
#pragma once

#include <string>

namespace vexa::cli {

// Terminal columns `utf8` takes: two for wide (CJK, full-width) characters, one otherwise.
int DisplayWidth(const std::string& utf8);

// `utf8` followed by blanks up to `width` columns (nothing added when it is already wider).
std::string PadRight(const std::string& utf8, int width);

}  // namespace vexa::cli
