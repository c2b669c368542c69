// Reads a number out of a database text the way the C library's atoi does: optional leading
// white space, an optional sign, then decimal digits; anything else ends the number, and a
// text without digits gives 0. Unlike atoi, a value beyond the int range is clamped instead of
// being undefined, so hostile catalogue texts cannot trigger undefined behaviour.
#pragma once

#include <string>

namespace vexa {

int AtoI(const char* text);
inline int AtoI(const std::string& text) { return AtoI(text.c_str()); }

}  // namespace vexa
