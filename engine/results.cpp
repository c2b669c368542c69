/*
 * Turns finished builds into what a result list displays: rows, charm text, a caption and
 * decoration plan rows, and sorts builds by a numeric column. Builds are read by their piece ids,
 * so names, defence, resistances and slots come from catalogue lookups made on each call through
 * ReadPiece. PlansForSelection gets plans from the engine, and MakePlanRows turns such plans into
 * text, measuring free slots against a total of the kind TotalSlots adds up.
 */
#include "engine/results.h"

#include <cstdio>
#include <map>

#include "engine/evaluation.h"
#include "engine/match_engine.h"
#include "store/atoi.h"
#include "store/encoding.h"
#include "store/match_database.h"

namespace vexa {
namespace {

// The order matches headers 8 to 12, and MakeResultRow uses the same index for Resistances, so the
// three must change together; ResBold belongs to the 雷 column.
constexpr const char* kResistanceColumns[5] = {"ResFire", "ResWater", "ResIce", "ResBold",
                                               "ResDragon"};

// Reads one armour row; false when the catalogue has none.
bool ReadPiece(CMatchDatabase& db, int part, const std::string& id, CQueryResult& rows) {
  db.GetEquipById(part, id, rows);
  return rows.MoveNext();
}

// A part without a catalogue row adds nothing to the sum. Each call makes one lookup per part.
int ColumnSum(CMatchDatabase& db, const MatchResult& result, const char* column) {
  int sum = 0;
  for (int part = 0; part < kPartCount; ++part) {
    CQueryResult rows;
    if (ReadPiece(db, part, result.EquipIDs[part], rows)) sum += AtoI(rows.GetField(column));
  }
  return sum;
}

// Sorts ascending on keys[lo..hi], both ends included, and makes every swap in both vectors so
// that keys[i] stays the key of records[i]. Equal keys can change order: three builds a, b, c with
// key 5 come out as b, a, c, because the middle one is first moved to the front as pivot.
void QuickSort(std::vector<MatchResult>& records, std::vector<int>& keys, int lo, int hi) {
  if (lo >= hi) return;
  const int mid = (lo + hi) / 2;
  std::swap(records[lo], records[mid]);
  std::swap(keys[lo], keys[mid]);
  const int pivot = keys[lo];
  int last = lo;
  // Before each step, lo+1..last hold keys below the pivot and last+1..i-1 hold the others, so
  // swapping lo with last afterwards puts the pivot in its final place.
  for (int i = lo + 1; i <= hi; ++i) {
    if (keys[i] < pivot) {
      ++last;
      std::swap(records[last], records[i]);
      std::swap(keys[last], keys[i]);
    }
  }
  std::swap(records[lo], records[last]);
  std::swap(keys[lo], keys[last]);
  QuickSort(records, keys, lo, last - 1);
  QuickSort(records, keys, last + 1, hi);
}

}  // namespace

const std::array<std::string, kColumnCount>& ResultColumnHeaders() {
  static const std::array<std::string, kColumnCount> kHeaders = {
      "武器孔", "头部", "身体", "腕部", "腰部", "腿部", "守护石",
      "初始防御", "火", "水", "冰", "雷", "龙"};
  return kHeaders;
}

ResultRow MakeResultRow(CMatchDatabase& db, const MatchResult& result) {
  ResultRow row;
  for (int part = 0; part < kPartCount; ++part) {
    CQueryResult rows;
    if (!ReadPiece(db, part, result.EquipIDs[part], rows)) {
      // A part without a row shows 任意 and leaves the defence and resistance sums as they are.
      row.Names[part] = "任意";
      continue;
    }
    std::string name = rows.GetField("Name");
    Utf8ToLocal(name);
    row.Names[part] = name;
    row.OriginDef += AtoI(rows.GetField("OriginDef"));
    for (int r = 0; r < 5; ++r) row.Resistances[r] += AtoI(rows.GetField(kResistanceColumns[r]));
  }
  return row;
}

std::string CharmText(CMatchDatabase& db, const StoneSpec& stone) {
  if (stone.StoneLevel == "0") return "无";
  std::string grade;
  CQueryResult grades;
  db.GetAllDefStoneLevels(grades);
  while (grades.MoveNext()) {
    if (grades.GetField("ID") == stone.StoneLevel) {
      grade = grades.GetField("Name");
      break;
    }
  }
  // 无 doubles as the mark for "not found yet": the first row with a matching id sets the name, and
  // an id without a row keeps 无. A charm with 3 slots and only a first skill worth 5 points reads
  // grade(3,name:5,无:0).
  std::string system1 = "无", system2 = "无";
  CQueryResult systems;
  db.GetAllSkillRanks(systems);
  while (systems.MoveNext()) {
    const int id = AtoI(systems.GetField("ID"));
    if (id == stone.SkillRankID1 && system1 == "无") system1 = systems.GetField("Name");
    if (id == stone.SkillRankID2 && system2 == "无") system2 = systems.GetField("Name");
  }
  return grade + "(" + std::to_string(stone.SlotNum) + "," + system1 + ":" +
         std::to_string(stone.SkillRankPoint1) + "," + system2 + ":" +
         std::to_string(stone.SkillRankPoint2) + ")";
}

std::string ResultsCaption(int rowCount) {
  if (rowCount == kMaxResultRows) {
    return "搜索结果：>500  （下面最多显示500条，右击表格中的装备可查看详情）";
  }
  char buffer[160];
  std::snprintf(buffer, sizeof buffer, "搜索结果：%d  （右击表格中的装备可查看详情）", rowCount);
  return buffer;
}

bool SortResults(CMatchDatabase& db, std::vector<MatchResult>& results, int column) {
  static const std::map<int, const char*> kColumns = {
      {kColOriginDef, "OriginDef"}, {8, "ResFire"}, {9, "ResWater"},
      {10, "ResIce"},               {11, "ResBold"}, {12, "ResDragon"}};
  auto found = kColumns.find(column);
  if (found == kColumns.end()) return false;
  // The sums are taken once per build before sorting, so comparisons during the sort never query
  // the database. An empty list gives hi = -1, which QuickSort returns on at once.
  std::vector<int> keys;
  keys.reserve(results.size());
  for (const MatchResult& result : results) keys.push_back(ColumnSum(db, result, found->second));
  QuickSort(results, keys, 0, static_cast<int>(results.size()) - 1);
  return true;
}

int TotalSlots(CMatchDatabase& db, const MatchResult& result, const StoneSpec& stone,
               int weaponSlotNum) {
  return ColumnSum(db, result, "SlotNum") + stone.SlotNum + weaponSlotNum;
}

std::vector<PlanRow> MakePlanRows(CMatchDatabase& db, const std::vector<DecoPlanEntries>& plans,
                                  int totalSlots) {
  std::vector<PlanRow> rows;
  if (plans.empty()) return rows;
  CQueryResult decos;
  db.GetAllDecos(decos);
  for (const DecoPlanEntries& plan : plans) {
    PlanRow row;
    int used = 0;
    if (plan.empty()) row.Text = "空";
    for (const DecoPlanEntry& entry : plan) {
      // All entries share one cursor, so it has to go back to the start before each lookup;
      // otherwise a decoration in an earlier row would be missed.
      decos.Rewind();
      while (decos.MoveNext()) {
        // The key modulo 1000 is the decoration's ID, and a key above 1000 adds the 身 mark: 1012
        // is decoration 12 with the mark, 12 the same one without it.
        if (AtoI(decos.GetField("ID")) != entry.Key % 1000) continue;
        row.Text += "   " + decos.GetField("Name") + (entry.Key <= 1000 ? "*" : "(身)*") +
                    std::to_string(entry.Count);
        used += AtoI(decos.GetField("SlotNum")) * entry.Count;
        break;
      }
    }
    // With 10 slots in total, two 3-slot decorations and one 1-slot decoration use 7 and leave 3.
    row.FreeSlots = totalSlots - used;
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<DecoPlanEntries> PlansForSelection(CMatchDatabase& db, CMatchEngine& engine,
                                               const MatchResult& result, const StoneSpec& stone,
                                               int weaponSlotNum,
                                               std::vector<std::string>& chosenSkills,
                                               const std::vector<std::string>& searchSkills) {
  // Works on the caller's vector, so the caller may find its skills rearranged afterwards. It must
  // run before the comparison below, which tells whether a second planning call would only repeat
  // the first.
  OrderSkillsByShortfall(db, EquipIdsOf(result), chosenSkills);
  std::vector<DecoPlanEntries> plans =
      engine.PlanDecorations(result, stone, weaponSlotNum, chosenSkills);
  if (!plans.empty() || chosenSkills == searchSkills) return plans;
  // The reordered skills found nothing: plan in the search's order, unless the build needs no
  // decoration at all (then both orders give no plan).
  return engine.PlanDecorations(result, stone, weaponSlotNum, searchSkills);
}

}  // namespace vexa
