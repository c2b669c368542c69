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

// A database in a scratch directory of its own, with a copy of the catalogue `catalogue`.
std::unique_ptr<CMatchDatabase> OpenCopyOf(const std::string& catalogue) {
  std::string dir = (std::filesystem::temp_directory_path() / "vexa-bench-XXXXXX").string();
  if (!mkdtemp(dir.data())) std::abort();
  dir += "/";
  std::filesystem::copy_file(catalogue, dir + "test.db");
  return std::make_unique<CMatchDatabase>(dir);
}

// One database for all searches: the shipped test.db and a charm.
CMatchDatabase& ShippedDatabase() {
  static std::unique_ptr<CMatchDatabase> db = [] {
    auto opened = OpenCopyOf(std::string(VEXA_BIN_DIR) + "test.db");
    // A charm with three slots and points in 攻击 (system 1) and 会心 (system 6).
    opened->AddDefStone("bench", "王者护石", "3", "攻击", "5", "会心", "3");
    opened->SetUsedDefStone(1);
    return opened;
  }();
  return *db;
}

// The benchmark catalogue where nothing dominates (bench/generate_wide_catalogue.py), no charm.
CMatchDatabase& WideDatabase() {
  static std::unique_ptr<CMatchDatabase> db = OpenCopyOf(std::string(VEXA_WIDE_DIR) + "test.db");
  return *db;
}

constexpr int kAutoSlots = -1;  // 自动: each build with the fewest weapon slots it needs

struct Search {
  const char* label;
  std::vector<std::string> skills;
  int weaponSlots;  // or kAutoSlots
  bool charm;
  bool wide = false;  // on the catalogue where nothing dominates
};

const std::vector<Search>& Searches() {
  static const std::vector<Search> kSearches = {
      {"2 skills", {"攻击强化", "会心强化"}, 0, false},
      {"2 skills, charm, 3 weapon slots", {"攻击高级强化", "会心高级强化"}, 3, true},
      {"3 skills, 2 weapon slots", {"攻击强化", "会心强化", "体力强化"}, 2, false},
      {"3 skills incl. negative, charm", {"斩味强化", "达人强化", "耐火弱化"}, 1, true},
      {"4 skills, charm, 3 weapon slots",
       {"攻击强化", "会心强化", "体力强化", "耐力强化"},
       3,
       true},
      {"4 top-tier skills",
       {"攻击极限强化", "会心极限强化", "体力极限强化", "达人极限强化"},
       3,
       false},
      {"4 skills, charm, automatic weapon slots",
       {"攻击强化", "会心强化", "体力强化", "耐力强化"},
       kAutoSlots,
       true},
      {"5 skills, 3 weapon slots",
       {"攻击强化", "会心强化", "体力强化", "耐力强化", "斩味强化"},
       3,
       false},
      {"6 skills, charm, 3 weapon slots",
       {"攻击强化", "会心强化", "体力强化", "耐力强化", "斩味强化", "达人强化"},
       3,
       true},
      {"6 top-tier skills, 3 weapon slots",
       {"达人极限强化", "痛击极限强化", "会心极限强化", "攻击极限强化", "体力极限强化",
        "耐力极限强化"},
       3,
       false},
      {"6 mixed incl. negative, charm",
       {"攻击高级强化", "会心强化", "回复速度强化", "听觉保护强化", "风压强化", "防御弱化"},
       3,
       true},
      // The slowest found by a sweep of random six-skill requests: unrelated skills leave wide
      // frontiers at every level.
      {"6 unrelated skills, 3 weapon slots (slowest found)",
       {"防御极限强化", "耐火极限强化", "剑气极限强化", "耐雷强化", "潜伏强化", "广域强化"},
       3,
       false},
      // The slowest request for the extra skills found by a sweep of random requests: no build
      // for it, so every tier of every other system is judged on every build.
      {"6 unrelated skills, nothing found, 3 weapon slots",
       {"火属性攻击极限强化", "广域高级强化", "剑气高级强化", "爆破属性极限强化", "耐水高级强化",
        "状态攻击极限强化"},
       3,
       false},
      // Wide levels: five low-threshold skills that many pieces carry, nothing dominating.
      {"wide: 5 skills, 2 weapon slots",
       {"技能1初", "技能2初", "技能3初", "技能4初", "技能5初"},
       2,
       false,
       true},
      {"wide: 5 skills, 3 weapon slots",
       {"技能1初", "技能2初", "技能3初", "技能4初", "技能5初"},
       3,
       false,
       true},
      {"wide: 6 skills, 3 weapon slots",
       {"技能1初", "技能2初", "技能3初", "技能4初", "技能5初", "技能6初"},
       3,
       false,
       true},
      {"wide: 3 skills, 1 weapon slot", {"技能1初", "技能2初", "技能3初"}, 1, false, true},
      {"wide: 4 skills, 2 weapon slots",
       {"技能1初", "技能2初", "技能3初", "技能4初"},
       2,
       false,
       true},
  };
  return kSearches;
}

MatchCondition ConditionOf(const Search& search) {
  MatchCondition condition;
  condition.SkillNames = search.skills;
  condition.WeaponSlotNum = std::max(search.weaponSlots, 0);
  condition.AutoWeaponSlots = search.weaponSlots == kAutoSlots;
  condition.UseStone = search.charm ? 1 : 0;
  condition.ExcludeArena = 0;
  return condition;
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
  return 0;
}
const int registered = RegisterAll();

}  // namespace
}  // namespace vexa

BENCHMARK_MAIN();
