#include "store/encoding.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace vexa {
namespace {

// Owns one iconv conversion descriptor.
class IconvHandle {
 public:
  IconvHandle(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~IconvHandle() {
    if (valid()) iconv_close(cd_);
  }
  IconvHandle(const IconvHandle&) = delete;
  IconvHandle& operator=(const IconvHandle&) = delete;
  bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

// One conversion step with iconv. `replacement` (UTF-16LE, 2 bytes) is written for an
// invalid or unconvertible input unit when `lenient` is set; otherwise the call fails.
bool Convert(const char* from, const char* to, const std::string& in, std::string& out,
             bool lenient, const char* replacement, size_t replacementSize, size_t inUnit) {
  IconvHandle cd(to, from);
  if (!cd.valid()) return false;

  out.clear();
  std::vector<char> buffer(in.size() * 4 + 16);
  char* inPtr = const_cast<char*>(in.data());
  size_t inLeft = in.size();
  while (inLeft > 0) {
    char* outPtr = buffer.data();
    size_t outLeft = buffer.size();
    size_t rc = iconv(cd.get(), &inPtr, &inLeft, &outPtr, &outLeft);
    out.append(buffer.data(), buffer.size() - outLeft);
    if (rc != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) continue;
    // EILSEQ (invalid or unconvertible) or EINVAL (truncated sequence at the end).
    if (!lenient) return false;
    out.append(replacement, replacementSize);
    size_t skip = inUnit < inLeft ? inUnit : inLeft;
    inPtr += skip;
    inLeft -= skip;
  }
  return true;
}

// U+FFFD and '?' in UTF-16LE.
constexpr char kReplacementChar[] = {static_cast<char>(0xFD), static_cast<char>(0xFF)};
constexpr char kQuestionMark[] = {'?', 0};

bool GbkToUtf8(const std::string& gbk, std::string& utf8, bool lenient) {
  std::string utf16;
  if (!Convert("GBK", "UTF-16LE", gbk, utf16, lenient, kReplacementChar, 2, 1)) return false;
  return Convert("UTF-16LE", "UTF-8", utf16, utf8, lenient, "", 0, 2);
}

bool Utf8ToGbk(const std::string& utf8, std::string& gbk, bool lenient) {
  std::string utf16;
  if (!Convert("UTF-8", "UTF-16LE", utf8, utf16, lenient, kQuestionMark, 2, 1)) return false;
  if (lenient) {
    // Unconvertible UTF-16 units become '?' in GBK.
    return Convert("UTF-16LE", "GBK", utf16, gbk, true, "?", 1, 2);
  }
  return Convert("UTF-16LE", "GBK", utf16, gbk, false, "", 0, 2);
}

}  // namespace

void LocalToUtf8(std::string& text) {
  if (text.empty()) return;
  std::string out;
  GbkToUtf8(text, out, true);
  text = std::move(out);
}

void Utf8ToLocal(std::string& text) {
  if (text.empty()) return;
  std::string out;
  Utf8ToGbk(text, out, true);
  text = std::move(out);
}

bool TryUtf8ToLocal(const std::string& text, std::string& out) {
  out.clear();
  return text.empty() || Utf8ToGbk(text, out, false);
}

bool TryLocalToUtf8(const std::string& text, std::string& out) {
  out.clear();
  return text.empty() || GbkToUtf8(text, out, false);
}

std::string ToUtf8(std::string gbk) {
  LocalToUtf8(gbk);
  return gbk;
}

std::string ToLocal(std::string utf8) {
  Utf8ToLocal(utf8);
  return utf8;
}

}  // namespace vexa
