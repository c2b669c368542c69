#include "views/results.h"

#include <functional>

#include "engine/candidates.h"
#include "engine/evaluation.h"
#include "engine/match_engine.h"
#include "store/atoi.h"
#include "store/catalogue.h"
#include "store/gbk_literals.h"

namespace vexa {
namespace {

using PieceValue = std::function<int(const ArmourPiece&)>;

// The sum of `value` over the pieces of the build that the catalogue has.
int PieceSum(const GameCatalogue& catalogue, const MatchResult& result, const PieceValue& value) {
  int sum = 0;
  for (int part = 0; part < kPartCount; ++part) {
    if (const ArmourPiece* piece = catalogue.FindPiece(part, AtoI(result.EquipIDs[part]))) {
      sum += value(*piece);
    }
  }
  return sum;
}

// What a sortable column sums; empty for the other columns.
PieceValue SortKeyOf(int column) {
  if (column == kColOriginDef) return [](const ArmourPiece& piece) { return piece.OriginDef; };
  const int resistance = column - kColFire;
  if (resistance >= 0 && resistance < kResistanceCount) {
    return [resistance](const ArmourPiece& piece) { return piece.Resistances[resistance]; };
  }
  return {};
}

void QuickSort(std::vector<MatchResult>& records, std::vector<int>& keys, int lo, int hi) {
  if (lo >= hi) return;
  const int mid = (lo + hi) / 2;
  std::swap(records[lo], records[mid]);
  std::swap(keys[lo], keys[mid]);
  const int pivot = keys[lo];
  int last = lo;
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
  static const std::array<std::string, kColumnCount> kHeaders = [] {
    std::array<std::string, kColumnCount> headers;
    headers[kColWeaponSlots] = "武器孔";
    for (int part = 0; part < kPartCount; ++part) headers[PartColumn(part)] = PartLabel(part);
    headers[kColCharm] = "守护石";
    headers[kColOriginDef] = "初始防御";
    for (int r = 0; r < kResistanceCount; ++r) headers[kColFire + r] = ResistanceLabel(r);
    return headers;
  }();
  return kHeaders;
}

ResultRow MakeResultRow(const GameCatalogue& catalogue, const MatchResult& result) {
  ResultRow row;
  for (int part = 0; part < kPartCount; ++part) {
    const ArmourPiece* piece = catalogue.FindPiece(part, AtoI(result.EquipIDs[part]));
    if (!piece) {
      row.Names[part] = "任意";
      continue;
    }
    row.Names[part] = piece->Name;
    row.OriginDef += piece->OriginDef;
    for (int r = 0; r < kResistanceCount; ++r) row.Resistances[r] += piece->Resistances[r];
  }
  return row;
}

std::string CharmText(const GameCatalogue& catalogue, const StoneSpec& stone) {
  if (stone.StoneLevel == "0") return "无";
  const CharmGrade* grade = catalogue.FindCharmGrade(AtoI(stone.StoneLevel));
  auto systemName = [&catalogue](int id) {
    const SkillSystem* system = catalogue.FindSkillSystem(id);
    return system ? system->Name : std::string("无");
  };
  return (grade ? grade->Name : std::string()) + "(" + std::to_string(stone.SlotNum) + "," +
         systemName(stone.SkillRankID1) + ":" + std::to_string(stone.SkillRankPoint1) + "," +
         systemName(stone.SkillRankID2) + ":" + std::to_string(stone.SkillRankPoint2) + ")";
}

std::string ResultsCaption(int rowCount) {
  const std::string count = std::to_string(kMaxResultRows);
  if (rowCount == kMaxResultRows) {
    return "搜索结果：>" + count + "  （下面最多显示" + count + "条，右击表格中的装备可查看详情）";
  }
  return "搜索结果：" + std::to_string(rowCount) + "  （右击表格中的装备可查看详情）";
}

std::string IncompleteSearchNotice() { return "（读取数据时出错，这次的结果可能不完整）"; }

bool SortResults(const GameCatalogue& catalogue, std::vector<MatchResult>& results, int column) {
  const PieceValue key = SortKeyOf(column);
  if (!key) return false;
  std::vector<int> keys;
  keys.reserve(results.size());
  for (const MatchResult& result : results) keys.push_back(PieceSum(catalogue, result, key));
  QuickSort(results, keys, 0, static_cast<int>(results.size()) - 1);
  return true;
}

int TotalSlots(const GameCatalogue& catalogue, const MatchResult& result, const StoneSpec& stone,
               int weaponSlotNum) {
  return PieceSum(catalogue, result, [](const ArmourPiece& piece) { return piece.SlotNum; }) +
         stone.SlotNum + weaponSlotNum;
}

std::vector<PlanRow> MakePlanRows(const GameCatalogue& catalogue,
                                  const std::vector<DecoPlanEntries>& plans, int totalSlots) {
  std::vector<PlanRow> rows;
  for (const DecoPlanEntries& plan : plans) {
    PlanRow row;
    int used = 0;
    if (plan.empty()) row.Text = "空";
    for (const DecoPlanEntry& entry : plan) {
      const Decoration* deco = catalogue.FindDecoration(entry.DecoId());
      if (!deco) continue;
      row.Text +=
          "   " + deco->Name + (entry.IsInBody() ? "(身)*" : "*") + std::to_string(entry.Count);
      used += deco->SlotNum * entry.Count;
    }
    row.FreeSlots = totalSlots - used;
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<DecoPlanEntries> PlansForSelection(const GameCatalogue& catalogue, CMatchEngine& engine,
                                               const MatchResult& result, const StoneSpec& stone,
                                               int weaponSlotNum,
                                               std::vector<std::string>& chosenSkills,
                                               const std::vector<std::string>& searchSkills) {
  OrderSkillsByShortfall(engine.Tables(), ResolveSkills(catalogue, chosenSkills),
                         EquipIdsOf(result), chosenSkills);
  std::vector<DecoPlanEntries> plans =
      engine.PlanDecorations(result, stone, weaponSlotNum, chosenSkills);
  if (!plans.empty() || chosenSkills == searchSkills) return plans;
  // The reordered skills found nothing: plan in the search's order, unless the build needs no
  // decoration at all (then both orders give no plan).
  return engine.PlanDecorations(result, stone, weaponSlotNum, searchSkills);
}

}  // namespace vexa
