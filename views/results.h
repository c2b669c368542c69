// What the results table and the decoration-plan list show for a finished search. Shared by
// the desktop page and the command-line tool; no user-interface code here. Texts are GBK.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/match_engine.h"
#include "engine/strongest_builds.h"
#include "store/shared_types.h"

namespace vexa {

class CMatchEngine;
class GameCatalogue;

// The table shows at most this many rows.
constexpr int kMaxResultRows = 500;

// Column indexes of the results table.
enum ResultColumn : int {
  kColWeaponSlots = 0,
  kColHead = 1,  // 1..5: the five parts, in EquipPart order
  kColCharm = 6,
  kColOriginDef = 7,
  kColFire = 8,  // 8..12: the five resistances, in Resistance order
  kColumnCount = 13,
};

// The column of a part, and the part of a column (-1 for a column that shows no part).
constexpr int PartColumn(int part) { return kColHead + part; }
constexpr int ColumnPart(int column) {
  return column >= kColHead && column < kColHead + kPartCount ? column - kColHead : -1;
}

// The 13 column headers, in order.
const std::array<std::string, kColumnCount>& ResultColumnHeaders();

struct ResultRow {
  std::array<std::string, kPartCount> Names;  // GBK; "任意" for an ID without a catalogue row
  int OriginDef = 0;
  std::array<int, kResistanceCount> Resistances{};
};

// The five pieces of the build with their defence and resistances summed.
ResultRow MakeResultRow(const GameCatalogue& catalogue, const MatchResult& result);

// "无", or "grade(slots,system:points,system:points)" for the charm of the search.
std::string CharmText(const GameCatalogue& catalogue, const StoneSpec& stone);

// A count with its digits grouped in threes ("109,801"): counts run into the millions.
std::string GroupedNumber(long long value);

// The results group caption for the number of rows filled.
std::string ResultsCaption(int rowCount);

// What a ranking key is called (GBK): "防御", "最终防御", "余孔", "装饰珠", "火耐性"...
const std::string& RankKeyLabel(RankKey key);
// What a kind of search is called where the player chooses it (GBK): "按搜索顺序", or for
// 最高防御 by a key "最高防御", "最高最终防御", "最多余孔", "最少装饰珠", "最高火耐性"...
std::string SearchKindLabel(SearchRanking ranking, RankKey key);
// The keys in the order the choice lists them.
constexpr RankKey kRankKeys[] = {RankKey::Defence,     RankKey::FinalDefence, RankKey::FreeSlots,
                                 RankKey::Decorations, RankKey::Fire,         RankKey::Water,
                                 RankKey::Ice,         RankKey::Thunder,      RankKey::Dragon};

// The caption of a search for the strongest builds: how many accepted builds there are (or at
// least, when the count stopped short) and that the rows are the best of them by `key`.
std::string StrongestCaption(long long accepted, bool exact, int rowCount,
                             RankKey key = RankKey::Defence);
// The caption of such a search that the player stopped: the rows are the best it had met.
std::string StoppedStrongestCaption(int rowCount, RankKey key = RankKey::Defence);

// What the list of extra skills says under it: how many skills could still be added, or that
// none could (and why, when `requestFits` is false: the request finds no build itself);
// `completed` false when the player stopped it (the list is then what was found).
std::string ExtraSkillsCaption(int count, bool completed, bool requestFits);

// Added to the caption, and said by the command line, when reading the search's inputs from
// the store failed (CMatchEngine::InputsIncomplete).
std::string IncompleteSearchNotice();

// Sorts the results ascending by the sum over the pieces of the value behind a header (the
// defence or a resistance) with the table's own quicksort; other columns sort nothing. Returns
// true when the order was recomputed.
bool SortResults(const GameCatalogue& catalogue, std::vector<MatchResult>& results, int column);

// Slots of the build: its five pieces, the charm and the weapon.
int TotalSlots(const GameCatalogue& catalogue, const MatchResult& result, const StoneSpec& stone,
               int weaponSlotNum);

struct PlanRow {
  std::string Text;  // "   name*count" per entry, "(身)" for body entries; "空" for no entry
  int FreeSlots = 0;
};

// The decoration-plan list rows for `plans` of a build with `totalSlots` slots.
std::vector<PlanRow> MakePlanRows(const GameCatalogue& catalogue,
                                  const std::vector<DecoPlanEntries>& plans, int totalSlots);

// The decoration plans shown when a result is selected: `chosenSkills` is reordered by
// shortfall (and keeps that order), then the build is planned in that order. When that finds
// no plan although the build needs decorations, it is planned again in the search's own order
// `searchSkills`, for which the search found one.
std::vector<DecoPlanEntries> PlansForSelection(const GameCatalogue& catalogue, CMatchEngine& engine,
                                               const MatchResult& result, const StoneSpec& stone,
                                               int weaponSlotNum,
                                               std::vector<std::string>& chosenSkills,
                                               const std::vector<std::string>& searchSkills);

}  // namespace vexa
