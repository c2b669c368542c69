/*
 * Packs a build into a short text for sharing and unpacks it again, and converts builds to and
 * from saved rows. Encoding checks every range, writes the fields as a bit stream, appends a
 * checksum and spells the bytes in a 64-character alphabet behind a prefix. ReadShareCode undoes
 * this in reverse order, and DecodeShareCode then looks the IDs up in the catalogue. The stream
 * carries no field tags, so EncodeShareCode and ReadShareCode must agree on the order and width of
 * every field.
 */
#include "transfer/share_code.h"

#include <cstdint>
#include <string_view>
#include <vector>

#include "store/atoi.h"
#include "store/catalogue.h"
#include "store/gbk_literals.h"
#include "store/match_database.h"
#include "store/user_rows.h"
#include "views/saved_builds.h"

namespace vexa {
namespace {

// The first two characters mark a share code and the third tells its format. FindShareCode and
// ReadShareCode test the two parts separately, so a code with another third character is reported
// as coming from a newer program.
constexpr std::string_view kPrefix = "BT1";
// A character's position is its six-bit value, so reordering this changes the meaning of every
// existing code. IsCodeCharacter must accept the same set.
constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
// Longest texts a code carries: far past what the dialogs take, short enough for a chat line.
constexpr size_t kMaxTextBytes = 400;
// Enforced on both sides: encoding refuses a longer plan, and reading checks the count before it
// adds any entry.
constexpr int kMaxPlanEntries = 64;
constexpr int kIdBits = 9;  // armour IDs 0..511
// Grades, skill systems, points and counts: far past any catalogue, and what is decoded.
constexpr int kLargest = 999999;

// The checksum starts from the program's own mark, so a code of another program that happens
// to share the framing fails it too.
uint32_t Crc32(const std::vector<uint8_t>& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  auto add = [&crc](uint8_t byte) {
    crc ^= byte;
    // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // applied without a branch.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  };
  for (char c : std::string_view("vexa-equip-matcher share code")) add(static_cast<uint8_t>(c));
  for (uint8_t byte : bytes) add(byte);
  return ~crc;
}

class BitWriter {
 public:
  // Writes the highest bit first and starts a new byte whenever the last one is full. Bits(5, 3)
  // on an empty writer gives 0xA0. Bits of `value` above `count` are dropped silently, so callers
  // check ranges first.
  void Bits(uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i) {
      if (used_ % 8 == 0) bytes_.push_back(0);
      if ((value >> i) & 1u) bytes_.back() |= static_cast<uint8_t>(0x80u >> (used_ % 8));
      ++used_;
    }
  }
  // Four bits at a time, each group led by a bit that says whether another follows.
  void Var(uint32_t value) {
    // The lowest group goes first. 20 is 0x14 and is written as 1 0100, then 0 0001, ten bits in
    // all. The do-while makes 0 take one group rather than none.
    do {
      const uint32_t group = value & 0xFu;
      value >>= 4;
      Bits(value ? 1u : 0u, 1);
      Bits(group, 4);
    } while (value);
  }
  // Interleaves the signs so that small values of either sign stay short: 0, -1, 1, -2 become 0,
  // 1, 2, 3. Adding 1 before negating keeps the smallest int from overflowing.
  void Signed(int value) {
    Var(value >= 0 ? static_cast<uint32_t>(value) * 2u
                   : static_cast<uint32_t>(-(value + 1)) * 2u + 1u);
  }
  void Text(const std::string& bytes) {
    Var(static_cast<uint32_t>(bytes.size()));
    for (char c : bytes) Bits(static_cast<uint8_t>(c), 8);
  }
  // Gives out the writer's own buffer so that the checksum can be appended. Bytes added this way
  // are not counted in used_, so nothing may be written through Bits afterwards.
  std::vector<uint8_t>& Bytes() { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
  size_t used_ = 0;
};

class BitReader {
 public:
  // Keeps a reference, so the vector must outlive the reader and already be without its checksum.
  explicit BitReader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  bool Bits(int count, uint32_t& value) {
    value = 0;
    for (int i = 0; i < count; ++i) {
      if (at_ >= bytes_.size() * 8) return false;
      value = (value << 1) | ((bytes_[at_ / 8] >> (7 - at_ % 8)) & 1u);
      ++at_;
    }
    return true;
  }
  bool Var(uint32_t& value) {
    value = 0;
    for (int shift = 0; shift < 32; shift += 4) {
      uint32_t more = 0, group = 0;
      if (!Bits(1, more) || !Bits(4, group)) return false;
      value |= group << shift;
      // Refuses a last group of zero after earlier ones, so each number has a single spelling: 5
      // written as 1 0101, 0 0000 fails.
      if (!more) return shift == 0 || group != 0;  // no needless leading groups
    }
    // Reached when the eighth group, which fills the 32 bits, still announces another.
    return false;
  }
  bool Signed(int& value) {
    uint32_t coded = 0;
    // The limit keeps both halves within an int. Odd codes are negative: 3 gives -1 - 1 = -2, and
    // 4 gives 2.
    if (!Var(coded) || coded > 2000000000u) return false;
    value = coded % 2 ? -static_cast<int>(coded / 2) - 1 : static_cast<int>(coded / 2);
    return true;
  }
  bool Text(std::string& bytes) {
    uint32_t size = 0;
    // The length is checked before the loop, so a corrupt size cannot make the string grow past
    // the limit.
    if (!Var(size) || size > kMaxTextBytes) return false;
    bytes.clear();
    for (uint32_t i = 0; i < size; ++i) {
      uint32_t c = 0;
      if (!Bits(8, c)) return false;
      bytes += static_cast<char>(c);
    }
    return true;
  }
  // Only the padding of the last byte is left, and it is zero.
  bool AtEnd() const {
    // Eight or more bits left would mean a whole byte that no field has read.
    if (bytes_.size() * 8 - at_ >= 8) return false;
    for (size_t bit = at_; bit < bytes_.size() * 8; ++bit) {
      if ((bytes_[bit / 8] >> (7 - bit % 8)) & 1u) return false;
    }
    return true;
  }

 private:
  const std::vector<uint8_t>& bytes_;
  size_t at_ = 0;
};

// Three bytes become four characters, without = padding at the end. Older bits stay in the upper
// part of the buffer, and the mask keeps them out of each character.
std::string ToBase64(const std::vector<uint8_t>& bytes) {
  std::string text;
  uint32_t buffer = 0;
  int held = 0;
  for (uint8_t byte : bytes) {
    buffer = (buffer << 8) | byte;
    held += 8;
    while (held >= 6) {
      held -= 6;
      text += kAlphabet[(buffer >> held) & 0x3Fu];
    }
  }
  // Two or four bits can be left over; zeros on the right fill them up to one more character.
  if (held > 0) text += kAlphabet[(buffer << (6 - held)) & 0x3Fu];
  return text;
}

// The cast to a byte keeps just the eight bits wanted. Six bits left at the end mean a character
// that contributes to no byte, as with a text of one or five characters, and the text is refused.
bool FromBase64(std::string_view text, std::vector<uint8_t>& bytes) {
  bytes.clear();
  uint32_t buffer = 0;
  int held = 0;
  for (char c : text) {
    const size_t value = kAlphabet.find(c);
    if (value == std::string_view::npos) return false;
    buffer = (buffer << 6) | static_cast<uint32_t>(value);
    held += 6;
    if (held >= 8) {
      held -= 8;
      bytes.push_back(static_cast<uint8_t>(buffer >> held));
    }
  }
  // What is left over must be the zero bits that fill the last character, fewer than eight.
  return held < 6 && (buffer & ((1u << held) - 1u)) == 0;
}

// Accepts a text only if it is exactly how the number prints, so 007, +5 and an empty text fail. A
// share code carries the number alone and could not give such a spelling back.
bool Canonical(const std::string& text, int& value) {
  value = AtoI(text);
  return std::to_string(value) == text;
}

bool InRange(int value, int low, int high) { return value >= low && value <= high; }

}  // namespace

// Accepts only a row that a share code can reproduce, and otherwise returns an error naming the
// part that does not fit. SavedRowOf goes the other way.
Result<CodedBuild> BuildOfSavedRow(const SavedBuildRow& row) {
  CodedBuild build;
  build.Name = row.Name;
  build.Remark = row.Remark;
  for (int part = 0; part < kPartCount; ++part) {
    if (!Canonical(row.EquipIDs[part], build.Value.PieceIds[part])) {
      return Status::Invalid("装备编号不是整数：" + row.EquipIDs[part]);
    }
  }
  build.Value.Charm = row.Stone;
  int number = 0;
  // Only the spelling is tested, so `number` is discarded; the build takes its values from
  // row.Stone.
  if (!Canonical(row.Stone.StoneLevel, number) || !Canonical(row.SlotText, number) ||
      !Canonical(row.Points1Text, number) || !Canonical(row.Points2Text, number)) {
    return Status::Invalid("守护石的数值不是整数");
  }
  // For grade 0 a code holds no further charm fields, so values left in such a row would be lost
  // without notice.
  if (AtoI(row.Stone.StoneLevel) == 0 && !(row.Stone == StoneSpec{})) {
    return Status::Invalid("没有守护石，却有守护石的数值");
  }
  build.Value.WeaponSlots = row.WeaponSlotNum;
  build.Value.Sex = row.UseSex;
  build.Value.Occupation = row.UseOccupation;
  build.Value.Plan = ParseDecoProposal(row.DecoProposal);
  // Formatting the parsed plan again shows whether parsing lost or changed anything in the stored
  // text.
  if (FormatDecoProposal(build.Value.Plan) != row.DecoProposal) {
    return Status::Invalid("装饰品方案的写法不是配装器写的");
  }
  return build;
}

// The charm's numbers go into the row twice, as the StoneSpec and as separate texts, because
// BuildOfSavedRow checks those texts too. An empty name is replaced by the default.
SavedBuildRow SavedRowOf(const CodedBuild& build) {
  SavedBuildRow row;
  row.Name = build.Name.empty() ? DefaultCodedBuildName() : build.Name;
  row.Remark = build.Remark;
  for (int part = 0; part < kPartCount; ++part)
    row.EquipIDs[part] = std::to_string(build.Value.PieceIds[part]);
  row.Stone = build.Value.Charm;
  row.SlotText = std::to_string(build.Value.Charm.SlotNum);
  row.Points1Text = std::to_string(build.Value.Charm.SkillRankPoint1);
  row.Points2Text = std::to_string(build.Value.Charm.SkillRankPoint2);
  row.WeaponSlotNum = build.Value.WeaponSlots;
  row.UseSex = build.Value.Sex;
  row.UseOccupation = build.Value.Occupation;
  row.DecoProposal = FormatDecoProposal(build.Value.Plan);
  return row;
}

std::string DefaultCodedBuildName() { return "分享码导入的配装"; }

int AddCodedBuild(CMatchDatabase& db, const CodedBuild& build) {
  return AddSavedBuild(db, build.Name.empty() ? DefaultCodedBuildName() : build.Name, build.Remark,
                       build.Value);
}

Result<std::string> EncodeShareCode(const CodedBuild& build) {
  const StoneSpec& stone = build.Value.Charm;
  const int grade = AtoI(stone.StoneLevel);
  if (build.Name.size() > kMaxTextBytes || build.Remark.size() > kMaxTextBytes) {
    return Status::Invalid("名称或说明太长");
  }
  for (int id : build.Value.PieceIds) {
    // The largest ID that nine bits hold is 511; 512 would be written as 0.
    if (!InRange(id, 0, (1 << kIdBits) - 1)) {
      return Status::Invalid("装备编号超出范围");
    }
  }
  const bool charmFits = grade == 0 ? stone == StoneSpec{}
                                    : InRange(stone.SlotNum, 0, 3) &&
                                          InRange(stone.SkillRankID1, 0, kLargest) &&
                                          InRange(stone.SkillRankID2, 0, kLargest) &&
                                          InRange(stone.SkillRankPoint1, -kLargest, kLargest) &&
                                          InRange(stone.SkillRankPoint2, -kLargest, kLargest);
  // The grade's text must be the plain spelling, since reading rebuilds it from the number: 01
  // would come back as 1. Everything is checked before the first bit is written.
  if (!InRange(build.Value.WeaponSlots, 0, 3) || !InRange(build.Value.Sex, 0, 1) ||
      !InRange(build.Value.Occupation, 0, 1) || !InRange(grade, 0, kLargest) ||
      std::to_string(grade) != stone.StoneLevel || !charmFits ||
      static_cast<int>(build.Value.Plan.size()) > kMaxPlanEntries) {
    return Status::Invalid("配装的数值超出分享码能表示的范围");
  }
  for (const DecoPlanEntry& entry : build.Value.Plan) {
    // The upper limit keeps Key / 1000 below 1000, which ReadShareCode demands.
    if (!InRange(entry.Key, 0, 999999) || !InRange(entry.Count, 0, kLargest)) {
      return Status::Invalid("装饰品方案的数值超出分享码能表示的范围");
    }
  }
  BitWriter out;
  out.Text(build.Name);
  out.Text(build.Remark);
  for (int id : build.Value.PieceIds) out.Bits(static_cast<uint32_t>(id), kIdBits);
  out.Bits(static_cast<uint32_t>(build.Value.WeaponSlots), 2);
  out.Bits(static_cast<uint32_t>(build.Value.Sex), 1);
  out.Bits(static_cast<uint32_t>(build.Value.Occupation), 1);
  out.Var(static_cast<uint32_t>(grade));
  // Grade 0 ends the charm here; the reader makes the same test on the grade it has just read.
  if (grade != 0) {
    out.Bits(static_cast<uint32_t>(stone.SlotNum), 2);
    out.Var(static_cast<uint32_t>(stone.SkillRankID1));
    out.Signed(stone.SkillRankPoint1);
    out.Var(static_cast<uint32_t>(stone.SkillRankID2));
    out.Signed(stone.SkillRankPoint2);
  }
  out.Var(static_cast<uint32_t>(build.Value.Plan.size()));
  for (const DecoPlanEntry& entry : build.Value.Plan) {
    // A key of 5123 is written as 5 and 123, which takes fewer groups when the first part is 0 or
    // small.
    out.Var(static_cast<uint32_t>(entry.Key / 1000));  // 0 outside the body
    out.Var(static_cast<uint32_t>(entry.Key % 1000));
    out.Var(static_cast<uint32_t>(entry.Count));
  }
  std::vector<uint8_t>& bytes = out.Bytes();
  // Computed before its own four bytes are appended, highest byte first; the reader cuts them off
  // before recomputing it.
  const uint32_t crc = Crc32(bytes);
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<uint8_t>(crc >> shift));
  return std::string(kPrefix) + ToBase64(bytes);
}

namespace {

bool IsCodeCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_';
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

// Finds the first mark that does not continue a word, then takes the run of code characters and
// blanks after it, so a code broken across lines stays whole. Without a mark the whole text is
// returned, leaving ReadShareCode to explain what is wrong.
std::string FindShareCode(const std::string& text) {
  const std::string_view mark = kPrefix.substr(0, 2);
  for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1)) {
    if (at > 0 && IsCodeCharacter(text[at - 1])) continue;  // inside a word
    size_t end = at;
    while (end < text.size() && (IsCodeCharacter(text[end]) || IsBlank(text[end]))) ++end;
    return text.substr(at, end - at);
  }
  return text;
}

