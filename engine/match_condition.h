// What a search asks for, as the matching page states it.
#pragma once

#include <array>
#include <climits>
#include <string>
#include <vector>

#include "store/shared_types.h"

namespace vexa {

// Beside the request, judged on every build a search accepts: "不要负面技能" leaves out a build
// whose skill totals activate a negative skill of a system no requested skill is of;
// AvoidSkillNames (Skill.Name, GBK) are skills a listed build must not activate; and a listed
// build reaches each floor set on its summed OriginDef and resistances.
struct ResultFilters {
  static constexpr int kNoFloor = INT_MIN;
  bool AvoidNegative = false;
  std::vector<std::string> AvoidSkillNames;
  int MinDefence = kNoFloor;
  std::array<int, kResistanceCount> MinResistance{kNoFloor, kNoFloor, kNoFloor, kNoFloor, kNoFloor};

  bool Any() const {
    if (AvoidNegative || !AvoidSkillNames.empty() || MinDefence != kNoFloor) return true;
    for (int floor : MinResistance) {
      if (floor != kNoFloor) return true;
    }
    return false;
  }
  bool operator==(const ResultFilters&) const = default;
};

struct MatchCondition {
  std::vector<std::string> SkillNames;  // Skill.Name (GBK), in picker order, 2 to 6 of them
  int WeaponSlotNum = 0;                // 0..3
  int RareLevelCap = 8;                 // 1..8
  int Occupation = 0;                   // 0 blade fighter, 1 gunner
  int Sex = 1;                          // 1 male, 0 female
  int UseStone = 1;                     // 1: the charm marked in use takes part
  int ExcludeArena = 1;                 // 1: arena head pieces are left out
  // "自动": the weapon slots are chosen per build, the fewest with which it works (0..3);
  // WeaponSlotNum is then not read.
  bool AutoWeaponSlots = false;
  // "不使用装饰品": armour and charm alone must activate every skill; no decoration is placed
  // and the weapon's slots play no part.
  bool NoDecorations = false;
  // "全部护石": the search runs once for every stored charm, in the storage's order, and lists
  // each build with the charm it was found with (at most 500 in all); UseStone is not read.
  // With no charm stored it is the search without a charm.
  bool AllCharms = false;

  // What a listed build must satisfy besides the requested skills.
  ResultFilters Filters;

  bool operator==(const MatchCondition&) const = default;
};

// Head pieces with a higher ID are arena pieces.
constexpr int kLastNonArenaHead = 230;

// A request names at most this many skills: the six pickers of the matching page.
constexpr int kMaxPickedSkills = 6;

// The highest rarity cap (8星): every piece may take part.
constexpr int kHighestRarity = 8;

// Up to eight requested skills take part in pruning, the search and evaluation.
constexpr int kMaxRequestedSkills = 8;

// One requested skill as the engine uses it. A name without a Skill row is not `found` and keeps
// system 0 and threshold 0, so it never activates.
struct RequestedSkill {
  int System = 0;
  int Threshold = 0;
  bool Found = false;
};

}  // namespace vexa
