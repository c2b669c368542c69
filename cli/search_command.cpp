/*
 * Runs a build search from the command line and prints what it finds as a text table or as JSON.
 * RunSearch gets a request from a saved search or from the options, starts the engine, whose
 * worker reports to a CliListener, and waits on the main thread until the worker finishes or the
 * user interrupts. The printing functions then ask the engine again for charms, plans and
 * measures, so the engine must outlive the search itself and its worker must have ended.
 * MakeRequest and RankNames also serve the commands that save searches.
 */
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>

#include "cli/cli_support.h"
#include "cli/commands.h"
#include "cli/interrupt.h"
#include "cli/preset_commands.h"
#include "cli/terminal_text.h"
#include "engine/match_engine.h"
#include "store/atoi.h"
#include "store/encoding.h"
#include "store/match_database.h"
#include "store/report.h"
#include "views/build_details.h"
#include "views/explanation_text.h"
#include "views/results.h"
#include "views/skill_check.h"

namespace vexa::cli {
namespace {

// Collects the worker's messages for the main thread.
class CliListener : public MatchListener {
 public:
  explicit CliListener(bool showProgress) : showProgress_(showProgress) {}

  // Uses only showProgress_, which never changes after construction, so no lock is needed. The
  // carriage return makes each count overwrite the one before it.
  void OnMatchProgress(int examinedCount) override {
    if (showProgress_) {
      std::fprintf(stderr, "\r%s %d", U8(u8"已检查").c_str(), examinedCount);
      std::fflush(stderr);
    }
  }

  void OnMatchFinished(std::vector<MatchResult> results,
                       std::optional<NoBuildExplanation> explanation) override {
    // The results are stored and finished_ is set under one lock, so a waiter that sees finished_
    // also sees the complete results.
    std::lock_guard<std::mutex> lock(mutex_);
    results_ = std::move(results);
    explanation_ = std::move(explanation);
    finished_ = true;
    done_.notify_all();
  }

  // Waits for the result; returns false when interrupted first.
  bool Wait(CMatchEngine& engine) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Testing finished_ under the lock covers a search that ends before the wait begins as well as
    // wake-ups without a cause.
    while (!finished_) {
      if (Interrupted()) {
        // The lock has to go before the worker is waited for: the worker may be about to enter
        // OnMatchFinished, which takes the same mutex, and the two threads would then wait for
        // each other.
        lock.unlock();
        engine.Stop();
        engine.WaitForWorker();
        return false;
      }
      // An interrupt does not signal done_, so the wait ends after 50 ms at the latest to let the
      // loop ask Interrupted again.
      done_.wait_for(lock, std::chrono::milliseconds(50));
    }
    lock.unlock();
    // Once the worker has ended, nothing else touches the results, which is why they can be read
    // afterwards without the lock.
    engine.WaitForWorker();
    // Goes back to the start of the line and erases the progress count, so that the output does
    // not run into it.
    if (showProgress_) std::fprintf(stderr, "\r\033[K");
    return true;
  }

  // Takes no lock, and neither does Explanation: call them only after Wait has returned.
  std::vector<MatchResult>& Results() { return results_; }
  const std::optional<NoBuildExplanation>& Explanation() const { return explanation_; }

