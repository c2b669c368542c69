/*
 * Escapes GBK text for a form body by way of UTF-8, so a character of three UTF-8 bytes leaves as
 * nine ASCII characters.
 */
#include "transfer/url_encode.h"

#include "store/encoding.h"

namespace vexa {

std::string UrlEncode(const std::string& gbk) {
  static const char kHex[] = "0123456789ABCDEF";
  const std::string utf8 = ToUtf8(gbk);
  std::string out;
  out.reserve(utf8.size() * 3);
  for (const char c : utf8) {
    // Plain char may be signed; without the cast, bytes above 0x7F could give negative indexes
    // into kHex.
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
        (byte >= 'a' && byte <= 'z')) {
      out += c;
    } else if (byte == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    }
  }
  return out;
}

}  // namespace vexa
