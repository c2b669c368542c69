/*
 * Turns search results into the rows, captions and plan lists that the front ends show. The armour
 * figures all come from SumPieces, so table rows, sort keys and slot totals agree on what the
 * pieces add up to. For a selected result, PlansForSelection gets the plans and MakePlanRows sets
 * them against the build's total slots. The caption functions work from counts and flags alone,
 * without the catalogue.
 */
#include "views/results.h"

#include "engine/candidates.h"
#include "engine/evaluation.h"
#include "engine/match_engine.h"
#include "store/catalogue.h"
#include "store/gbk_literals.h"
#include "views/build_summary.h"
#include "views/charm_text.h"

namespace vexa {
namespace {

// What a sortable column (Sortable) sums over the pieces.
long long SortKey(const PieceSums& sums, int column) {
  if (column == kColOriginDef) return sums.Defence;
  // Valid only for columns that Sortable accepts: column 8 gives index 0 and column 12 index 4.
  return sums.Resistances[column - kColFire];
}

bool Sortable(int column) {
  return column == kColOriginDef || (column >= kColFire && column < kColFire + kResistanceCount);
}

// Sorts both vectors in step, so keys[i] must belong to records[i] on entry and every swap is done
// twice. Keys 5,9,7,3 take the middle 9 as pivot, move it to the front, and end the first pass as
// 3,5,7,9. Equal keys may change their relative order.
void QuickSort(std::vector<MatchResult>& records, std::vector<int>& keys, int lo, int hi) {
  if (lo >= hi) return;
  const int mid = (lo + hi) / 2;
  std::swap(records[lo], records[mid]);
  std::swap(keys[lo], keys[mid]);
  const int pivot = keys[lo];
  int last = lo;
  // Before each step, lo+1 to last hold keys below the pivot and last+1 to i-1 hold the rest. The
  // swap after the loop therefore puts the pivot in its final place.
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
  // Built once, on the first call, and handed out by reference afterwards. The assignments
  // together cover all 13 columns; a new column needs its own or its header stays empty.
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
  const PieceSums sums = SumPieces(catalogue, PieceIdsOf(result.EquipIDs));
  ResultRow row;
  for (int part = 0; part < kPartCount; ++part) {
    row.Names[part] = sums.Pieces[part] ? sums.Pieces[part]->Name : std::string("任意");
  }
  row.OriginDef = static_cast<int>(sums.Defence);
  for (int r = 0; r < kResistanceCount; ++r) {
    row.Resistances[r] = static_cast<int>(sums.Resistances[r]);
  }
  return row;
}

std::string CharmText(const GameCatalogue& catalogue, const StoneSpec& stone) {
  // Checked first, because a charm whose grade is unknown is still written, with nothing before
  // the bracket: "(2,攻击:3,无:0)".
  if (!HasCharm(stone)) return "无";
  const CharmNames names = NamesOfCharm(catalogue, stone);
  return FormatCharm(names.GradeName(""), std::to_string(stone.SlotNum), names.System1Name("无"),
                     std::to_string(stone.SkillRankPoint1), names.System2Name("无"),
                     std::to_string(stone.SkillRankPoint2));
}

std::string ResultsCaption(int rowCount) {
  const std::string count = std::to_string(kMaxResultRows);
  // A full table is captioned ">500", because the row count alone does not tell whether there were
  // more.
  if (rowCount == kMaxResultRows) {
    return "搜索结果：>" + count + "  （下面最多显示" + count + "条，右击表格中的装备可查看详情）";
  }
  return "搜索结果：" + std::to_string(rowCount) + "  （右击表格中的装备可查看详情）";
}

std::string GroupedNumber(long long value) {
  // Negated as unsigned, since the lowest long long has no positive counterpart and negating it as
  // signed would overflow.
  const std::string digits = std::to_string(value < 0 ? -static_cast<unsigned long long>(value)
                                                      : static_cast<unsigned long long>(value));
  std::string grouped = value < 0 ? "-" : "";
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the digits left are a multiple of three: in 109801 that is at i = 3,
    // giving "109,801". The test on i keeps one from leading the number.
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

const std::string& RankKeyLabel(RankKey key) {
  // Indexed by the key's numeric value without a range check, so the labels must follow the order
  // of RankKey and a new key needs an entry.
  static const std::string kLabels[] = {"防御",   "最终防御", "余孔",   "装饰珠", "火耐性",
                                        "水耐性", "冰耐性",   "雷耐性", "龙耐性"};
  return kLabels[static_cast<int>(key)];
}

std::string SearchKindLabel(SearchRanking ranking, RankKey key) {
  if (ranking == SearchRanking::SearchOrder) return "按搜索顺序";
  // These three keys have wordings of their own; the others put "最高" before the label, as in
  // "最高火耐性".
  if (key == RankKey::Defence) return "最高防御";
  if (key == RankKey::FreeSlots) return "最多余孔";
  if (key == RankKey::Decorations) return "最少装饰珠";
  return "最高" + RankKeyLabel(key);
}

std::string StrongestCaption(long long accepted, bool exact, int rowCount, RankKey key) {
  const std::string count = (exact ? "" : "至少") + GroupedNumber(accepted);
  if (rowCount == 0) return "最高防御：0  （没有满足条件的配装）";
  // Best comes first in every case: fewer decorations are better, so that key alone counts
  // upwards.
  const std::string order = key == RankKey::Decorations ? "从少到多"
                            : key == RankKey::FreeSlots ? "从多到少"
                                                        : "从高到低";
  return "最高防御：" + count + "  （下面按" + RankKeyLabel(key) + order + "显示前" +
         std::to_string(rowCount) + "条，右击表格中的装备可查看详情）";
}

std::string StoppedStrongestCaption(int rowCount, RankKey key) {
  const std::string best = key == RankKey::Decorations ? "最少"
                           : key == RankKey::FreeSlots ? "最多"
                                                       : "最高";
  return "最高防御：已停止  （下面是停止前找到的" + RankKeyLabel(key) + best + "的" +
         std::to_string(rowCount) + "条，不一定是全部配装中" + best + "的）";
}

std::string ExtraSkillsCaption(int count, bool completed, bool requestFits) {
  // Being stopped outranks the other cases, so a stopped search with no finds reports 0 skills and
  // does not claim that none can be added.
  if (!completed) return "已停止：下面是停止前找到的" + std::to_string(count) + "个技能";
  if (count == 0 && !requestFits) return "没有还能追加的技能：现在选的技能本身就搜索不到配装";
  if (count == 0) return "没有还能追加的技能";
  return "还能追加" + std::to_string(count) + "个技能（每个技能系统列出能达到的最高技能）";
}

std::string IncompleteSearchNotice() { return "（读取数据时出错，这次的结果可能不完整）"; }

bool SortResults(const GameCatalogue& catalogue, std::vector<MatchResult>& results, int column) {
  if (!Sortable(column)) return false;
  // The sums are worked out once per result, so the sort compares plain numbers and needs no
  // catalogue.
  std::vector<int> keys;
  keys.reserve(results.size());
  for (const MatchResult& result : results) {
    keys.push_back(
        static_cast<int>(SortKey(SumPieces(catalogue, PieceIdsOf(result.EquipIDs)), column)));
  }
  // With no results the upper bound is -1, and QuickSort returns at once.
  QuickSort(results, keys, 0, static_cast<int>(results.size()) - 1);
  return true;
}

int TotalSlots(const GameCatalogue& catalogue, const MatchResult& result, const StoneSpec& stone,
               int weaponSlotNum) {
  return static_cast<int>(SumPieces(catalogue, PieceIdsOf(result.EquipIDs)).Slots) + stone.SlotNum +
         weaponSlotNum;
}

std::vector<PlanRow> MakePlanRows(const GameCatalogue& catalogue,
                                  const std::vector<DecoPlanEntries>& plans, int totalSlots) {
  std::vector<PlanRow> rows;
  for (const DecoPlanEntries& plan : plans) {
    PlanRow row;
    // Only a plan without entries reads "空"; one whose decorations are all unknown to the
    // catalogue gets an empty text. Either way the plan keeps its row, so row and plan indexes
    // match.
    if (plan.empty()) row.Text = "空";
    const PlacedDecorations placed = PlaceDecorations(catalogue, plan);
    for (const PlacedDecoration& item : placed.Items) {
      row.Text += "   " + item.Deco->Name + (item.Entry.IsInBody() ? "(身)*" : "*") +
                  std::to_string(item.Entry.Count);
    }
    // Subtracted as long long before narrowing: 10 slots with 7 used leave 3. Entries that
    // PlaceDecorations left out take no slots here.
    row.FreeSlots = static_cast<int>(totalSlots - placed.UsedSlots);
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<DecoPlanEntries> PlansForSelection(const GameCatalogue& catalogue, CMatchEngine& engine,
                                               const MatchResult& result, const StoneSpec& stone,
                                               int weaponSlotNum,
                                               std::vector<std::string>& chosenSkills,
                                               const std::vector<std::string>& searchSkills) {
  const std::array<int, kPartCount> ids = EquipIdsOf(result);
  // Must come before the planning, which reads chosenSkills in its new order. The caller's vector
  // is changed and keeps that order.
  OrderSkillsByShortfall(engine.Tables(), ResolveSkills(catalogue, chosenSkills), ids,
                         chosenSkills);
  // With skills to avoid, only the plans that avoid them are shown: the search accepted the
  // build for one of its plans in the search's order.
  const BuildFilter& filter = engine.Inputs().Filter;
  auto shown = [&](std::vector<DecoPlanEntries> plans) {
    if (!filter.ChecksSkills()) return plans;
    return filter.AvoidingPlans(engine.Tables(), ids, stone, plans);
  };
  std::vector<DecoPlanEntries> plans =
      shown(engine.PlanDecorations(result, stone, weaponSlotNum, chosenSkills));
  // This looks at the plans left after filtering, so the second attempt also follows when the
  // first order gave only plans with an avoided skill. With both orders equal it would just repeat
  // the first.
  if (!plans.empty() || chosenSkills == searchSkills) return plans;
  // The reordered skills found nothing: plan in the search's order, unless the build needs no
  // decoration at all (then both orders give no plan).
  return shown(engine.PlanDecorations(result, stone, weaponSlotNum, searchSkills));
}

}  // namespace vexa
