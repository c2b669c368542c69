// Share codes: any text reads without harm, a code that reads is exactly what its build writes,
// and a build made from the input comes back from its code while the same code with one
// character changed, dropped or added does not read.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "transfer/share_code.h"

namespace {

// Takes bytes of the input one at a time (0 when it runs out).
class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Next() { return at_ < size_ ? data_[at_++] : 0; }
  int Number(int low, int high) {
    const unsigned value = (static_cast<unsigned>(Next()) << 8) | Next();
    return low + static_cast<int>(value % static_cast<unsigned>(high - low + 1));
  }
  std::string Text(size_t most) {
    std::string text;
    for (size_t n = Next() % (most + 1); n > 0; --n) text += static_cast<char>(Next());
    return text;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vexa;
  // The code `code` holds exactly `build`.
  auto holds = [](const std::string& code, const CodedBuild& build) {
    const Result<CodedBuild> read = ReadShareCode(code);
    return read.IsOk() && *read == build;
  };
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (const Result<CodedBuild> read = ReadShareCode(text); read.IsOk()) {
    const Result<std::string> code = EncodeShareCode(*read);
    fuzz::Check(code.IsOk());
    fuzz::Check(holds(*code, *read));
  } else {
    fuzz::Check(!read.Message().empty());
  }

  Bytes in(data, size);
  CodedBuild build;
  build.Name = in.Text(12);
  build.Remark = in.Text(6);
  for (int& id : build.Value.PieceIds) id = in.Number(0, 511);
  build.Value.WeaponSlots = in.Number(0, 3);
  build.Value.Sex = in.Number(0, 1);
  build.Value.Occupation = in.Number(0, 1);
  const int grade = in.Number(0, 12);
  if (grade != 0) {
    build.Value.Charm = {std::to_string(grade), in.Number(0, 3),   in.Number(0, 160),
                         in.Number(-25, 25),    in.Number(0, 160), in.Number(-25, 25)};
  }
  for (int n = in.Number(0, 8); n > 0; --n) {
    build.Value.Plan.push_back({in.Number(0, 5) * 1000 + in.Number(0, 229), in.Number(0, 30)});
  }
  const Result<std::string> encoded = EncodeShareCode(build);
  fuzz::Check(encoded.IsOk());
  const std::string& code = *encoded;
  fuzz::Check(holds(code, build));
  const size_t at = in.Number(0, static_cast<int>(code.size()) - 1);
  const char other = "AZaz09-_"[in.Next() % 8];
  std::string changed = code;
  changed[at] = other;
  fuzz::Check(changed == code || !ReadShareCode(changed).IsOk());
  fuzz::Check(!ReadShareCode(code.substr(0, at) + code.substr(at + 1)).IsOk());
  fuzz::Check(!ReadShareCode(code.substr(0, at) + other + code.substr(at)).IsOk());
  return 0;
}
