// The names of the catalogue's tables and columns (test.db), in one place. They are part of the
// file format and spelled exactly as the catalogue spells them (Occupatant, ResBold, Wst). Only
// the store reads rows by these names; everything above it reads the typed catalogue.
#pragma once

#include <array>

namespace vexa::catalogue_columns {

// The armour table of a part, or nullptr for an invalid part.
const char* EquipTable(int part);

constexpr const char* kSkillTable = "Skill";
constexpr const char* kSkillRankTable = "SkillRank";
constexpr const char* kDecoTable = "Deco";
constexpr const char* kDefStoneLevelTable = "DefStoneLevel";
constexpr const char* kMaterialTable = "Material";

// Columns shared by several tables.
constexpr const char* kId = "ID";
constexpr const char* kName = "Name";
constexpr const char* kKeyWord = "KeyWord";
constexpr const char* kSlotNum = "SlotNum";

// Armour tables.
constexpr const char* kRareLevel = "RareLevel";
constexpr std::array<const char*, 5> kEquipSkillIds = {
    "SkillRankID1", "SkillRankID2", "SkillRankID3", "SkillRankID4", "SkillRankID5"};
constexpr std::array<const char*, 5> kEquipSkillPoints = {
    "SkillRankPoint1", "SkillRankPoint2", "SkillRankPoint3", "SkillRankPoint4", "SkillRankPoint5"};
constexpr const char* kOriginDef = "OriginDef";
constexpr const char* kFinalDef = "FinalDef";
// Fire, water, ice, thunder, dragon.
constexpr std::array<const char*, 5> kResistances = {"ResFire", "ResWater", "ResIce", "ResBold",
                                                     "ResDragon"};
constexpr std::array<const char*, 4> kMaterialIds = {"MaterialID1", "MaterialID2", "MaterialID3",
                                                     "MaterialID4"};
constexpr std::array<const char*, 4> kMaterialNums = {"MaterialNum1", "MaterialNum2",
                                                      "MaterialNum3", "MaterialNum4"};
constexpr const char* kOccupatant = "Occupatant";
constexpr const char* kUseSex = "UseSex";

// Skill: a skill's system and threshold.
constexpr const char* kSkillRankId = "SkillRankID";
constexpr const char* kSkillRankPoint = "SkillRankPoint";

// Deco: the two skill systems of a decoration.
constexpr std::array<const char*, 2> kDecoSkillIds = {"SkillRankID1", "SkillRankID2"};
constexpr std::array<const char*, 2> kDecoSkillPoints = {"SkillRankPoint1", "SkillRankPoint2"};

}  // namespace vexa::catalogue_columns
