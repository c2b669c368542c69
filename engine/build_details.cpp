/*
 * Adds up the skills, slots, defence, resistances and materials of a build and writes them as
 * display text; a separate function describes a single piece. In ShowBuildDetails the armour, the
 * charm and the decorations feed one running total per skill system. That total is then used
 * twice: sorted for the skill list, and in its original order to find the active skills. The slot
 * sum must be complete before the description is written, since the idle slots are derived from
 * it.
 */
#include "engine/build_details.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "engine/skill_point_tables.h"
#include "store/atoi.h"
#include "store/encoding.h"
#include "store/match_database.h"

namespace vexa {
namespace {

// Totals keyed by an ID text, in the order of first appearance. A first entry keeps the points
// text as read; later additions store the sum written as a number.
class TextTotals {
 public:
  // Finds the ID by a linear search, which keeps the order of first appearance. "10" followed by
  // "-3" under the same ID gives "7"; a total that cancels out stays in the list as "0".
  void Add(const std::string& idText, const std::string& pointsText) {
    for (auto& [id, total] : entries_) {
      if (id == idText) {
        total = std::to_string(AtoI(total) + AtoI(pointsText));
        return;
      }
    }
    entries_.emplace_back(idText, pointsText);
  }
  void Add(const std::string& idText, int points) { Add(idText, std::to_string(points)); }
  const std::vector<std::pair<std::string, std::string>>& Entries() const { return entries_; }

 private:
  std::vector<std::pair<std::string, std::string>> entries_;
};

std::string Num(int value) { return std::to_string(value); }

// Indexed by part number, so the order must stay head, body, arm, waist, leg.
const char* const kPartLines[kPartCount] = {"头部：", "身体：", "腕部：", "腰部：", "腿部："};

}  // namespace

BuildDetails ShowBuildDetails(CMatchDatabase& db,
                              const std::array<std::string, kPartCount>& equipIds,
                              const StoneSpec& stone, int weaponSlots, const DecoPlanEntries* plan,
                              int sex, int occupation) {
  std::array<QueryRow, kPartCount> rows;
  // Tells whether rows[part] holds a row. The body's flag also decides whether a body-doubling
  // piece can contribute skills.
  std::array<bool, kPartCount> found{};
  std::array<int, kPartCount> slots{};
  int totalSlots = 0, usedSlots = 0, defence = 0;
  std::array<int, 5> resistances{};
  TextTotals skills, materials;

  // The body first: a body-doubling piece takes its skills from the body row.
  for (int part : {kBody, kHead, kArm, kWaist, kLeg}) {
    CQueryResult result;
    db.GetEquipById(part, equipIds[part], result);
    // A part without a catalogue row adds nothing to the sums; it is shown later as "无[0]".
    if (!result.MoveNext()) continue;
    found[part] = true;
    rows[part] = result.Rows().front();
    auto field = [&](const QueryRow& row, const std::string& column) -> std::string {
      auto it = row.find(column);
      return it == row.end() ? std::string() : it->second;
    };
    const QueryRow& row = rows[part];
    slots[part] = AtoI(field(row, "SlotNum"));
    totalSlots += slots[part];
    defence += AtoI(field(row, "OriginDef"));
    const char* resistanceColumns[] = {"ResFire", "ResWater", "ResIce", "ResBold", "ResDragon"};
    for (int r = 0; r < 5; ++r) resistances[r] += AtoI(field(row, resistanceColumns[r]));

    const int id = AtoI(equipIds[part]);
    // The range test must come first, as the ID is used to look into the tables.
    const bool doubler = id >= 0 && id < kEquipIdLimit && db.Tables().IsBodyDoubler(part, id);
    // Without a body piece, a doubler gives no skills at all. Its slots, defence, resistances and
    // materials are still its own; only the skill columns are read from the body row.
    if (!doubler || found[kBody]) {
      const QueryRow& source = doubler ? rows[kBody] : row;
      for (int k = 1; k <= 5; ++k) {
        const std::string system = field(source, "SkillRankID" + Num(k));
        // "0" marks an unused skill entry and must not become a total of its own.
        if (system != "0") skills.Add(system, field(source, "SkillRankPoint" + Num(k)));
      }
    }
    for (int k = 1; k <= 4; ++k) {
      const std::string material = field(row, "MaterialID" + Num(k));
      if (material != "0") materials.Add(material, field(row, "MaterialNum" + Num(k)));
    }
  }

  totalSlots += stone.SlotNum;
  if (stone.SkillRankID1 != 0) skills.Add(Num(stone.SkillRankID1), stone.SkillRankPoint1);
  if (stone.SkillRankID2 != 0) skills.Add(Num(stone.SkillRankID2), stone.SkillRankPoint2);
  totalSlots += weaponSlots;

  std::string decoText;
  if (plan) {
    CQueryResult decos;
    db.GetAllDecos(decos);
    for (const DecoPlanEntry& entry : *plan) {
      // One result set serves the whole plan. Without the rewind, the search for the next entry
      // would start behind the previous match and miss decorations that come earlier.
      decos.Rewind();
      while (decos.MoveNext()) {
        // The key packs two numbers: the decoration's ID in the last three digits and a points
        // multiplier in the thousands. Key 2045 is decoration 45 with its points doubled, and key
        // 45 is the same decoration counted once.
        if (AtoI(decos.GetField("ID")) != entry.Key % 1000) continue;
        decoText += decos.GetField("Name") + "*" + Num(entry.Count) + "  ";
        // Slots are counted per decoration and ignore the multiplier. Two of key 2045, with 1 slot
        // and 3 points each, use 2 slots but give 3 * 2 * 2 = 12 points.
        usedSlots += AtoI(decos.GetField("SlotNum")) * entry.Count;
        const int mult = entry.Key > 1000 ? entry.Key / 1000 : 1;
        for (int k = 1; k <= 2; ++k) {
          const std::string system = decos.GetField("SkillRankID" + Num(k));
          if (system == "0") continue;
          skills.Add(system, AtoI(decos.GetField("SkillRankPoint" + Num(k))) * entry.Count * mult);
        }
        break;
      }
    }
  }

  BuildDetails details;
  // Largest absolute total first; equal ones keep their order of first appearance.
  auto ordered = skills.Entries();
  // Sorts a copy, so `skills` keeps its order for GetActiveSkills below. Totals 5, -10, 10 become
  // -10, 10, 5: the sign does not count, and the stable sort leaves -10 ahead of 10.
  std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) {
    return std::abs(AtoI(a.second)) > std::abs(AtoI(b.second));
  });
  CQueryResult systems;
  db.GetAllSkillRanks(systems);
  // Scans the shared result set from the start on each call, so calls may come in any order. An ID
  // without a row gives an empty name, and the total is still listed.
  auto systemName = [&](const std::string& idText) {
    systems.Rewind();
    while (systems.MoveNext()) {
      if (systems.GetField("ID") == idText) return systems.GetField("Name");
    }
    return std::string();
  };
  // Takes the totals in pairs. With five totals there are three rows, and the last keeps Name2 and
  // Value2 empty.
  for (size_t i = 0; i < ordered.size(); i += 2) {
    SkillTotalRow row;
    row.Name1 = systemName(ordered[i].first);
    row.Value1 = ordered[i].second;
    if (i + 1 < ordered.size()) {
      row.Name2 = systemName(ordered[i + 1].first);
      row.Value2 = ordered[i + 1].second;
    }
    details.SkillRows.push_back(std::move(row));
  }

  std::vector<std::string> active;
  db.GetActiveSkills(skills.Entries(), active);

  std::string& d = details.Description;
  d += sex == 1 ? "■男／" : "■女／";
  d += occupation == 1 ? "枪手■\r\n" : "剑士■\r\n";
  // The total covers armour, charm and weapon slots. With 7 on the armour, 2 on the charm, 1 on
  // the weapon and 8 used, 2 are idle.
  d += "闲置孔数：" + Num(totalSlots - usedSlots) + "\r\n";
  d += "初始防御力：" + Num(defence) + "\r\n";
  for (int part = 0; part < kPartCount; ++part) {
    std::string name;
    if (found[part]) {
      auto it = rows[part].find("Name");
      if (it != rows[part].end()) name = it->second;
      Utf8ToLocal(name);
    }
    // Covers both a part without a row and a row whose name is empty.
    if (name.empty()) name = "无";
    d += kPartLines[part] + name + "[" + Num(slots[part]) + "]\r\n";
  }
  d += "\r\n装饰品：" + decoText + "\r\n";
  d += "\r\n火：" + Num(resistances[0]) + "   水：" + Num(resistances[1]) + "   冰：" +
       Num(resistances[2]) + "   雷：" + Num(resistances[3]) + "   龙：" + Num(resistances[4]) +
       " \r\n";
  d += "\r\n";
  for (const std::string& skill : active) d += skill + "\r\n";
  d += "\r\n";
  for (const auto& [id, count] : materials.Entries()) {
    if (id == "0") continue;
    d += db.GetMaterialName(id) + "*" + count + "\r\n";
  }
  d += "\r\n";
  return details;
}