 private:
  bool showProgress_;
  // Guards finished_, results_ and explanation_ while the worker runs.
  std::mutex mutex_;
  std::condition_variable done_;
  bool finished_ = false;
  std::vector<MatchResult> results_;
  std::optional<NoBuildExplanation> explanation_;
};

// What the desktop page shows for a selected build: its details with the first plan selected
// (none when the build needs no decoration).
BuildDetails DetailsOfFirstPlan(const GameCatalogue& catalogue, CMatchEngine& engine,
                                const MatchResult& result,
                                const std::vector<DecoPlanEntries>& plans) {
  const MatchCondition& condition = engine.Condition();
  return ComposeBuildDetails(
      catalogue, BuildOfResult(result, CharmOf(result, engine.Lists().Stone),
                               plans.empty() ? DecoPlanEntries{} : plans.front(), condition.Sex,
                               condition.Occupation));
}

// True for every rank key, not just the defence one: MakeRequest sets this ranking for any name
// but "order", and Mode().Key tells the keys apart.
bool RanksByDefence(const CMatchEngine& engine) {
  return engine.Mode().Ranking == SearchRanking::Defence;
}

// The final defence of the pieces: FinalDef summed.
long long FinalDefenceOf(const GameCatalogue& catalogue, const MatchResult& result) {
  const std::array<int, kPartCount> ids = EquipIdsOf(result);
  long long sum = 0;
  for (int part = 0; part < kPartCount; ++part) {
    // A part for which the catalogue finds no piece adds nothing to the sum.
    if (const ArmourPiece* piece = catalogue.FindPiece(part, ids[part])) sum += piece->FinalDef;
  }
  return sum;
}

// The column the text table adds for a key that none of its columns shows, or empty.
std::string KeyColumnHeader(RankKey key) {
  switch (key) {
    case RankKey::FinalDefence:
      return U8(u8"最终防御");
    case RankKey::FreeSlots:
      return U8(u8"余孔");
    case RankKey::Decorations:
      return U8(u8"装饰珠");
    // An empty header makes PrintTable leave out the value column as well, so KeyColumnValue is
    // not asked about these keys.
    default:
      return {};
  }
}

long long KeyColumnValue(const GameCatalogue& catalogue, CMatchEngine& engine,
                         const MatchResult& result, const StoneSpec& stone) {
  switch (engine.Mode().Key) {
    case RankKey::FinalDefence:
      return FinalDefenceOf(catalogue, result);
    case RankKey::FreeSlots:
      return engine.MeasureResult(result, stone).FreeSlots;
    // Stands for the decorations key. A key that is given a header above needs its own case here
    // too, or its column would show the decoration count.
    default:
      return engine.MeasureResult(result, stone).Decorations;
  }
}

void PrintTable(CMatchDatabase& db, const std::vector<MatchResult>& results,
                const SearchOptions& options, CMatchEngine& engine,
                const std::vector<std::string>& searchSkills) {
  const bool byDefence = RanksByDefence(engine);
  // A ranked search shows as many rows as its own limit allows; a search in plain order stops at
  // the fixed row count.
  const int maxRows = byDefence ? engine.Mode().Limit : kMaxResultRows;
  const GameCatalogue& catalogue = db.Catalogue();
  // The charm is the same for every row and shown once below, unless every charm was tried.
  const bool everyCharm = engine.Condition().AllCharms;
  const std::string charm =
      everyCharm ? U8(u8"全部护石") : ToUtf8(CharmText(catalogue, engine.Lists().Stone));
  // Indexed by column number and used for the header and the cells alike, which keeps them
  // aligned.
  static const int kWidths[kColumnCount] = {8, 22, 22, 22, 22, 22, 28, 10, 5, 5, 5, 5, 5};
  const auto& headers = ResultColumnHeaders();
  std::string line;
  for (int c = 0; c < kColumnCount; ++c) {
    if (c == kColCharm && !everyCharm) continue;
    line += PadRight(ToUtf8(headers[c]), kWidths[c]);
  }
  const std::string keyHeader = byDefence ? KeyColumnHeader(engine.Mode().Key) : std::string();
  if (!keyHeader.empty()) line += keyHeader;
  std::printf("%s\n", line.c_str());
  int filled = 0;
  for (const MatchResult& result : results) {
    // Leaving here also saves working out plans for builds that would not be shown.
    if (filled == maxRows) break;
    const ResultRow row = MakeResultRow(catalogue, result);
    const int weapon = result.WeaponSlots;
    line = PadRight(std::to_string(weapon), kWidths[kColWeaponSlots]);
    for (int part = 0; part < kPartCount; ++part) {
      line += PadRight(ToUtf8(row.Names[part]), kWidths[PartColumn(part)]);
    }
    const StoneSpec& stone = CharmOf(result, engine.Lists().Stone);
    if (everyCharm) line += PadRight(ToUtf8(CharmText(catalogue, stone)), kWidths[kColCharm]);
    line += PadRight(std::to_string(row.OriginDef), kWidths[kColOriginDef]);
    for (int r = 0; r < kResistanceCount; ++r) {
      // The resistance columns follow one another from kColFire on, in the order of
      // row.Resistances.
      line += PadRight(std::to_string(row.Resistances[r]), kWidths[kColFire + r]);
    }
    if (!keyHeader.empty()) {
      line += std::to_string(KeyColumnValue(catalogue, engine, result, stone));
    }
    std::printf("%s\n", line.c_str());
    std::vector<DecoPlanEntries> plans;
    // The details need the plans as well, because they describe the build with its first plan in
    // place.
    if (options.plans || options.details) {
      // A fresh copy for each build, so that whatever PlansForSelection does to `chosen` cannot
      // carry over to the next row.
      std::vector<std::string> chosen = searchSkills;
      plans = PlansForSelection(catalogue, engine, result, stone, weapon, chosen, searchSkills);
    }
    if (options.plans) {
      const auto rows =
          MakePlanRows(catalogue, plans, TotalSlots(catalogue, result, stone, weapon));
      if (rows.empty()) std::printf("    %s\n", U8(u8"（无需装饰品）").c_str());
      for (const PlanRow& plan : rows) {
        std::printf("    %s   %s %d\n", ToUtf8(plan.Text).c_str(), U8(u8"闲置孔").c_str(),
                    plan.FreeSlots);
      }
    }
    if (options.details) {
      const BuildDetails details = DetailsOfFirstPlan(db.Catalogue(), engine, result, plans);
      std::string description = ToUtf8(details.Description);
      // Turns each CRLF into a line feed and four spaces to indent the text under its row. The new
      // text is 5 characters long, so `at` moves past it: in "A\r\nB" it goes from 1 to 6, where B
      // now stands.
      for (size_t at = 0; (at = description.find("\r\n", at)) != std::string::npos;) {
        description.replace(at, 2, "\n    ");
        at += 5;
      }
      std::printf("    %s\n", description.c_str());
    }
    ++filled;
  }
  std::printf("%s%s\n", U8(u8"守护石：").c_str(), charm.c_str());
  const RankedCount& ranked = engine.Ranked();
  // Three cases: a plain search states only the rows shown, a stopped ranked search cannot state a
  // total, and a finished one gives the count and whether it is exact.
  const std::string caption =
      !byDefence ? ResultsCaption(filled)
      : ranked.Stopped
          ? StoppedStrongestCaption(filled, engine.Mode().Key)
          : StrongestCaption(ranked.Accepted, ranked.CountExact, filled, engine.Mode().Key);
  std::printf("%s\n", ToUtf8(caption).c_str());
}

// Writes one object on a single line. Every result passed in is included; the row limit of the
// table is not applied here.
void PrintJson(CMatchDatabase& db, const std::vector<MatchResult>& results,
               const SearchOptions& options, CMatchEngine& engine,
               const std::vector<std::string>& searchSkills, const std::string& explanation) {
  nlohmann::json out;
  out["examined"] = engine.ExaminedCount();
  out["results"] = nlohmann::json::array();
  for (const MatchResult& result : results) {
    nlohmann::json item;
    item["equip"] = nlohmann::json::array();
    for (const std::string& id : result.EquipIDs) item["equip"].push_back(AtoI(id));
    // Given only with automatic slots, where the number can differ between builds; otherwise it is
    // the one the request named.
    if (engine.Condition().AutoWeaponSlots) item["weaponSlots"] = result.WeaponSlots;
    const StoneSpec& stone = CharmOf(result, engine.Lists().Stone);
    if (engine.Condition().AllCharms) item["charm"] = ToUtf8(CharmText(db.Catalogue(), stone));
    if (RanksByDefence(engine)) {
      const ResultRow row = MakeResultRow(db.Catalogue(), result);
      // The five resistances added up, negative ones included: 3, -1, 0, 2 and 1 give 5.
      long long resistance = 0;
      for (int r : row.Resistances) resistance += r;
      item["defence"] = row.OriginDef;
      item["resistance"] = resistance;
      item["finalDefence"] = FinalDefenceOf(db.Catalogue(), result);
      const PlanMeasure measure = engine.MeasureResult(result, stone);
      item["freeSlots"] = measure.FreeSlots;
      item["decorations"] = measure.Decorations;
      static const char* const kResistanceNames[kResistanceCount] = {"fire", "water", "ice",
                                                                     "thunder", "dragon"};
      for (int r = 0; r < kResistanceCount; ++r) item[kResistanceNames[r]] = row.Resistances[r];
    }
    std::vector<DecoPlanEntries> plans;
    if (options.plans || options.details) {
      std::vector<std::string> chosen = searchSkills;
      plans = PlansForSelection(db.Catalogue(), engine, result, stone, result.WeaponSlots, chosen,
                                searchSkills);
    }
    if (options.plans) {
      // The array is created before the loop, so a build without plans has an empty "plans" and
      // not a missing one.
      item["plans"] = nlohmann::json::array();
      for (const DecoPlanEntries& plan : plans) {
        nlohmann::json entries = nlohmann::json::array();
        // Each decoration becomes a two-element array, its key first and then its count.
        for (const DecoPlanEntry& entry : plan) entries.push_back({entry.Key, entry.Count});
        item["plans"].push_back(entries);
      }
    }
    if (options.details) {
      const BuildDetails details = DetailsOfFirstPlan(db.Catalogue(), engine, result, plans);
      nlohmann::json totals = nlohmann::json::array();
      for (const SkillTotalRow& row : details.SkillRows) {
        totals.push_back(
            {ToUtf8(row.Name1), ToUtf8(row.Value1), ToUtf8(row.Name2), ToUtf8(row.Value2)});
      }
      item["details"] = {{"totals", totals}, {"description", ToUtf8(details.Description)}};
    }
    out["results"].push_back(item);
  }
  if (RanksByDefence(engine) && engine.Ranked().Stopped) {
    out["stopped"] = true;  // the strongest builds met before the interrupt
  } else if (RanksByDefence(engine)) {
    out["count"] = engine.Ranked().Accepted;
    out["countExact"] = engine.Ranked().CountExact;
  }
  if (!explanation.empty()) out["explanation"] = explanation;
  std::printf("%s\n", out.dump().c_str());
}

}  // namespace

