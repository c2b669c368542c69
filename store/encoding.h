// Conversions between the system's own code page (GBK) and UTF-8.
//
// Every text inside the system is GBK; UTF-8 appears only at the edges (armour names in the
// catalogue, the terminal, the user interface, the network). Both conversions work in place,
// like the rest of the system expects, and go through UTF-16 as the intermediate form.
#pragma once

#include <memory>
#include <string>

namespace vexa {

// Converts `text` from GBK to UTF-8 in place. Bytes that are not valid GBK become U+FFFD,
// so a damaged text is still shown rather than lost. An empty text stays empty.
void LocalToUtf8(std::string& text);

// Converts `text` from UTF-8 to GBK in place. Characters GBK cannot hold become '?'.
// An empty text stays empty.
void Utf8ToLocal(std::string& text);

// Strict forms for importers that must refuse what they cannot represent: return false and
// leave `out` unspecified when `text` is not valid in the source encoding or a character has
// no place in the target one.
bool TryUtf8ToLocal(const std::string& text, std::string& out);
bool TryLocalToUtf8(const std::string& text, std::string& out);

// Convenience copies for the edges, where a converted copy reads better than an in-place edit.
std::string ToUtf8(std::string gbk);
std::string ToLocal(std::string utf8);

// Converts many UTF-8 texts to GBK in place, exactly as Utf8ToLocal does, opening the code-page
// converters once instead of for every text. For loaders that convert thousands of names. Not
// shared between threads.
class Utf8ToLocalConverter {
 public:
  Utf8ToLocalConverter();
  ~Utf8ToLocalConverter();
  void Convert(std::string& text);

 private:
  struct Converters;
  std::unique_ptr<Converters> converters_;
};

// A u8"" literal as a std::string of UTF-8 bytes. Plain literals are GBK in this code base, so
// texts meant for the terminal, the user interface or the network are written as u8"".
inline std::string U8(const char8_t* utf8) { return reinterpret_cast<const char*>(utf8); }

}  // namespace vexa