// Reads the piece's row and fills each text from it. A doubler is not followed to the body here:
// the skills shown are those in the piece's own row.
PieceDetails DescribePiece(CMatchDatabase& db, int part, int id) {
  PieceDetails piece;
  CQueryResult row;
  db.GetEquipById(part, Num(id), row);
  CQueryResult systems;
  db.GetAllSkillRanks(systems);
  if (!row.MoveNext()) {
    // With no such piece, every field gets a placeholder, so the menu has no blank entry.
    piece.Name = "任意";
    piece.SlotLine = piece.ResistanceLine = piece.SkillText = "无";
    piece.Materials.fill("无");
    return piece;
  }
  piece.Name = row.GetField("Name");
  Utf8ToLocal(piece.Name);
  piece.SlotLine = "孔数：" + row.GetField("SlotNum") + " \r\n";
  piece.ResistanceLine = "火：" + row.GetField("ResFire") + " 水：" + row.GetField("ResWater") +
                         " 冰：" + row.GetField("ResIce") + " 雷：" + row.GetField("ResBold") +
                         " 龙：" + row.GetField("ResDragon") + " \r\n";
  // The systems form the outer loop, so the lines follow the order of the systems query and not
  // the order of the piece's five entries. A piece with no matching system leaves SkillText empty.
  while (systems.MoveNext()) {
    for (int k = 1; k <= 5; ++k) {
      if (row.GetField("SkillRankID" + Num(k)) != systems.GetField("ID")) continue;
      piece.SkillText +=
          systems.GetField("Name") + "：" + row.GetField("SkillRankPoint" + Num(k)) + " \r\n";
    }
  }
  for (int k = 1; k <= 4; ++k) {
    const std::string material = row.GetField("MaterialID" + Num(k));
    // The columns count from 1 and the array from 0. Material "0" means the entry is unused.
    piece.Materials[k - 1] = material == "0" ? std::string("无")
                                             : db.GetMaterialName(material) + "*" +
                                                   row.GetField("MaterialNum" + Num(k)) + " ";
  }
  return piece;
}

}  // namespace vexa
