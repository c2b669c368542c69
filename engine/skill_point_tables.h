// Skill points of every armour piece and decoration, in fixed-size arrays indexed directly by
// the catalogue's own IDs, so the innermost loops of the search read them without look-ups.
// Filled once from the typed catalogue and read only afterwards, so the UI thread and the
// search worker read them without a lock.
#pragma once

namespace vexa {

class GameCatalogue;

constexpr int kEquipIdLimit = 300;      // armour IDs 0..299 in every part
constexpr int kSkillSystemLimit = 150;  // skill-system IDs 0..149
constexpr int kDecoIdLimit = 230;       // decoration IDs 0..229
constexpr int kSearchDecoLimit = 200;   // only decorations 0..199 take part in a search
constexpr int kMaxSlots = 3;            // slot counts are 0..3 everywhere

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
  bool BodyDoubler[5][kEquipIdLimit] = {};
  // Per part, one past the highest ID loaded: the rows from there on are all zero, so copies of
  // the tables may stop there.
  int EquipIdEnd[5] = {};
  DecoInfo Decos[kDecoIdLimit] = {};
  int DecoPoints[kDecoIdLimit][kSkillSystemLimit] = {};

  // True when the piece repeats the body (ArmourPiece::IsBodyDoubler). False for a part or ID
  // outside the tables.
  bool IsBodyDoubler(int part, int id) const {
    return part >= 0 && part < 5 && id >= 0 && id < kEquipIdLimit && BodyDoubler[part][id];
  }
};

// Fills `tables`, which must be zero-filled, from every armour piece and decoration of the
// catalogue in row order. Pieces and decorations whose IDs, skill systems or slot counts have no
// place in the tables are skipped, so no catalogue can make the loader write out of bounds.
void LoadSkillPointTables(const GameCatalogue& catalogue, SkillPointTables& tables);

}  // namespace vexa
