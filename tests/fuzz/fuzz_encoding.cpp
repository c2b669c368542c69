// The conversions between GBK and UTF-8 and the share request's percent-encoding.
#include <cctype>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "store/encoding.h"
#include "transfer/url_encode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vexa;
  const std::string text(reinterpret_cast<const char*>(data), size);

  std::string utf8 = text;
  LocalToUtf8(utf8);
  fuzz::Check(text.empty() == utf8.empty());
  std::string local = text;
  Utf8ToLocal(local);
  fuzz::Check(text.empty() == local.empty());

  // A text that converts strictly converts back to itself.
  std::string strict;
  if (TryLocalToUtf8(text, strict)) {
    std::string back;
    fuzz::Check(TryUtf8ToLocal(strict, back) && back == text);
  }
  if (TryUtf8ToLocal(text, strict)) {
    std::string back;
    fuzz::Check(TryLocalToUtf8(strict, back) && back == text);
  }

  Utf8ToLocalConverter converter;
  std::string batch = text;
  converter.Convert(batch);
  fuzz::Check(batch == local);

  // Only letters, digits, '+' and "%XX" leave the encoder.
  const std::string encoded = UrlEncode(text);
  for (size_t i = 0; i < encoded.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(encoded[i]);
    if (c == '%') {
      fuzz::Check(i + 2 < encoded.size() + 0 && std::isxdigit(encoded[i + 1]) &&
                  std::isxdigit(encoded[i + 2]));
      i += 2;
    } else {
      fuzz::Check(std::isalnum(c) || c == '+');
    }
  }
  return 0;
}
