// The charm as the results table, the saved builds and the share request write it:
// "grade(slots,system:points,system:points)". Each says in its own way what a name the
// catalogue lacks reads as, and whether the numbers are the charm's or the texts a saved build
// stored.
#pragma once

#include <string>

#include "store/shared_types.h"

namespace vexa {

struct CharmGrade;
class GameCatalogue;
struct SkillSystem;

// What the catalogue knows of a charm's names; nullptr for what it lacks. The grade is the
// first whose ID written in decimal is the StoneLevel text, the skill systems those whose ID is
// SkillRankID1 and SkillRankID2.
struct CharmNames {
  const CharmGrade* Grade = nullptr;
  const SkillSystem* System1 = nullptr;
  const SkillSystem* System2 = nullptr;

  // The grade's and the systems' names, `missing` for one the catalogue lacks.
  std::string GradeName(const std::string& missing) const;
  std::string System1Name(const std::string& missing) const;
  std::string System2Name(const std::string& missing) const;
};

CharmNames NamesOfCharm(const GameCatalogue& catalogue, const StoneSpec& stone);

// grade "(" slots "," system1 ":" points1 "," system2 ":" points2 ")", each part as given.
std::string FormatCharm(const std::string& grade, const std::string& slots,
                        const std::string& system1, const std::string& points1,
                        const std::string& system2, const std::string& points2);

struct NeededCharm;

// A charm that would make a request work, as its list shows it: "2孔 攻击+3 会心+1", or
// "2孔 不需要技能" for one without skills.
std::string NeededCharmText(const GameCatalogue& catalogue, const NeededCharm& charm);

}  // namespace vexa