Result<CodedBuild> ReadShareCode(const std::string& code) {
  // Blanks are no part of a code: a chat or a forum may add some around it or break it across
  // lines. What is left must still pass the checksum.
  std::string compact;
  for (const char c : code) {
    if (!IsBlank(c)) compact += c;
  }
  // A view into `compact`, which must stay unchanged while it is used.
  const std::string_view text(compact);
  const std::string damaged = "分享码不完整或被改动过，请重新复制完整的分享码";
  if (text.substr(0, kPrefix.size()) != kPrefix) {
    return Status::Invalid(text.substr(0, 2) == kPrefix.substr(0, 2)
                               ? "这个分享码来自更新版本的配装器，请先升级"
                               : "这不是配装器的分享码");
  }
  std::vector<uint8_t> bytes;
  // Four bytes are the checksum, so at least one more is needed to hold any content.
  if (!FromBase64(text.substr(kPrefix.size()), bytes) || bytes.size() < 5) {
    return Status::Invalid(damaged);
  }
  uint32_t crc = 0;
  for (size_t i = bytes.size() - 4; i < bytes.size(); ++i) crc = (crc << 8) | bytes[i];
  bytes.resize(bytes.size() - 4);
  if (Crc32(bytes) != crc) {
    return Status::Invalid(damaged);
  }
  CodedBuild build;
  BitReader in(bytes);
  uint32_t value = 0, grade = 0, entries = 0;
  // Once `ok` turns false, no further field is read. Values set after that are meaningless, but
  // the build is dropped at the final test.
  bool ok = in.Text(build.Name) && in.Text(build.Remark);
  for (int part = 0; ok && part < kPartCount; ++part) {
    ok = in.Bits(kIdBits, value);
    build.Value.PieceIds[part] = static_cast<int>(value);
  }
  ok = ok && in.Bits(2, value);
  build.Value.WeaponSlots = static_cast<int>(value);
  ok = ok && in.Bits(1, value);
  build.Value.Sex = static_cast<int>(value);
  ok = ok && in.Bits(1, value);
  build.Value.Occupation = static_cast<int>(value);
  ok = ok && in.Var(grade) && grade <= kLargest;
  // With grade 0 the other charm fields keep their defaults, which is the form EncodeShareCode
  // requires of a build without a charm.
  build.Value.Charm.StoneLevel = std::to_string(grade);
  if (ok && grade != 0) {
    uint32_t slots = 0, system1 = 0, system2 = 0;
    ok = in.Bits(2, slots) && in.Var(system1) && in.Signed(build.Value.Charm.SkillRankPoint1) &&
         in.Var(system2) && in.Signed(build.Value.Charm.SkillRankPoint2) && system1 <= kLargest &&
         system2 <= kLargest && InRange(build.Value.Charm.SkillRankPoint1, -kLargest, kLargest) &&
         InRange(build.Value.Charm.SkillRankPoint2, -kLargest, kLargest);
    build.Value.Charm.SlotNum = static_cast<int>(slots);
    build.Value.Charm.SkillRankID1 = static_cast<int>(system1);
    build.Value.Charm.SkillRankID2 = static_cast<int>(system2);
  }
  ok = ok && in.Var(entries) && entries <= static_cast<uint32_t>(kMaxPlanEntries);
  for (uint32_t i = 0; ok && i < entries; ++i) {
    uint32_t multiplier = 0, deco = 0, count = 0;
    // Both parts must be below 1000, so each key has one spelling and the product below cannot
    // overflow. An entry that fails is still added, but ends the loop and the whole code is
    // refused.
    ok = in.Var(multiplier) && in.Var(deco) && in.Var(count) && multiplier < 1000 && deco < 1000 &&
         count <= kLargest;
    build.Value.Plan.push_back(
        {static_cast<int>(multiplier * 1000 + deco), static_cast<int>(count)});
  }
  if (!ok || !in.AtEnd()) {
    return Status::Invalid(damaged);
  }
  return build;
}

