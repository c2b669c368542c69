/*
 * Measures, pads and escapes UTF-8 text for the terminal. PadRight relies on DisplayWidth, which
 * decodes one character at a time and asks IsWide for its columns; EscapeControls works on single
 * bytes and needs no decoding.
 */
#include "cli/terminal_text.h"

namespace vexa::cli {
namespace {

bool IsWide(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

}  // namespace

int DisplayWidth(const std::string& utf8) {
  int width = 0;
  for (size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // The mask keeps the payload bits of the lead byte. For E6 8A 80 the length is 3 and the mask
    // 0x0F, leaving 6; the two following bytes add six bits each and give U+6280, which is wide.
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    // The second condition stops a character cut off at the end of the text from reading past it.
    for (int k = 1; k < length && i + k < utf8.size(); ++k) {
      c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    width += IsWide(c) ? 2 : 1;
    i += length;
  }
  return width;
}

std::string PadRight(const std::string& utf8, int width) {
  const int used = DisplayWidth(utf8);
  return used >= width ? utf8 : utf8 + std::string(width - used, ' ');
}

std::string EscapeControls(const std::string& utf8) {
  static const char* const kHex = "0123456789ABCDEF";
  std::string out;
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes of multi-byte characters are 0x80 or more, so they pass through whole. ESC (0x1B)
    // becomes the four characters \x1B, and a line break becomes \x0A.
    if (byte < 0x20 || byte == 0x7F) {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace vexa::cli
