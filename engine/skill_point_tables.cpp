/*
 * Copies catalogue rows into the ID-indexed tables, armour part by part and then decorations. Each
 * loader validates a whole row before its first write, so a skipped row leaves no partial data.
 */
#include "engine/skill_point_tables.h"

#include <algorithm>

#include "store/catalogue.h"

namespace vexa {
namespace {

bool InRange(int value, int limit) { return value >= 0 && value < limit; }

void LoadArmour(const GameCatalogue& catalogue, int part, SkillPointTables& tables) {
  for (const ArmourPiece& piece : catalogue.Pieces(part)) {
    // InRange excludes its limit, so kMaxSlots + 1 lets slot counts 0 to 3 through.
    if (!InRange(piece.Id, kEquipIdLimit) || !InRange(piece.SlotNum, kMaxSlots + 1)) continue;
    // One out-of-range system drops the whole piece, not just that skill.
    bool systemsValid = true;
    for (const SystemPoints& skill : piece.Skills) {
      systemsValid = systemsValid && InRange(skill.System, kSkillSystemLimit);
    }
    if (!systemsValid) continue;
    // Assignment, not a sum: a system named twice keeps the later entry's points.
    for (const SystemPoints& skill : piece.Skills) {
      tables.EquipPoints[part][piece.Id][skill.System] = skill.Points;
    }
    tables.EquipSlotNum[part][piece.Id] = piece.SlotNum;
    tables.BodyDoubler[part][piece.Id] = piece.IsBodyDoubler();
    // Rows need not come in ID order: after IDs 7 and 4 this stays 8.
    tables.EquipIdEnd[part] = std::max(tables.EquipIdEnd[part], piece.Id + 1);
  }
}

void LoadDecos(const GameCatalogue& catalogue, SkillPointTables& tables) {
  for (const Decoration& deco : catalogue.Decorations()) {
    const SystemPoints& first = deco.Skills[0];
    const SystemPoints& second = deco.Skills[1];
    // A decoration must take at least one slot, whereas armour may have 0.
    if (!InRange(deco.Id, kDecoIdLimit) || deco.SlotNum < 1 || deco.SlotNum > kMaxSlots ||
        !InRange(first.System, kSkillSystemLimit) || !InRange(second.System, kSkillSystemLimit)) {
      continue;
    }
    tables.Decos[deco.Id] = {deco.SlotNum, first.System, second.System, first.Points,
                             second.Points};
    tables.DecoPoints[deco.Id][first.System] = first.Points;
    // When both systems are the same, the second points replace the first here, while Decos keeps
    // both.
    tables.DecoPoints[deco.Id][second.System] = second.Points;
  }
}

}  // namespace

void LoadSkillPointTables(const GameCatalogue& catalogue, SkillPointTables& tables) {
  for (int part = 0; part < 5; ++part) LoadArmour(catalogue, part, tables);
  LoadDecos(catalogue, tables);
}

}  // namespace vexa
