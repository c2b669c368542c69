/*
 * Parses the charm and decoration texts of a shared build back into IDs by looking their names up
 * in the catalogue. BuildOfSharedTexts handles the weapon slots, then the charm, then the plan,
 * and returns the first failure, so a caller gets a complete build or none. Searching byte by byte
 * works on GBK because the second byte of a character is 0x40 or higher, above every separator
 * used here.
 */
#include "transfer/shared_texts.h"

#include <cstdlib>
#include <optional>
#include <vector>

#include "store/catalogue.h"
#include "store/gbk_literals.h"

namespace vexa {
namespace {

// Returns at least one part and keeps empty ones: "a;b;" gives "a", "b" and "", and an empty text
// gives one empty part.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    const size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at == std::string::npos ? at : at - start));
    if (at == std::string::npos) return parts;
    start = at + 1;
  }
}

// A whole number of at most four digits, with an optional sign.
std::optional<int> Number(const std::string& text) {
  // The bool counts as 1 when there is a sign: "-10" has two digits, and a lone "-" has none and
  // is refused. The limit of four digits keeps atoi far from overflow.
  const size_t digits = text.size() - (!text.empty() && (text[0] == '-' || text[0] == '+'));
  if (digits == 0 || digits > 4) return std::nullopt;
  for (size_t i = text.size() - digits; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  }
  return std::atoi(text.c_str());
}

Status Unreadable(const std::string& what) { return Status::Invalid("无法读取" + what); }

Result<StoneSpec> CharmOf(const GameCatalogue& catalogue, const std::string& text) {
  StoneSpec stone;
  if (text == "无") return stone;
  const size_t open = text.find('(');
  if (open == std::string::npos || text.empty() || text.back() != ')') {
    return Unreadable("守护石：" + text);
  }
  const CharmGrade* grade = catalogue.FindCharmGradeByName(text.substr(0, open));
  // The final ')' lies after `open`, so the length cannot wrap below zero: "G(2,A:5,B:-3)" has 13
  // bytes with `open` at 1, which leaves the 10 bytes "2,A:5,B:-3".
  const std::vector<std::string> fields = Split(text.substr(open + 1, text.size() - open - 2), ',');
  if (!grade || fields.size() != 3) return Unreadable("守护石：" + text);
  const std::optional<int> slots = Number(fields[0]);
  if (!slots || *slots < 0 || *slots > 3) return Unreadable("守护石：" + text);
  stone.StoneLevel = std::to_string(grade->Id);
  stone.SlotNum = *slots;
  for (int i = 0; i < 2; ++i) {
    const std::string& skill = fields[static_cast<size_t>(i) + 1];
    const size_t colon = skill.rfind(':');
    const std::optional<int> points =
        colon == std::string::npos ? std::nullopt : Number(skill.substr(colon + 1));
    if (!points) return Unreadable("守护石：" + text);
    const std::string name = skill.substr(0, colon);
    // Stays 0 when the charm lacks this skill, and the points are then stored as 0 whatever number
    // the text gives.
    int system = 0;
    if (name != "无") {
      const SkillSystem* found = catalogue.FindSkillSystemByName(name);
      if (!found) return Unreadable("守护石：" + text);
      system = found->Id;
    }
    (i == 0 ? stone.SkillRankID1 : stone.SkillRankID2) = system;
    (i == 0 ? stone.SkillRankPoint1 : stone.SkillRankPoint2) = system ? *points : 0;
  }
  return stone;
}

Result<DecoPlanEntries> PlanOf(const GameCatalogue& catalogue, const SharedTexts& texts) {
  DecoPlanEntries plan;
  // The form ends the text with the slots left, "(余:N)"; they follow from the build.
  std::string items = texts.Decorations;
  // Cuts "空(余:3)" to "空", which the comparison below would otherwise miss. An empty text finds no
  // "(余:", so back() is not called on it.
  if (const size_t left = items.rfind("(余:"); left != std::string::npos && items.back() == ')') {
    items.resize(left);
  }
  if (items == "空") return plan;
  // InBody needs the number of worn pieces that double the body; the body piece itself is left out
  // of the count.
  int doublers = 0;
  for (int part = 0; part < kPartCount; ++part) {
    const ArmourPiece* piece =
        part == kBody ? nullptr : catalogue.FindPiece(part, texts.PieceIds[part]);
    doublers += piece && piece->IsBodyDoubler();
  }
  const std::string inBody = "（身）";
  for (const std::string& item : Split(items, ';')) {
    // Items end in ';', so the split leaves an empty last part.
    if (item.empty()) continue;
    const size_t star = item.rfind('*');
    const std::optional<int> count =
        star == std::string::npos ? std::nullopt : Number(item.substr(star + 1));
    if (!count || *count <= 0) return Unreadable("装饰品：" + item);
    std::string name = item.substr(0, star);
    // The name must be longer than the mark, so a text that is nothing but the mark is looked up
    // as a name.
    const bool body = name.size() > inBody.size() &&
                      name.compare(name.size() - inBody.size(), inBody.size(), inBody) == 0;
    if (body) name.resize(name.size() - inBody.size());
    const Decoration* found = nullptr;
    // There is no early exit: if two decorations share a name, the later one is taken.
    for (const Decoration& deco : catalogue.Decorations()) {
      if (deco.Name == name) found = &deco;
    }
    if (!found) return Unreadable("装饰品：" + item);
    plan.push_back(body ? DecoPlanEntry::InBody(found->Id, doublers, *count)
                        : DecoPlanEntry{found->Id, *count});
  }
  return plan;
}

}  // namespace

Result<CodedBuild> BuildOfSharedTexts(const GameCatalogue& catalogue, const SharedTexts& texts) {
  if (texts.WeaponSlots < 0 || texts.WeaponSlots > 3) return Unreadable("武器孔");
  CodedBuild build;
  build.Name = texts.Name;
  build.Value.PieceIds = texts.PieceIds;
  build.Value.WeaponSlots = texts.WeaponSlots;
  Result<StoneSpec> charm = CharmOf(catalogue, texts.Charm);
  if (!charm.IsOk()) return charm.GetStatus();
  build.Value.Charm = *charm;
  Result<DecoPlanEntries> plan = PlanOf(catalogue, texts);
  if (!plan.IsOk()) return plan.GetStatus();
  build.Value.Plan = *plan;
  return build;
}

}  // namespace vexa
