// Searches on the shipped catalogue and on a catalogue where nothing dominates: time per search
// plus what the search did (examined count, frontier per level, builds evaluated, plans created,
// results) and the peak memory of the process. Run: build/bin/search_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_requests.h"
#include "engine/charm_needed.h"
#include "engine/extra_skills.h"
#include "engine/match_engine.h"
#include "engine/search_inputs.h"
#include "engine/strongest_builds.h"
#include "store/match_database.h"
#include "store/report.h"

namespace vexa {
namespace {

class Listener : public MatchListener {
 public:
  void OnMatchProgress(int) override {}
  void OnMatchFinished(std::vector<MatchResult> list, std::optional<NoBuildExplanation>) override {
    results = std::move(list);
  }
  std::vector<MatchResult> results;
};

// One database for all searches: the shipped test.db and a charm.
CMatchDatabase& ShippedDatabase() {
  static std::unique_ptr<CMatchDatabase> db = [] {
    auto opened = OpenCopyOf(std::string(VEXA_BIN_DIR) + "test.db");
    UseBenchCharm(*opened);
    return opened;
  }();
  return *db;
}

// The benchmark catalogue where nothing dominates (bench/generate_wide_catalogue.py), no charm.
CMatchDatabase& WideDatabase() {
  static std::unique_ptr<CMatchDatabase> db = OpenCopyOf(std::string(VEXA_WIDE_DIR) + "test.db");
  return *db;
}

void CountPeakMemory(benchmark::State& state) {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peakMB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void RunSearch(benchmark::State& state, const Search& search) {
  CMatchDatabase& db = search.wide ? WideDatabase() : ShippedDatabase();
  CMatchEngine engine(db);
  const MatchCondition condition = ConditionOf(search);
  Listener listener;
  for (auto _ : state) {
    engine.Start(condition, &listener);
    engine.WaitForWorker();
  }
  const SearchStats& stats = engine.Stats();
  state.counters["examined"] = engine.ExaminedCount();
  for (size_t level = 0; level < stats.Levels.size(); ++level) {
    state.counters["frontier" + std::to_string(level)] =
        static_cast<double>(stats.Levels[level].Frontier);
    state.counters["level" + std::to_string(level)] =
        static_cast<double>(stats.Levels[level].Records);
  }
  state.counters["evaluated"] = static_cast<double>(stats.BuildsEvaluated);
  state.counters["hopeless"] = static_cast<double>(stats.Evaluation.Hopeless);
  state.counters["fitted"] = static_cast<double>(stats.Evaluation.Fitted);
  state.counters["ruledOut"] = static_cast<double>(stats.Evaluation.RuledOut);
  state.counters["plans"] = static_cast<double>(stats.Evaluation.PlansCreated);
  state.counters["results"] = static_cast<double>(listener.results.size());
  CountPeakMemory(state);
}

// The strongest builds (最高防御) of the same request: every wearable piece, ranked by defence.
void RunStrongest(benchmark::State& state, const Search& search) {
  CMatchDatabase& db = search.wide ? WideDatabase() : ShippedDatabase();
  CMatchEngine engine(db);
  const SearchInputs inputs = PrepareSearch(db, engine.Tables(), ConditionOf(search));
  std::atomic<bool> stop{false};
  StrongestOutcome outcome;
  for (auto _ : state) {
    outcome = RunStrongestSearch(db.Catalogue(), engine.Tables(), inputs, kMaxResults, stop, {});
  }
  state.counters["judged"] = static_cast<double>(outcome.Judged);
  state.counters["accepted"] = static_cast<double>(outcome.Accepted);
  state.counters["exact"] = outcome.CountExact ? 1 : 0;
  state.counters["results"] = static_cast<double>(outcome.Builds.size());
  if (!outcome.Builds.empty())
    state.counters["best"] = static_cast<double>(outcome.Builds[0].Defence);
  CountPeakMemory(state);
}

// The count of the strongest builds (the 最高防御 caption, the empty-search explanation): the
// same walk without the ranking, up to its budget of judged combinations.
void RunCount(benchmark::State& state, const Search& search) {
  CMatchDatabase& db = search.wide ? WideDatabase() : ShippedDatabase();
  CMatchEngine engine(db);
  const SearchInputs inputs = PrepareSearch(db, engine.Tables(), ConditionOf(search));
  std::atomic<bool> stop{false};
  StrongestCount count;
  for (auto _ : state) {
    count = CountStrongestBuilds(db.Catalogue(), engine.Tables(), inputs, kCountJudgeBudget,
                                 nullptr, stop, {});
  }
  state.counters["judged"] = static_cast<double>(count.Judged);
  state.counters["builds"] = static_cast<double>(count.Builds);
  state.counters["exact"] = count.Exact ? 1 : 0;
  CountPeakMemory(state);
}

// The extra skills (追加技能) of the same request: one search per other skill system, on both
// cores.
void RunExtraSkills(benchmark::State& state, const Search& search) {
  CMatchDatabase& db = search.wide ? WideDatabase() : ShippedDatabase();
  CMatchEngine engine(db);
  const MatchCondition condition = ConditionOf(search);
  const SearchInputs inputs = PrepareSearch(db, engine.Tables(), condition);
  std::atomic<bool> stop{false};
  ExtraSkillsOutcome outcome;
  for (auto _ : state) {
    outcome = FindExtraSkills(db.Catalogue(), engine.Tables(), condition, inputs.Player, stop, {});
  }
  state.counters["systems"] = outcome.Systems;
  state.counters["searches"] = outcome.Trials;
  state.counters["extra"] = static_cast<double>(outcome.Skills.size());
  CountPeakMemory(state);
}

// The charms that would make the same request work (its own charm left out): the weakest of
// each slot count.
void RunCharmNeeded(benchmark::State& state, const Search& search) {
  CMatchDatabase& db = search.wide ? WideDatabase() : ShippedDatabase();
  CMatchEngine engine(db);
  MatchCondition condition = ConditionOf(search);
  condition.UseStone = 0;
  const SearchInputs inputs = PrepareSearch(db, engine.Tables(), condition);
  std::atomic<bool> stop{false};
  CharmNeededOutcome outcome;
  for (auto _ : state) outcome = FindNeededCharms(db.Catalogue(), engine.Tables(), inputs, stop);
  size_t listed = 0;
  for (const auto& charms : outcome.BySlots) listed += charms.size();
  state.counters["trials"] = static_cast<double>(outcome.Trials);
  state.counters["charms"] = static_cast<double>(listed);
  CountPeakMemory(state);
}

int RegisterAll() {
  InstallReporter([](const Message&) -> bool { std::abort(); });  // the catalogue must load cleanly
  for (const Search& search : Searches()) {
    benchmark::RegisterBenchmark(search.label,
                                 [&search](benchmark::State& state) { RunSearch(state, search); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  for (const Search& search : Searches()) {
    benchmark::RegisterBenchmark(
        (std::string("strongest: ") + search.label).c_str(),
        [&search](benchmark::State& state) { RunStrongest(state, search); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1);
  }
  for (const Search& search : Searches()) {
    benchmark::RegisterBenchmark((std::string("count: ") + search.label).c_str(),
                                 [&search](benchmark::State& state) { RunCount(state, search); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1);
  }
  for (const Search& search : Searches()) {
    benchmark::RegisterBenchmark(
        (std::string("extra skills: ") + search.label).c_str(),
        [&search](benchmark::State& state) { RunExtraSkills(state, search); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1);
  }
  for (const Search& search : Searches()) {
    benchmark::RegisterBenchmark(
        (std::string("charm needed: ") + search.label).c_str(),
        [&search](benchmark::State& state) { RunCharmNeeded(state, search); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1);
  }
  return 0;
}
const int registered = RegisterAll();

}  // namespace
}  // namespace vexa

BENCHMARK_MAIN();
