/*
 * Converts text between GBK and UTF-8 in two legs with UTF-16LE in between. A lenient flag travels
 * down from the public functions to each leg: the in-place forms put a mark where a unit cannot be
 * converted, the Try forms stop and return false. The free functions open their descriptors for
 * each text, while the converter class keeps them open across calls. Under Emscripten the leg into
 * GBK looks codes up in a table instead of calling iconv.
 */
#include "store/encoding.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <unordered_map>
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

// One conversion step with iconv. `replacement` (in the target encoding) is written for an
// invalid or unconvertible input unit when `lenient` is set; otherwise the call fails.
bool Convert(const IconvHandle& cd, const std::string& in, std::string& out, bool lenient,
             const char* replacement, size_t replacementSize, size_t inUnit) {
  if (!cd.valid()) return false;
  iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);  // a fresh start for every text

  out.clear();
  // Room for the widest growth here, one ASCII byte to two in UTF-16LE, so one pass is normally
  // enough; the 16 spare bytes keep the buffer usable for tiny inputs.
  std::vector<char> buffer(in.size() * 4 + 16);
  char* inPtr = const_cast<char*>(in.data());
  size_t inLeft = in.size();
  while (inLeft > 0) {
    char* outPtr = buffer.data();
    size_t outLeft = buffer.size();
    size_t rc = iconv(cd.get(), &inPtr, &inLeft, &outPtr, &outLeft);
    // iconv writes the good text before the point where it stops, so the output is kept before the
    // result is looked at.
    out.append(buffer.data(), buffer.size() - outLeft);
    if (rc != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) continue;
    // EILSEQ (invalid or unconvertible) or EINVAL (truncated sequence at the end).
    if (!lenient) return false;
    out.append(replacement, replacementSize);
    // Capped so that inLeft cannot wrap below zero: with a unit of 2 and one byte left, 1 is
    // skipped and the loop ends.
    size_t skip = inUnit < inLeft ? inUnit : inLeft;
    inPtr += skip;
    inLeft -= skip;
  }
  return true;
}

// U+FFFD and '?' in UTF-16LE.
constexpr char kReplacementChar[] = {static_cast<char>(0xFD), static_cast<char>(0xFF)};
constexpr char kQuestionMark[] = {'?', 0};

#ifndef __EMSCRIPTEN__
// UTF-16LE to GBK.
class GbkEncoder {
 public:
  bool Encode(const std::string& utf16, std::string& gbk, bool lenient) const {
    // Leniently, unconvertible UTF-16 units become '?' in GBK.
    return lenient ? Convert(cd_, utf16, gbk, true, "?", 1, 2)
                   : Convert(cd_, utf16, gbk, false, "", 0, 2);
  }

 private:
  IconvHandle cd_{"GBK", "UTF-16LE"};
};
#else
// UTF-16LE to GBK where the C library's iconv decodes GBK but cannot encode it (musl, under
// WebAssembly): the inverse of its decoder, made once from every double-byte code.
class GbkEncoder {
 public:
  bool Encode(const std::string& utf16, std::string& gbk, bool lenient) const {
    const std::unordered_map<char16_t, uint16_t>& codes = Codes();
    gbk.clear();
    for (size_t i = 0; i + 1 < utf16.size(); i += 2) {
      // The casts to unsigned char stop bytes from 0x80 up from being sign-extended. The low byte
      // comes first: 2D 4E gives 0x4E2D, which the table turns into D6 D0.
      const char16_t unit = static_cast<char16_t>(static_cast<unsigned char>(utf16[i]) |
                                                  static_cast<unsigned char>(utf16[i + 1]) << 8);
      if (unit < 0x80) {
        gbk += static_cast<char>(unit);
        continue;
      }
      const auto found = codes.find(unit);
      if (found == codes.end()) {
        if (!lenient) return false;
        gbk += '?';
        continue;
      }
      gbk += static_cast<char>(found->second >> 8);
      gbk += static_cast<char>(found->second & 0xFF);
    }
    // An odd last byte is half a unit and was not read above: strict calls refuse it, lenient ones
    // drop it.
    return utf16.size() % 2 == 0 || lenient;
  }

 private:
  static const std::unordered_map<char16_t, uint16_t>& Codes() {
    // Built on the first call and then shared by every encoder; it tries 126 lead bytes with 190
    // trail bytes, 23940 codes.
    static const std::unordered_map<char16_t, uint16_t> codes = [] {
      std::unordered_map<char16_t, uint16_t> made;
      const IconvHandle decoder("UTF-16LE", "GBK");
      for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
          if (trail == 0x7F) continue;
          const std::string code = {static_cast<char>(lead), static_cast<char>(trail)};
          std::string unit;
          // Strict, so codes without a character are left out of the table, as are those that do
          // not give exactly one UTF-16 unit.
          if (!Convert(decoder, code, unit, false, "", 0, 1) || unit.size() != 2) continue;
          const char16_t c = static_cast<char16_t>(static_cast<unsigned char>(unit[0]) |
                                                   static_cast<unsigned char>(unit[1]) << 8);
          made.emplace(c, static_cast<uint16_t>(lead << 8 | trail));  // the first code wins
        }
      }
      return made;
    }();
    return codes;
  }
};
#endif

bool GbkToUtf8(const std::string& gbk, std::string& utf8, bool lenient) {
  std::string utf16;
  // Skips one byte after bad GBK, so that a stray 0xFF before 'A' becomes U+FFFD and the 'A'
  // survives.
  if (!Convert(IconvHandle("UTF-16LE", "GBK"), gbk, utf16, lenient, kReplacementChar, 2, 1)) {
    return false;
  }
  return Convert(IconvHandle("UTF-8", "UTF-16LE"), utf16, utf8, lenient, "", 0, 2);
}

// Through UTF-16 with the two converters given (UTF-8 to UTF-16LE, UTF-16LE to GBK).
bool Utf8ToGbk(const IconvHandle& toUtf16, const GbkEncoder& toGbk, const std::string& utf8,
               std::string& gbk, bool lenient) {
  std::string utf16;
  if (!Convert(toUtf16, utf8, utf16, lenient, kQuestionMark, 2, 1)) return false;
  return toGbk.Encode(utf16, gbk, lenient);
}

bool Utf8ToGbk(const std::string& utf8, std::string& gbk, bool lenient) {
  return Utf8ToGbk(IconvHandle("UTF-16LE", "UTF-8"), GbkEncoder(), utf8, gbk, lenient);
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

struct Utf8ToLocalConverter::Converters {
  IconvHandle ToUtf16{"UTF-16LE", "UTF-8"};
  GbkEncoder ToGbk;
};

Utf8ToLocalConverter::Utf8ToLocalConverter() : converters_(std::make_unique<Converters>()) {}

// Defined here, where Converters is complete, because unique_ptr needs the full type to delete it.
Utf8ToLocalConverter::~Utf8ToLocalConverter() = default;

void Utf8ToLocalConverter::Convert(std::string& text) {
  if (text.empty()) return;
  std::string out;
  Utf8ToGbk(converters_->ToUtf16, converters_->ToGbk, text, out, true);
  text = std::move(out);
}

// text and out must be different strings, since out is cleared before text is read.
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
