/*
 * Checks a charm's texts in a fixed order and reports the first one that cannot be stored.
 * CheckCharmFields fills in a blank name, then tests name length, grade, slots and both skill and
 * points pairs, the pairs through CheckPoints. Acceptance is an empty Text, so a refusal has to
 * carry a sentence.
 */
#include "store/charm_rules.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "store/catalogue.h"
#include "store/gbk_literals.h"

namespace vexa {
namespace {

// A whole number written with digits and at most a leading sign; false for anything else.
bool ParseWhole(const std::string& text, long long& value) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  // from_chars takes a minus sign but no plus, so the plus is stepped over here.
  if (begin != end && *begin == '+') ++begin;
  if (begin == end) return false;
  const auto [stop, error] = std::from_chars(begin, end, value);
  // Trailing characters ("3x") and numbers too large for long long fail here.
  return error == std::errc() && stop == end;
}

CharmRefusal CheckPoints(const GameCatalogue& catalogue, const std::string& systemName,
                         const std::string& pointsText, const std::string& which,
                         CharmField skillField, CharmField pointsField) {
  long long points = 0;
  if (!ParseWhole(pointsText, points)) return {"值" + which + "必须是整数", pointsField};
  // "无", and any name the catalogue lacks, stands for no skill system.
  const SkillSystem* system = catalogue.FindSkillSystemByName(systemName);
  if (!system) {
    if (points == 0) return {};
    return {"技能" + which + "为“无”时，值" + which + "只能是0", pointsField};
  }
  // The largest distance from 0 among the system's thresholds: 10, 15 and -10 give 15, so -15
  // passes and 16 is refused.
  int strongest = 0;
  for (const Skill& skill : catalogue.Skills()) {
    if (skill.System == system->Id) strongest = std::max(strongest, std::abs(skill.Threshold));
  }
  // Comes before the range check, so even 0 points are refused here, and the skill field is
  // blamed.
  if (strongest == 0) return {systemName + "没有技能，守护石上的点数不起作用", skillField};
  if (std::llabs(points) > strongest) {
    return {"值" + which + "超出范围：" + systemName + "的点数只能在-" + std::to_string(strongest) +
                "到" + std::to_string(strongest) + "之间",
            pointsField};
  }
  return {};
}

bool Blank(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; });
}

}  // namespace

std::string DefaultCharmName() { return "我的护石"; }

size_t GbkCharacters(const std::string& gbk) {
  size_t characters = 0;
  for (size_t at = 0; at < gbk.size(); ++characters) {
    // A lead byte at the very end has no partner and counts as one character.
    at += static_cast<unsigned char>(gbk[at]) >= 0x81 && at + 1 < gbk.size() ? 2 : 1;
  }
  return characters;
}

CharmRefusal CheckCharmFields(const GameCatalogue& catalogue, CharmTexts& charm) {
  // Changes the caller's charm, which keeps the default name even when a later field is refused.
  if (Blank(charm.Name)) charm.Name = DefaultCharmName();
  if (const size_t length = GbkCharacters(charm.Name); length > kMostCharmNameCharacters) {
    return {"名称最多" + std::to_string(kMostCharmNameCharacters) + "个字，现在有" +
                std::to_string(length) + "个",
            CharmField::Name};
  }
  if (!catalogue.FindCharmGradeByName(charm.Grade)) {
    return {"护石等级不存在，护石未保存：" + charm.Grade, CharmField::Grade};
  }
  long long slots = 0;
  if (!ParseWhole(charm.Slots, slots) || slots < 0 || slots > 3) {
    return {"孔容量必须是0到3的整数", CharmField::Slots};
  }
  // Both pairs are checked before the loop starts; the first pair's refusal wins.
  for (CharmRefusal refusal : {CheckPoints(catalogue, charm.Skill1, charm.Points1, "1",
                                           CharmField::Skill1, CharmField::Points1),
                               CheckPoints(catalogue, charm.Skill2, charm.Points2, "2",
                                           CharmField::Skill2, CharmField::Points2)}) {
    if (!refusal.Text.empty()) return refusal;
  }
  return {};
}

std::string CheckCharm(const GameCatalogue& catalogue, CharmTexts& charm) {
  return CheckCharmFields(catalogue, charm).Text;
}

}  // namespace vexa
