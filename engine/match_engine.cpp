#include "engine/match_engine.h"

#include <algorithm>
#include <climits>

#include "engine/skill_point_tables.h"
#include "engine/strongest_builds.h"
#include "store/match_database.h"

namespace vexa {

CMatchEngine::CMatchEngine(CMatchDatabase& db)
    : db_(db), tables_(std::make_unique<SkillPointTables>()) {
  LoadSkillPointTables(db_.Catalogue(), *tables_);
}

CMatchEngine::~CMatchEngine() {
  Stop();
  WaitForWorker();
}

int CMatchEngine::Start(const MatchCondition& condition, MatchListener* page, EmptyResult empty,
                        SearchMode mode) {
  WaitForWorker();
  inputs_ = PrepareSearch(db_, *tables_, condition);
  mode_ = mode;
  stop_.store(false);
  examinedCount_ = 0;
  stats_ = SearchStats{};
  ranked_ = RankedCount{};
  stoppedResults_.clear();
  working_.store(true);
  thread_ = std::thread(&CMatchEngine::SearchWorker, this, page, empty);
  return 0;
}

void CMatchEngine::Stop() { stop_.store(true); }

void CMatchEngine::WaitForWorker() {
  if (thread_.joinable()) thread_.join();
}

void CMatchEngine::SearchWorker(MatchListener* page, EmptyResult empty) {
  struct Done {
    std::atomic<bool>& working;
    ~Done() { working.store(false); }
  } done{working_};
  std::optional<std::vector<MatchResult>> results =
      mode_.Ranking == SearchRanking::Defence ? RunDefenceSearch(page) : RunCombinationSearch(page);
  if (!results) return;  // stopped: nothing is posted

  std::optional<NoBuildExplanation> explanation;
  if (results->empty() && empty == EmptyResult::Explain) {
    explanation = ExplainNoBuilds(db_.Catalogue(), *tables_, inputs_, stop_);
    if (stop_.load()) return;
  }
  if (page) page->OnMatchFinished(std::move(*results), std::move(explanation));
}

std::optional<std::vector<MatchResult>> CMatchEngine::RunCombinationSearch(MatchListener* page) {
  SearchOutcome outcome = RunSearch(*tables_, inputs_, stop_, [page](int examined) {
    if (page) page->OnMatchProgress(examined);
  });
  examinedCount_ = outcome.Examined;
  stats_ = outcome.Stats;
  if (!outcome.Completed) return std::nullopt;
  return std::move(outcome.Results);
}

std::optional<std::vector<MatchResult>> CMatchEngine::RunDefenceSearch(MatchListener* page) {
  auto clamped = [](long long count) {
    return static_cast<int>(std::min<long long>(count, INT_MAX));
  };
  StrongestOutcome outcome = RunStrongestSearch(db_.Catalogue(), *tables_, inputs_, mode_.Limit,
                                                stop_, [page, clamped](long long judged) {
                                                  if (page) page->OnMatchProgress(clamped(judged));
                                                });
  long long judged = outcome.Judged;
  ranked_ = {outcome.Accepted, outcome.CountExact, false};
  // The ranking cut branches that could not place, so its own count depends on the limit; the
  // caption's count comes from a walk that depends on the request alone.
  if (outcome.Completed && !outcome.CountExact) {
    const StrongestCount count =
        CountStrongestBuilds(db_.Catalogue(), *tables_, inputs_, kCountJudgeBudget,
                             mode_.Limit == kMaxResults ? &outcome : nullptr, stop_,
                             [page, clamped, judged](long long counted) {
                               if (page) page->OnMatchProgress(clamped(judged + counted));
                             });
    judged += count.Judged;
    outcome.Completed = count.Completed;
    ranked_ = {count.Builds, count.Exact, false};
  }
  examinedCount_ = clamped(judged);
  std::vector<MatchResult> results;
  results.reserve(outcome.Builds.size());
  for (RankedBuild& build : outcome.Builds) results.push_back(std::move(build.Result));
  if (!outcome.Completed) {
    ranked_ = {0, false, true};
    stoppedResults_ = std::move(results);
    return std::nullopt;
  }
  return results;
}

BuildEvaluator CMatchEngine::MakeEvaluator(const StoneSpec& stone, int weaponSlotNum,
                                           const std::vector<std::string>& skillNames) {
  return BuildEvaluator(*tables_, ResolveSkills(db_.Catalogue(), skillNames),
                        inputs_.Lists.RelevantDecos, stone, weaponSlotNum);
}

bool CMatchEngine::EvaluateBuild(const MatchResult& result, const StoneSpec& stone,
                                 int weaponSlotNum, const std::vector<std::string>& skillNames) {
  return MakeEvaluator(stone, weaponSlotNum, skillNames).Evaluate(EquipIdsOf(result));
}

std::vector<DecoPlanEntries> CMatchEngine::PlanDecorations(
    const MatchResult& result, const StoneSpec& stone, int weaponSlotNum,
    const std::vector<std::string>& skillNames) {
  return MakeEvaluator(stone, weaponSlotNum, skillNames).PlanDecorations(EquipIdsOf(result));
}

}  // namespace vexa
