/*
 * Looks up a charm's names in the catalogue and joins them with numbers into one line of text.
 * NamesOfCharm does the lookups and keeps pointers; the caller then picks the word for a missing
 * name and passes the parts to FormatCharm. NeededCharmText writes a separate, looser form.
 */
#include "views/charm_text.h"

#include "engine/charm_needed.h"
#include "store/catalogue.h"
#include "store/gbk_literals.h"

namespace vexa {

std::string CharmNames::GradeName(const std::string& missing) const {
  return Grade ? Grade->Name : missing;
}

std::string CharmNames::System1Name(const std::string& missing) const {
  return System1 ? System1->Name : missing;
}

std::string CharmNames::System2Name(const std::string& missing) const {
  return System2 ? System2->Name : missing;
}

CharmNames NamesOfCharm(const GameCatalogue& catalogue, const StoneSpec& stone) {
  // Filled by position, so the order must stay that of the fields: grade, first system, second
  // system.
  return {catalogue.FindCharmGradeByIdText(stone.StoneLevel),
          catalogue.FindSkillSystem(stone.SkillRankID1),
          catalogue.FindSkillSystem(stone.SkillRankID2)};
}

std::string FormatCharm(const std::string& grade, const std::string& slots,
                        const std::string& system1, const std::string& points1,
                        const std::string& system2, const std::string& points2) {
  return grade + "(" + slots + "," + system1 + ":" + points1 + "," + system2 + ":" + points2 + ")";
}

std::string NeededCharmText(const GameCatalogue& catalogue, const NeededCharm& charm) {
  std::string text = std::to_string(charm.Slots) + "孔";
  if (charm.Skills.empty()) return text + " 不需要技能";
  for (const CharmPoints& skill : charm.Skills) {
    const SkillSystem* system = catalogue.FindSkillSystem(skill.System);
    // A system the catalogue lacks shows its ID instead, so ID 12 with 3 points reads " 12+3".
    text += " " + (system ? system->Name : std::to_string(skill.System)) + "+" +
            std::to_string(skill.Points);
  }
  return text;
}

}  // namespace vexa
