// Percent-encoding of the share request's texts.
#pragma once

#include <string>

namespace vexa {

// Converts `gbk` to UTF-8, then copies ASCII digits and letters, turns a space into '+' and every
// other byte into '%' and two upper-case hexadecimal digits.
std::string UrlEncode(const std::string& gbk);

}  // namespace vexa
