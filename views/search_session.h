// SearchSession: the searches of the matching page without its widgets, so that any front end
// can drive them: the request and the charm it was searched with, running and stopping, the
// builds found and their order, the plans and the build value of a selected result.
//
// Used on the thread that owns the database; the engine's worker reports to the listener given
// to Start, and the front end hands its messages back here (Finish).
#pragma once

#include <string>
#include <vector>

#include "engine/match_condition.h"
#include "engine/match_engine.h"
#include "store/build.h"
#include "store/shared_types.h"
#include "store/status.h"

namespace vexa {

class CMatchDatabase;

class SearchSession {
 public:
  explicit SearchSession(CMatchDatabase& db);

  // Drops the builds of the last search, checks `condition` and starts its search, which
  // explains an empty result. Invalid, with the message to show, for a request that is not
  // searched (skills in conflict, fewer than two skills). A search must not be running.
  // `key` orders 最高防御's builds.
  Status Start(const MatchCondition& condition, SearchRanking ranking, MatchListener* listener,
               RankKey key = RankKey::Defence);
  // Stops a running search and waits for its worker. A stopped 最高防御 search keeps the
  // strongest builds it had met. True when a search was running.
  bool Stop();
  // The worker finished: its builds, in the order it gave them.
  void Finish(std::vector<MatchResult> results);
  bool Searching() const { return searching_; }
  // The player asked the running search to stop (its progress no longer counts).
  bool StopAsked() const { return engine_.IsStopped(); }

  // Drops the builds and their order.
  void Clear();
  const std::vector<MatchResult>& Results() const { return results_; }

  // Sorts by the value behind a header (the defence or a resistance) with the table's own order;
  // a second sort on the same column turns the order round. False for a column that sorts
  // nothing.
  bool Sort(int column);
  int SortColumn() const { return sortColumn_; }
  bool SortDescending() const { return sortDescending_; }

  // The results caption (GBK) for `rows` rows shown: the count, or what 最高防御 counted.
  std::string Caption(int rows) const;

  // The request as the player stated it, and the charm the search used (read once, with the
  // search's other inputs).
  const MatchCondition& Condition() const { return condition_; }
  const StoneSpec& Charm() const { return charm_; }
  const std::string& CharmName() const { return charmName_; }
  // The charm result `index` wears and its name: the search's, or with 全部护石 its own (the
  // search's for an index past the results).
  const StoneSpec& CharmAt(size_t index) const;
  const std::string& CharmNameAt(size_t index) const;

  // The decoration plans of result `index`, in the order the plan list shows them.
  std::vector<DecoPlanEntries> PlansOf(size_t index);
  // Result `index` as a build with `plan`, worn as the request says.
  Build BuildOf(size_t index, DecoPlanEntries plan) const;

  CMatchEngine& Engine() { return engine_; }

 private:
  CMatchDatabase& db_;
  CMatchEngine engine_;
  bool searching_ = false;
  MatchCondition condition_;
  // The requested skills: `chosenSkills_` is reordered by the plans of a selected result (and
  // keeps that order); `searchSkills_` stays in the order the search used them.
  std::vector<std::string> chosenSkills_;
  std::vector<std::string> searchSkills_;
  StoneSpec charm_;
  std::string charmName_;
  std::vector<MatchResult> results_;
  int sortColumn_ = -1;
  bool sortDescending_ = false;
};

}  // namespace vexa
