// The subcommands of vexa-match. Each returns the process exit code.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/request_options.h"
#include "transfer/search_request.h"

namespace vexa {
class CMatchDatabase;
class GameCatalogue;
}  // namespace vexa

namespace vexa::cli {

// Lists every skill: name, keyword, skill system and threshold, in UTF-8. With `find` (UTF-8,
// not empty) only the skills the pickers' finder lists for that text, in its order: the first
// is the one Enter takes.
int RunSkills(CMatchDatabase& db, const std::string& find = {});

struct SearchOptions : RequestOptions {
  bool explain = false;
  bool plans = false;
  bool details = false;
  bool json = false;
  // "order": the search's own order; any other of RankNames(): the `limit` strongest builds of
  // every piece by that key.
  std::string rank = "order";
  int limit = 0;       // 0: not given (500)
  std::string preset;  // UTF-8: the saved search to run in place of the request's options
};

// The names --rank takes: "order", then each ranking key's ("defence" first).
const std::vector<std::string>& RankNames();
// The request that `options` and a --rank name state, or nothing when refused (said on stderr,
// led by `command`).
std::optional<SearchRequest> MakeRequest(const GameCatalogue& catalogue,
                                         const RequestOptions& options, const std::string& rank,
                                         const std::string& command);

// Runs one search and prints its results. Exit code 2 when the request is refused (nothing is
// searched), 130 when interrupted.
int RunSearch(CMatchDatabase& db, const SearchOptions& options);

struct ExtraSkillsOptions : RequestOptions {
  bool json = false;
};

// Lists each skill system the request does not name with the highest tier that, added to it,
// still lets the search find a build. Exit code 2 when the request is refused, 130 when
// interrupted.
int RunExtraSkills(CMatchDatabase& db, const ExtraSkillsOptions& options);

struct CharmNeededOptions : RequestOptions {
  bool json = false;
};

// Lists, for each slot count, the weakest charms with which the request's search finds a build
// (the charm in use left out). Exit code 2 when the request is refused, 130 when interrupted.
int RunCharmNeeded(CMatchDatabase& db, const CharmNeededOptions& options);

// `backup FILE` writes user.db and config.ini to one file; `restore FILE` puts such a file back
// (refusing anything else). Exit code 1 when nothing was written or restored.
int RunBackupOrRestore(CMatchDatabase& db, const std::string& file, bool restore);

}  // namespace vexa::cli
