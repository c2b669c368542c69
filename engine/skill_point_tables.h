// Skill points of every armour piece and decoration, in fixed-size arrays indexed directly by
// the catalogue's own IDs. Filled once when the database opens and read only afterwards, so the
// UI thread and the search worker read them without a lock.
#pragma once

namespace vexa {

class CMatchDatabase;

constexpr int kEquipIdLimit = 300;       // armour IDs 0..299 in every part
constexpr int kSkillSystemLimit = 150;   // skill-system IDs 0..149
constexpr int kDecoIdLimit = 230;        // decoration IDs 0..229
constexpr int kSearchDecoLimit = 200;    // only decorations 0..199 take part in a search
constexpr int kMaxSlots = 3;             // slot counts are 0..3 everywhere
constexpr int BODY_DOUBLER_SYSTEM = 100; // positive points here: the piece repeats the body

struct DecoInfo {
  int SlotNum = 0;
  int SkillRankID1 = 0;
  int SkillRankID2 = 0;
  int SkillRankPoint1 = 0;
  int SkillRankPoint2 = 0;
};

struct SkillPointTables {
  int EquipPoints[5][kEquipIdLimit][kSkillSystemLimit] = {};
  int EquipSlotNum[5][kEquipIdLimit] = {};
  DecoInfo Decos[kDecoIdLimit] = {};
  int DecoPoints[kDecoIdLimit][kSkillSystemLimit] = {};

  // True when the piece has positive points in the body-doubling system. False for a part or
  // ID outside the tables.
  bool IsBodyDoubler(int part, int id) const {
    return part >= 0 && part < 5 && id >= 0 && id < kEquipIdLimit &&
           EquipPoints[part][id][BODY_DOUBLER_SYSTEM] > 0;
  }
};

// Reads every armour row and every decoration row through the catalogue queries and fills
// `tables`, which must be zero-filled. Rows whose IDs or slot counts have no place in the
// tables are skipped, so no catalogue can make the loader write out of bounds. A failing query
// reports itself and leaves its part of the tables at zero.
void LoadSkillPointTables(CMatchDatabase& db, SkillPointTables& tables);

}  // namespace vexa
