#include "engine/skill_point_tables.h"

#include <string>

#include "store/atoi.h"
#include "store/match_database.h"

namespace vexa {
namespace {

bool InRange(int value, int limit) { return value >= 0 && value < limit; }

void LoadArmour(CMatchDatabase& db, int part, SkillPointTables& tables) {
  CQueryResult rows;
  db.GetEquipTable(part, rows);
  while (rows.MoveNext()) {
    const int id = AtoI(rows.GetField("ID"));
    const int slots = AtoI(rows.GetField("SlotNum"));
    if (!InRange(id, kEquipIdLimit) || !InRange(slots, kMaxSlots + 1)) continue;
    int systems[5];
    bool systemsValid = true;
    for (int j = 0; j < 5; ++j) {
      systems[j] = AtoI(rows.GetField("SkillRankID" + std::to_string(j + 1)));
      systemsValid = systemsValid && InRange(systems[j], kSkillSystemLimit);
    }
    if (!systemsValid) continue;
    // Assignment, not a sum: a system named twice keeps the later column's points.
    for (int j = 0; j < 5; ++j) {
      tables.EquipPoints[part][id][systems[j]] =
          AtoI(rows.GetField("SkillRankPoint" + std::to_string(j + 1)));
    }
    tables.EquipSlotNum[part][id] = slots;
  }
}

void LoadDecos(CMatchDatabase& db, SkillPointTables& tables) {
  CQueryResult rows;
  db.GetAllDecos(rows);
  while (rows.MoveNext()) {
    DecoInfo info;
    const int id = AtoI(rows.GetField("ID"));
    info.SlotNum = AtoI(rows.GetField("SlotNum"));
    info.SkillRankID1 = AtoI(rows.GetField("SkillRankID1"));
    info.SkillRankID2 = AtoI(rows.GetField("SkillRankID2"));
    info.SkillRankPoint1 = AtoI(rows.GetField("SkillRankPoint1"));
    info.SkillRankPoint2 = AtoI(rows.GetField("SkillRankPoint2"));
    if (!InRange(id, kDecoIdLimit) || info.SlotNum < 1 || info.SlotNum > kMaxSlots ||
        !InRange(info.SkillRankID1, kSkillSystemLimit) ||
        !InRange(info.SkillRankID2, kSkillSystemLimit)) {
      continue;
    }
    tables.Decos[id] = info;
    tables.DecoPoints[id][info.SkillRankID1] = info.SkillRankPoint1;
    tables.DecoPoints[id][info.SkillRankID2] = info.SkillRankPoint2;
  }
}

}  // namespace

void LoadSkillPointTables(CMatchDatabase& db, SkillPointTables& tables) {
  for (int part = 0; part < 5; ++part) LoadArmour(db, part, tables);
  LoadDecos(db, tables);
}

}  // namespace vexa
