// The web planner's searches: the matching page's session (views/search_session.h) driven by
// requests from the page's script, answering in JSON (UTF-8). The request is the search's
// command-line arguments, so a page, a search link and vexa-match state it the same way.
//
// A search runs on the engine's worker while this thread goes back to the page's worker script,
// which asks how it goes (Poll) until it ends. This thread must not wait for the search: threads
// that the search starts are made by this thread's event loop.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "views/search_session.h"

namespace vexa {
class CMatchDatabase;
}

namespace vexa::web {

class WebSearch {
 public:
  explicit WebSearch(CMatchDatabase& db);

  // Starts the search of `args` (as after "vexa-match search", --rank included): answers
  // {running: true} or {error}.
  nlohmann::json Start(const std::vector<std::string>& args);
  // {running: true, examined} while it runs; then {rows, headers, caption, examined, charm,
  // stopped, explanation?}.
  nlohmann::json Poll();
  // Asks the running search to stop; a later Poll ends it.
  void Stop();
  // Sorts the rows by a column of the table; answers as Run.
  nlohmann::json Sort(int column);
  // Result `index` with its plan `plan` (index into its plans): {plans, details, copyText}.
  nlohmann::json Build(int index, int plan);
  // Saves result `index` with plan `plan` under `name` and `remark` (UTF-8): {saved} or {error}.
  nlohmann::json Save(int index, int plan, const std::string& name, const std::string& remark);
  // The share service's form for result `index` with plan `plan`: {form} or {error}.
  nlohmann::json ShareForm(int index, int plan, const std::string& author,
                           const std::string& remark);
  // The share code of result `index` with plan `plan`: {code} or {error}.
  nlohmann::json ShareCode(int index, int plan);

 private:
  nlohmann::json Rows();
  bool HasResult(int index) const;
  // Result `index` worn with its plan `plan` of `plans` (none when it needs none); nothing for a
  // plan it lacks.
  std::optional<vexa::Build> BuildWith(int index, const std::vector<DecoPlanEntries>& plans,
                                       int plan) const;
  // The same, its plans made first; nothing for a result or a plan there is not.
  std::optional<vexa::Build> BuildAt(int index, int plan);

  CMatchDatabase& db_;
  SearchSession session_;
  std::unique_ptr<MatchListener> listener_;  // of the running search
  bool stopAsked_ = false;                   // the player asked the running search to stop
  bool stopped_ = false;
  std::string explanation_;
};

}  // namespace vexa::web
