// CMatchEngine: the search façade the matching page owns and reuses for every search.
//
// Start runs on the UI thread: it copies the condition, builds and prunes the candidate lists
// from the catalogue and the user lists, resolves the requested skills, and starts one worker
// thread. The worker needs no database: it combines the pruned candidates level by level,
// evaluates every complete build, and reports to the listener.
#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/candidates.h"
#include "engine/combination_search.h"
#include "engine/evaluation.h"
#include "engine/match_condition.h"
#include "store/shared_types.h"

namespace vexa {

class BuildJudge;
class CMatchDatabase;
struct SkillPointTables;

// A search ends after this many accepted builds.
constexpr int kMaxResults = 500;

// Receives the worker's two messages, progress and the finished list. Both are called on the
// worker thread; a desktop page re-posts them to its own thread.
class MatchListener {
 public:
  virtual ~MatchListener() = default;
  // The examined count so far.
  virtual void OnMatchProgress(int examinedCount) = 0;
  // The accepted builds in the order they were accepted; the listener owns them from here on.
  // Not called for a stopped search.
  virtual void OnMatchFinished(std::vector<MatchResult> results) = 0;
};

struct SearchStats {
  std::array<LevelStats, kPartCount> Levels{};
  long long BuildsEvaluated = 0;
  long long Accepted = 0;
  EvaluationStats Evaluation;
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
  int Start(const MatchCondition& condition, MatchListener* page);

  // UI thread. Asks the worker to stop; it frees everything, posts nothing and ends at its next
  // check. Call WaitForWorker afterwards.
  void Stop();
  bool IsStopped() const { return stop_.load(); }
  // Waits without time limit until the worker of the last search has ended.
  void WaitForWorker();

  // The values of the last search. Read them after WaitForWorker (the worker writes them).
  // Condition() is the search as run: WeaponSlotNum 3 for automatic weapon slots, 0 without
  // decorations.
  const CandidateLists& Lists() const { return lists_; }
  const MatchCondition& Condition() const { return condition_; }
  int ExaminedCount() const { return examinedCount_; }
  const SearchStats& Stats() const { return stats_; }
  // Whether a store operation failed while the last search read its inputs (the charm in use,
  // the fixed and excluded lists): its builds may then miss pieces or charms it should have.
  bool InputsIncomplete() const { return inputsIncomplete_; }
  // Read only; any thread.
  const SkillPointTables& Tables() const { return *tables_; }

  // UI thread, while no search runs: whether the build activates every requested skill, and
  // its decoration plans, with the relevant decorations of the last search.
  bool EvaluateBuild(const MatchResult& result, const StoneSpec& stone, int weaponSlotNum,
                     const std::vector<std::string>& skillNames);
  std::vector<DecoPlanEntries> PlanDecorations(const MatchResult& result, const StoneSpec& stone,
                                               int weaponSlotNum,
                                               const std::vector<std::string>& skillNames);

 private:
  void SearchWorker(MatchListener* page);
  // Evaluates the complete builds in order until kMaxResults are accepted or the search stops.
  // With automatic weapon slots: the kMaxResults builds that need the fewest, each with the
  // fewest it works with, fewest first (builds that need as many keep their order).
  std::vector<MatchResult> EvaluateBuilds(const CombinationSearch& search, MatchListener* page);
  // Puts the verdicts on builds begin..end-1 in `verdicts`; stops early when the search stops.
  void JudgeBuilds(BuildJudge& judge, const CombinationSearch& search, size_t begin, size_t end,
                   int8_t* verdicts) const;
  // An evaluator for the given skills with the relevant decorations of the last search.
  BuildEvaluator MakeEvaluator(const StoneSpec& stone, int weaponSlotNum,
                               const std::vector<std::string>& skillNames);

  CMatchDatabase& db_;
  std::unique_ptr<SkillPointTables> tables_;
  MatchCondition condition_;
  CandidateLists lists_;
  std::vector<RequestedSkill> skills_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  int examinedCount_ = 0;
  bool inputsIncomplete_ = false;
  SearchStats stats_;
};

}  // namespace vexa
