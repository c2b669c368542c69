/*
 * Carries one search at a time from the request to a chosen build. A start checks the request and
 * hands it to the engine's worker; the builds come back either through the finish call or, after a
 * stop, from the engine itself. Sorting, captions, charms and plans then work on that one result
 * list by index, so an index is good only until the list is sorted, cleared or replaced.
 */
#include "views/search_session.h"

#include <algorithm>
#include <utility>

#include "store/match_database.h"
#include "views/results.h"
#include "views/skill_check.h"

namespace vexa {

SearchSession::SearchSession(CMatchDatabase& db) : db_(db), engine_(db) {}

Status SearchSession::Start(const MatchCondition& condition, SearchRanking ranking,
                            MatchListener* listener, RankKey key) {
  // Cleared before the check, so a refused request also leaves no builds, no sort order and no
  // chosen skills behind.
  Clear();
  chosenSkills_.clear();
  condition_ = condition;
  Status checked = CheckRequestedSkills(db_.Catalogue(), condition_.SkillNames);
  if (!checked.IsOk()) return checked;
  chosenSkills_ = condition_.SkillNames;
  searchSkills_ = condition_.SkillNames;
  SearchMode mode;
  mode.Ranking = ranking;
  mode.Limit = kMaxResultRows;
  mode.Key = key;
  // The worker of an earlier search has ended (none is started while one runs).
  engine_.WaitForWorker();
  searching_ = true;
  (void)engine_.Start(condition_, listener, EmptyResult::Explain, mode);
  // Read on this thread by the start; the worker only reads them.
  charm_ = engine_.Inputs().Player.Charm;
  charmName_ = engine_.Inputs().Player.CharmName;
  return Status::Ok();
}

bool SearchSession::Stop() {
  const bool wasSearching = searching_;
  engine_.Stop();
  // The wait comes before the results are taken, so the worker is no longer adding to them.
  engine_.WaitForWorker();
  searching_ = false;
  std::vector<MatchResult> found = engine_.TakeStoppedResults();
  // The builds are taken from the engine in any case but kept only if this call ended a search; a
  // stop after a finished search leaves its rows alone.
  if (wasSearching && engine_.Ranked().Stopped && !found.empty()) results_ = std::move(found);
  return wasSearching;
}

void SearchSession::Finish(std::vector<MatchResult> results) {
  engine_.WaitForWorker();
  searching_ = false;
  results_ = std::move(results);
}

void SearchSession::Clear() {
  results_.clear();
  sortColumn_ = -1;
  sortDescending_ = false;
}

bool SearchSession::Sort(int column) {
  // A second sort on the same column turns the order round: the best defence first.
  const bool descending = column == sortColumn_ && !sortDescending_;
  // The rows are put in the table's own order each time and then reversed if needed, so three
  // sorts on one column give forward, reversed, forward. A column that sorts nothing returns
  // before the remembered column and direction change.
  if (!SortResults(db_.Catalogue(), results_, column)) return false;
  if (descending) std::reverse(results_.begin(), results_.end());
  sortColumn_ = column;
  sortDescending_ = descending;
  return true;
}

std::string SearchSession::Caption(int rows) const {
  const RankedCount& ranked = engine_.Ranked();
  std::string caption = engine_.Mode().Ranking != SearchRanking::Defence ? ResultsCaption(rows)
                        : ranked.Stopped ? StoppedStrongestCaption(rows, engine_.Mode().Key)
                                         : StrongestCaption(ranked.Accepted, ranked.CountExact,
                                                            rows, engine_.Mode().Key);
  if (engine_.InputsIncomplete()) caption += IncompleteSearchNotice();
  return caption;
}

const StoneSpec& SearchSession::CharmAt(size_t index) const {
  return index < results_.size() ? CharmOf(results_[index], charm_) : charm_;
}

const std::string& SearchSession::CharmNameAt(size_t index) const {
  // The name follows the result only when that result carries a charm of its own.
  return index < results_.size() && results_[index].Charm ? results_[index].CharmName : charmName_;
}

std::vector<DecoPlanEntries> SearchSession::PlansOf(size_t index) {
  const MatchResult& result = results_.at(index);
  return PlansForSelection(db_.Catalogue(), engine_, result, CharmAt(index), result.WeaponSlots,
                           chosenSkills_, searchSkills_);
}

Build SearchSession::BuildOf(size_t index, DecoPlanEntries plan) const {
  // An index past the results throws here, while the charm lookup alone would fall back to the
  // search's charm.
  return BuildOfResult(results_.at(index), CharmAt(index), std::move(plan), condition_.Sex,
                       condition_.Occupation);
}

}  // namespace vexa