// "order" followed by the engine's key names. The list is built on the first call and lives until
// the program ends, so the reference stays valid.
const std::vector<std::string>& RankNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all{"order"};
    for (const std::string& key : RankKeyNames()) all.push_back(key);
    return all;
  }();
  return names;
}

std::optional<SearchRequest> MakeRequest(const GameCatalogue& catalogue,
                                         const RequestOptions& options, const std::string& rank,
                                         const std::string& command) {
  std::optional<MatchCondition> condition = MakeCondition(catalogue, options, command);
  if (!condition) return std::nullopt;
  SearchRequest request;
  request.Condition = std::move(*condition);
  // RankKeyNamed fills in request.Key when it knows the name. For "order" or an unknown name the
  // ranking keeps its default.
  if (rank != "order" && RankKeyNamed(rank, request.Key)) {
    request.Ranking = SearchRanking::Defence;
  }
  return request;
}

int RunSearch(CMatchDatabase& db, const SearchOptions& options) {
  std::optional<SearchRequest> request;
  // A preset replaces the request options entirely; none of them are merged into the saved
  // request.
  if (!options.preset.empty()) {
    request = SavedRequest(db, options.preset, "search");
  } else {
    request = MakeRequest(db.Catalogue(), options, options.rank, "search");
  }
  if (!request) return 2;
  // This check has to wait for the request, since a preset brings its own ranking. A limit of 0
  // counts as not given.
  if (options.limit != 0 && request->Ranking == SearchRanking::SearchOrder) {
    std::fprintf(stderr, "search: --limit applies to --rank defence and the other keys only\n");
    return 2;
  }
  const std::optional<MatchCondition> condition = request->Condition;

  CMatchEngine engine(db);
  // Progress is shown only when stderr is a terminal, and never with --json.
  CliListener listener(StderrIsTerminal() && !options.json);
  CatchInterrupt();
  SearchMode mode;
  mode.Ranking = request->Ranking;
  mode.Key = request->Key;
  // Without --limit the mode keeps its own default number of builds.
  if (mode.Ranking == SearchRanking::Defence && options.limit != 0) mode.Limit = options.limit;
  engine.Start(*condition, &listener,
               options.explain ? EmptyResult::Explain : EmptyResult::JustFinish, mode);
  if (!listener.Wait(engine)) {
    std::fprintf(stderr, "\n%s\n", U8(u8"搜索已停止").c_str());
    // 最高防御 keeps the strongest builds it had met, as the desktop page does.
    std::vector<MatchResult> found = engine.TakeStoppedResults();
    // Only a ranked search that was stopped has builds worth printing at this point; a search in
    // plain order ends with the message alone.
    if (engine.Ranked().Stopped && !found.empty()) {
      if (options.json) {
        // The explanation is empty because only a finished search delivers one.
        PrintJson(db, found, options, engine, condition->SkillNames, {});
      } else {
        PrintTable(db, found, options, engine, condition->SkillNames);
      }
    }
    // The shell's usual code for a program ended by Ctrl+C: 128 plus signal number 2.
    return 130;
  }
  ReleaseInterrupt();
  std::string explanation;
  if (listener.Explanation()) {
    explanation = ToUtf8(ExplanationText(*listener.Explanation(),
                                         ToLocal(U8(u8"加上 --rank defence 可以列出它们。"))));
  }
  if (options.json) {
    PrintJson(db, listener.Results(), options, engine, condition->SkillNames, explanation);
  } else {
    PrintTable(db, listener.Results(), options, engine, condition->SkillNames);
    // Drops the carriage return of each CRLF for the terminal: "A\r\nB" becomes "A\nB". The JSON
    // output above keeps the text as it is.
    for (size_t at = 0; (at = explanation.find("\r\n", at)) != std::string::npos;) {
      explanation.erase(at, 1);
    }
    if (!explanation.empty()) std::printf("%s\n", explanation.c_str());
  }
  // The results are printed first, as they are still of use; the notice on stderr and exit code 1
  // tell that some input could not be taken into account.
  if (engine.InputsIncomplete()) {
    std::fprintf(stderr, "%s\n", ToUtf8(IncompleteSearchNotice()).c_str());
    return 1;
  }
  return 0;
}

}  // namespace vexa::cli
