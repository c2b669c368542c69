// Small value types that travel between the store, the engine and the pages.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace vexa {

// Armour part index; catalogue tables Equip_Head, Equip_Body, Equip_Arm, Equip_Wst, Equip_Leg.
enum EquipPart : int { kHead = 0, kBody = 1, kArm = 2, kWaist = 3, kLeg = 4 };
constexpr int kPartCount = 5;
constexpr bool IsPart(int part) { return part >= 0 && part < kPartCount; }

// "头部", "身体", "腕部", "腰部", "腿部" (GBK); empty for an invalid part.
const std::string& PartLabel(int part);
// The part a label names, or -1.
int PartOfLabel(const std::string& label);

// Elemental resistances, in the order every list of them follows.
enum Resistance : int { kFire = 0, kWater = 1, kIce = 2, kThunder = 3, kDragon = 4 };
constexpr int kResistanceCount = 5;

// "火", "水", "冰", "雷", "龙" (GBK); empty for an invalid index.
const std::string& ResistanceLabel(int resistance);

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

// Whether `stone` is a charm at all: grade "0" is none, and its skill values mean nothing.
inline bool HasCharm(const StoneSpec& stone) { return stone.StoneLevel != "0"; }

// One line of a decoration plan. Key is the decoration ID for a decoration outside the body,
// and (body-doubling pieces + 1) * 1000 + decoration ID for one in the body piece; saved
// builds store the Key as it is, so read it through the accessors below.
struct DecoPlanEntry {
  int Key = 0;
  int Count = 0;

  // An entry for `count` decorations `decoId` in the body piece of a build with `doublers`
  // body-doubling pieces.
  static DecoPlanEntry InBody(int decoId, int doublers, int count) {
    return {(doublers + 1) * 1000 + decoId, count};
  }
  int DecoId() const { return Key % 1000; }
  // A Key of 1001 or more marks the body piece; each of its decorations counts Multiplier()
  // times, once for the body and once per body-doubling piece.
  bool IsInBody() const { return Key > 1000; }
  int Multiplier() const { return IsInBody() ? Key / 1000 : 1; }

  bool operator==(const DecoPlanEntry&) const = default;
};
using DecoPlanEntries = std::vector<DecoPlanEntry>;

// One accepted build: the decimal armour IDs of head, body, arm, waist and leg, and the weapon
// slots it is shown with (the search's own, or the fewest it needs when the search chose).
struct MatchResult {
  std::array<std::string, kPartCount> EquipIDs;
  int WeaponSlots = 0;
  // The charm the build was found with and its name (GBK), when a search tried every stored
  // charm; otherwise the build wears the search's charm.
  std::optional<StoneSpec> Charm;
  std::string CharmName;
};

// The charm `result` wears, given the charm of the search it came from.
inline const StoneSpec& CharmOf(const MatchResult& result, const StoneSpec& searchCharm) {
  return result.Charm ? *result.Charm : searchCharm;
}

}  // namespace vexa
