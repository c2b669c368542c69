/*
 * Runs one build search at a time on a worker thread and keeps its inputs and figures for the
 * owner to read afterwards. Start prepares everything on the calling thread, then SearchWorker
 * picks the combination or the Defence search, runs it over what Searches returns, and hands the
 * list to the listener. The two threads share inputs_, charmInputs_, mode_ and the result fields
 * without a lock, so order protects them: Start joins the old worker before writing, and readers
 * wait for the join. Just stop_ and working_ are atomic and may be touched while the worker runs.
 */
#include "engine/match_engine.h"

#include <algorithm>
#include <climits>

#include "engine/build_judge.h"
#include "engine/skill_point_tables.h"
#include "engine/strongest_builds.h"
#include "store/match_database.h"

namespace vexa {

CMatchEngine::CMatchEngine(CMatchDatabase& db)
    : db_(db), tables_(std::make_unique<SkillPointTables>()) {
  LoadSkillPointTables(db_.Catalogue(), *tables_);
}

CMatchEngine::~CMatchEngine() {
  // The flag goes up before the join, else the destructor would sit through the whole search;
  // without the join, destroying a joinable std::thread ends the process.
  Stop();
  WaitForWorker();
}

int CMatchEngine::Start(const MatchCondition& condition, MatchListener* page, EmptyResult empty,
                        SearchMode mode) {
  // Joins without raising stop_, so a search still running is waited out in full. Assigning to
  // thread_ below while it is joinable would terminate the process.
  WaitForWorker();
  MatchCondition asked = condition;
  if (asked.AllCharms) asked.UseStone = 0;  // the charms come from the storage below
  inputs_ = PrepareSearch(db_, *tables_, asked);
  charmInputs_.clear();
  // Stays empty when no charm is stored, and Searches then falls back to inputs_.
  if (asked.AllCharms) charmInputs_ = PrepareCharmSearches(db_, *tables_, asked, inputs_);
  mode_ = mode;
  // Cleared after the join and before the new thread exists, so an earlier Stop neither gets lost
  // on the old worker nor ends the new one.
  stop_.store(false);
  examinedCount_ = 0;
  stats_ = SearchStats{};
  ranked_ = RankedCount{};
  stoppedResults_.clear();
  // Set before the thread starts: set afterwards, it could overwrite the false of a worker that
  // had already finished.
  working_.store(true);
  thread_ = std::thread(&CMatchEngine::SearchWorker, this, page, empty);
  return 0;
}

void CMatchEngine::Stop() { stop_.store(true); }

void CMatchEngine::WaitForWorker() {
  if (thread_.joinable()) thread_.join();
}

void CMatchEngine::SearchWorker(MatchListener* page, EmptyResult empty) {
  // Clears working_ on every way out, after OnMatchFinished has returned, so Working() is still
  // true inside that callback.
  struct Done {
    std::atomic<bool>& working;
    ~Done() { working.store(false); }
  } done{working_};
  std::optional<std::vector<MatchResult>> results =
      mode_.Ranking == SearchRanking::Defence ? RunDefenceSearch(page) : RunCombinationSearch(page);
  if (!results) return;  // stopped: nothing is posted

  std::optional<NoBuildExplanation> explanation;
  if (results->empty() && empty == EmptyResult::Explain) {
    // With every charm tried, the reasons are told for the first of them.
    explanation = ExplainNoBuilds(db_.Catalogue(), *tables_, *Searches().front(), stop_);
    // A stop during the explanation drops the finished search too, and the listener hears nothing.
    if (stop_.load()) return;
  }
  if (page) page->OnMatchFinished(std::move(*results), std::move(explanation));
}

// Never empty, so front() is valid. The pointers lead into members and hold until the next Start.
std::vector<const SearchInputs*> CMatchEngine::Searches() const {
  if (charmInputs_.empty()) return {&inputs_};
  std::vector<const SearchInputs*> searches;
  for (const SearchInputs& inputs : charmInputs_) searches.push_back(&inputs);
  return searches;
}

void CMatchEngine::WearItsCharm(const SearchInputs& inputs, MatchResult& result) const {
  if (charmInputs_.empty()) return;  // every build wears the search's charm
  result.Charm = inputs.Lists.Stone;
  result.CharmName = inputs.Player.CharmName;
}

std::optional<std::vector<MatchResult>> CMatchEngine::RunCombinationSearch(MatchListener* page) {
  // Each search in turn (one, or one a charm), its builds in its own order, until the list is
  // full.
  std::vector<MatchResult> results;
  int examined = 0;
  for (const SearchInputs* inputs : Searches()) {
    if (static_cast<int>(results.size()) >= kMaxResults) break;
    // `examined` is captured by value as this search's base: after 1200 in the first search, a
    // report of 300 from the second shows as 1500.
    SearchOutcome outcome = RunSearch(*tables_, *inputs, stop_, [page, examined](int more) {
      if (page) page->OnMatchProgress(examined + more);
    });
    examined += outcome.Examined;
    examinedCount_ = examined;
    // Overwritten each round, so stats_ describes the last search run, while examinedCount_ is the
    // sum. Both are set before the stop check and so also cover a stopped search.
    stats_ = outcome.Stats;
    // Builds already gathered from earlier charms are discarded as well, unlike in
    // RunDefenceSearch.
    if (!outcome.Completed) return std::nullopt;
    for (MatchResult& result : outcome.Results) {
      if (static_cast<int>(results.size()) == kMaxResults) break;
      WearItsCharm(*inputs, result);
      results.push_back(std::move(result));
    }
  }
  return results;
}

CMatchEngine::DefenceRun CMatchEngine::RankByDefence(const SearchInputs& inputs,
                                                     MatchListener* page, long long judgedBefore) {
  auto clamped = [](long long count) {
    return static_cast<int>(std::min<long long>(count, INT_MAX));
  };
  StrongestOutcome outcome = RunStrongestSearch(
      db_.Catalogue(), *tables_, inputs, mode_.Limit, stop_,
      [page, clamped, judgedBefore](long long judged) {
        if (page) page->OnMatchProgress(clamped(judgedBefore + judged));
      },
      mode_.Key);
  DefenceRun run;
  run.Judged = outcome.Judged;
  run.Count = {outcome.Accepted, outcome.CountExact, false};
  // The ranking cut branches that could not place, so its own count depends on the limit and
  // the key; the caption's count comes from a walk that depends on the request alone.
  if (outcome.Completed && !outcome.CountExact) {
    const long long judged = judgedBefore + run.Judged;
    const StrongestCount count = CountStrongestBuilds(
        db_.Catalogue(), *tables_, inputs, kCountJudgeBudget,
        mode_.Limit == kMaxResults && mode_.Key == RankKey::Defence ? &outcome : nullptr, stop_,
        [page, clamped, judged](long long counted) {
          if (page) page->OnMatchProgress(clamped(judged + counted));
        });
    run.Judged += count.Judged;
    // A stop during the count marks the whole run as incomplete, although the ranking had
    // finished; its builds are still passed on below.
    outcome.Completed = count.Completed;
    run.Count = {count.Builds, count.Exact, false};
  }
  run.Completed = outcome.Completed;
  run.Builds = std::move(outcome.Builds);
  return run;
}

std::optional<std::vector<MatchResult>> CMatchEngine::RunDefenceSearch(MatchListener* page) {
  std::vector<RankedBuild> builds;
  // Starts exact at 0, the neutral value for the sums below: 120 exact plus 300 inexact gives 420
  // with CountExact false, read as at least 420.
  RankedCount count{0, true, false};
  long long judged = 0;
  bool completed = true;
  const std::vector<const SearchInputs*> searches = Searches();
  for (const SearchInputs* inputs : searches) {
    DefenceRun run = RankByDefence(*inputs, page, judged);
    judged += run.Judged;
    count.Accepted += run.Count.Accepted;
    count.CountExact = count.CountExact && run.Count.CountExact;
    for (RankedBuild& build : run.Builds) {
      WearItsCharm(*inputs, build.Result);
      builds.push_back(std::move(build));
    }
    completed = run.Completed;
    // Leaves after this run's builds were added, so a stopped search keeps what it had found.
    if (!completed) break;
  }
  // Every charm's strongest builds ranked together: a tie keeps the storage's order. One
  // search's come ranked.
  if (searches.size() > 1) {
    std::stable_sort(builds.begin(), builds.end(), RanksAbove);
    // Each search may bring up to Limit builds: three charms at a limit of 100 give up to 300, cut
    // back to 100 here.
    if (static_cast<int>(builds.size()) > mode_.Limit) builds.resize(mode_.Limit);
  }
  ranked_ = count;
  examinedCount_ = static_cast<int>(std::min<long long>(judged, INT_MAX));
  std::vector<MatchResult> results;
  results.reserve(builds.size());
  for (RankedBuild& build : builds) results.push_back(std::move(build.Result));
  if (!completed) {
    // The partial count is thrown away; the builds wait in stoppedResults_ for TakeStoppedResults,
    // and the empty return keeps the worker from posting.
    ranked_ = {0, false, true};
    stoppedResults_ = std::move(results);
    return std::nullopt;
  }
  return results;
}

// Skills come from the names passed in, but decorations from inputs_, so a search must have been
// prepared first.
BuildEvaluator CMatchEngine::MakeEvaluator(const StoneSpec& stone, int weaponSlotNum,
                                           const std::vector<std::string>& skillNames) {
  return BuildEvaluator(*tables_, ResolveSkills(db_.Catalogue(), skillNames),
                        inputs_.Lists.RelevantDecos, stone, weaponSlotNum);
}

// Takes the weapon slots from the result itself, where EvaluateBuild and PlanDecorations use the
// caller's number.
PlanMeasure CMatchEngine::MeasureResult(const MatchResult& result, const StoneSpec& stone) {
  BuildJudge judge(*tables_, inputs_.Skills, inputs_.Lists.RelevantDecos, stone, result.WeaponSlots,
                   false, &inputs_.Filter);
  const std::array<int, kPartCount> ids = EquipIdsOf(result);
  return MeasurePlans(*tables_, ids, stone, result.WeaponSlots,
                      judge.Plans(ids, result.WeaponSlots));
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
