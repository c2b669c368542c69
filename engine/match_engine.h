// CMatchEngine: the search façade the matching page owns and reuses for every search.
//
// A search has two steps. Start runs the first, PrepareSearch, on the thread that owns the
// database (the UI thread): it copies the condition, builds and prunes the candidate lists from
// the catalogue and the user lists, and resolves the requested skills. It then starts one worker
// thread for the second, RunSearch, which reads no database: it combines the pruned candidates
// level by level, evaluates every complete build, and reports to the listener. When asked, the
// worker also explains an empty result before it reports.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/build_judge.h"
#include "engine/evaluation.h"
#include "engine/explanation.h"
#include "engine/match_condition.h"
#include "engine/search_inputs.h"
#include "engine/search_run.h"
#include "engine/strongest_builds.h"
#include "store/shared_types.h"

namespace vexa {

class CMatchDatabase;
struct SkillPointTables;

// Receives the worker's two messages, progress and the finished list. Both are called on the
// worker thread; a desktop page re-posts them to its own thread.
class MatchListener {
 public:
  virtual ~MatchListener() = default;
  // The examined count so far.
  virtual void OnMatchProgress(int examinedCount) = 0;
  // The accepted builds in the order they were accepted; the listener owns them from here on.
  // `explanation` says why nothing was found, for an empty list of a search started with
  // EmptyResult::Explain. Not called for a stopped search.
  virtual void OnMatchFinished(std::vector<MatchResult> results,
                               std::optional<NoBuildExplanation> explanation) = 0;
};

// What the worker does when a search finds nothing.
enum class EmptyResult { JustFinish, Explain };

// Which builds a search lists. SearchOrder is the search of the combination levels: the first
// kMaxResults accepted builds, in the order they are accepted, of the pieces that carry points
// in a requested skill. Defence lists the `Limit` strongest accepted builds of every wearable
// piece (strongest_builds.h) by `Key`, best first.
enum class SearchRanking { SearchOrder, Defence };

struct SearchMode {
  SearchRanking Ranking = SearchRanking::SearchOrder;
  int Limit = kMaxResults;         // Defence only
  RankKey Key = RankKey::Defence;  // Defence only
};

// What a Defence search met besides the builds it lists. The count does not depend on the
// limit: every accepted build, or a lower bound from a walk of fixed length (CountStrongestBuilds).
struct RankedCount {
  long long Accepted = 0;   // accepted builds counted
  bool CountExact = false;  // Accepted is every accepted build (else: at least that many)
  bool Stopped = false;     // the player stopped it: StoppedResults() holds what it had found
};

class CMatchEngine {
 public:
  // Fills the engine's skill point tables from the catalogue of `db`.
  explicit CMatchEngine(CMatchDatabase& db);
  // Stops a running search and waits for its worker.
  ~CMatchEngine();
  CMatchEngine(const CMatchEngine&) = delete;
  CMatchEngine& operator=(const CMatchEngine&) = delete;

  // UI thread. Prepares the search and starts the worker; returns 0 at once. A worker of an
  // earlier search that has ended is joined first; the page never starts a search while one runs.
  int Start(const MatchCondition& condition, MatchListener* page,
            EmptyResult empty = EmptyResult::JustFinish, SearchMode mode = {});

  // UI thread. Asks the worker to stop; it frees everything, posts nothing and ends at its next
  // check. Call WaitForWorker afterwards.
  void Stop();
  bool IsStopped() const { return stop_.load(); }
  // Waits without time limit until the worker of the last search has ended.
  void WaitForWorker();
  // Any thread: whether the worker of the last search is still running (a stopped search posts
  // nothing; this says when its worker is done, so that waiting for it takes no time).
  bool Working() const { return working_.load(); }

  // The values of the last search. Read them after WaitForWorker (the worker writes them).
  // Condition() is the search as run: WeaponSlotNum 3 for automatic weapon slots, 0 without
  // decorations.
  const SearchInputs& Inputs() const { return inputs_; }
  const CandidateLists& Lists() const { return inputs_.Lists; }
  const MatchCondition& Condition() const { return inputs_.Condition; }
  // The examined count; for a Defence search, the combinations judged.
  int ExaminedCount() const { return examinedCount_; }
  const SearchMode& Mode() const { return mode_; }
  // The accepted builds a Defence search met.
  const RankedCount& Ranked() const { return ranked_; }
  // After a Defence search was stopped (nothing was posted): the strongest builds it had met by
  // then, best first. Empty otherwise. The caller takes them.
  std::vector<MatchResult> TakeStoppedResults() { return std::move(stoppedResults_); }
  const SearchStats& Stats() const { return stats_; }
  // Whether a store operation failed while the last search read its inputs (the charm in use,
  // the fixed and excluded lists): its builds may then miss pieces or charms it should have.
  bool InputsIncomplete() const { return inputs_.Incomplete; }
  // Read only; any thread.
  const SkillPointTables& Tables() const { return *tables_; }

  // UI thread, while no search runs: whether the build activates every requested skill, and
  // its decoration plans, with the relevant decorations of the last search.
  bool EvaluateBuild(const MatchResult& result, const StoneSpec& stone, int weaponSlotNum,
                     const std::vector<std::string>& skillNames);
  std::vector<DecoPlanEntries> PlanDecorations(const MatchResult& result, const StoneSpec& stone,
                                               int weaponSlotNum,
                                               const std::vector<std::string>& skillNames);
  // UI thread, while no search runs: how result of the last search (worn with `stone`) uses its
  // slots, as 最高防御 ranks it: its plans in the search's skill order that the search's filter
  // lets pass.
  PlanMeasure MeasureResult(const MatchResult& result, const StoneSpec& stone);

 private:
  void SearchWorker(MatchListener* page, EmptyResult empty);
  // The search of the worker: the builds to list, or nothing when stopped.
  std::optional<std::vector<MatchResult>> RunCombinationSearch(MatchListener* page);
  std::optional<std::vector<MatchResult>> RunDefenceSearch(MatchListener* page);
  // The searches the worker runs: the request's, or with AllCharms one for each stored charm.
  std::vector<const SearchInputs*> Searches() const;
  // Marks a build of `inputs` with that search's charm when every charm is tried.
  void WearItsCharm(const SearchInputs& inputs, MatchResult& result) const;
  // The strongest builds of one search's inputs and their count; progress goes on from
  // `judgedBefore`.
  struct DefenceRun {
    bool Completed = false;
    std::vector<RankedBuild> Builds;
    RankedCount Count;
    long long Judged = 0;
  };
  DefenceRun RankByDefence(const SearchInputs& inputs, MatchListener* page, long long judgedBefore);
  // An evaluator for the given skills with the relevant decorations of the last search.
  BuildEvaluator MakeEvaluator(const StoneSpec& stone, int weaponSlotNum,
                               const std::vector<std::string>& skillNames);

  CMatchDatabase& db_;
  std::unique_ptr<SkillPointTables> tables_;
  SearchInputs inputs_;
  std::vector<SearchInputs> charmInputs_;  // one search a charm, for AllCharms
  SearchMode mode_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> working_{false};
  std::thread thread_;
  int examinedCount_ = 0;
  SearchStats stats_;
  RankedCount ranked_;
  std::vector<MatchResult> stoppedResults_;
};

}  // namespace vexa
