/*
 * Looks up the names belonging to a charm and joins ready-made texts into its one-line form. The
 * two steps are separate so that a caller can choose its own wording for a missing name in
 * between.
 */
#include "views/charm_text.h"

#include "store/catalogue.h"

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
  return {catalogue.FindCharmGradeByIdText(stone.StoneLevel),
          catalogue.FindSkillSystem(stone.SkillRankID1),
          catalogue.FindSkillSystem(stone.SkillRankID2)};
}

std::string FormatCharm(const std::string& grade, const std::string& slots,
                        const std::string& system1, const std::string& points1,
                        const std::string& system2, const std::string& points2) {
  // For example, grade "G", slots "2", "A" with "5" and "B" with "-3" give "G(2,A:5,B:-3)". Empty
  // parts keep their punctuation.
  return grade + "(" + slots + "," + system1 + ":" + points1 + "," + system2 + ":" + points2 + ")";
}

}  // namespace vexa
