// Small value types that travel between the store, the engine and the pages.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace vexa {

// Armour part index; catalogue tables Equip_Head, Equip_Body, Equip_Arm, Equip_Wst, Equip_Leg.
enum EquipPart : int { kHead = 0, kBody = 1, kArm = 2, kWaist = 3, kLeg = 4 };
constexpr int kPartCount = 5;

// The charm that travels with a search and a saved build. StoneLevel is the DefStoneLevel ID
// of the charm's grade as text; "0" means no charm. A skill-system ID of 0 means no skill.
struct StoneSpec {
  std::string StoneLevel = "0";
  int SlotNum = 0;
  int SkillRankID1 = 0;
  int SkillRankPoint1 = 0;
  int SkillRankID2 = 0;
  int SkillRankPoint2 = 0;

  bool operator==(const StoneSpec&) const = default;
};

// One line of a decoration plan. Key is the decoration ID for a decoration outside the body,
// and (body-doubling pieces + 1) * 1000 + decoration ID for one in the body piece.
struct DecoPlanEntry {
  int Key = 0;
  int Count = 0;

  bool operator==(const DecoPlanEntry&) const = default;
};
using DecoPlanEntries = std::vector<DecoPlanEntry>;

// One accepted build: the decimal armour IDs of head, body, arm, waist and leg.
struct MatchResult {
  std::array<std::string, kPartCount> EquipIDs;
};

}  // namespace vexa