// Adds to ReadShareCode the question whether this catalogue knows the pieces, grade and skill
// systems. An intact code can still fail here, so the messages differ from the one for damage. ID
// 0 means none and is not looked up.
Result<CodedBuild> DecodeShareCode(const GameCatalogue& catalogue, const std::string& code) {
  Result<CodedBuild> read = ReadShareCode(code);
  if (!read.IsOk()) return read;
  const CodedBuild& build = *read;
  const int grade = AtoI(build.Value.Charm.StoneLevel);
  // Made by a program whose catalogue this one does not share.
  for (int part = 0; part < kPartCount; ++part) {
    const int id = build.Value.PieceIds[part];
    if (id != 0 && !catalogue.FindPiece(part, id)) {
      return Status::Invalid("分享码里的装备在当前的数据中不存在（部位" + std::to_string(part) +
                             "，编号" + std::to_string(id) + "），可能需要更新数据");
    }
  }
  if (grade != 0) {
    if (!catalogue.FindCharmGrade(grade)) {
      return Status::Invalid("分享码里的守护石等级在当前的数据中不存在");
    }
    for (int system : {build.Value.Charm.SkillRankID1, build.Value.Charm.SkillRankID2}) {
      if (system != 0 && !catalogue.FindSkillSystem(system)) {
        return Status::Invalid("分享码里守护石的技能系统在当前的数据中不存在");
      }
    }
  }
  return read;
}

}  // namespace vexa
