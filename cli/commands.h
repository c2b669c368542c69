// The subcommands of vexa-match. Each returns the process exit code.
#pragma once

#include <string>
#include <vector>

namespace vexa {
class CMatchDatabase;
}

namespace vexa::cli {

// Lists every skill: name, keyword, skill system and threshold, in UTF-8. With `find` (UTF-8,
// not empty) only the skills the pickers' finder lists for that text, in its order: the first
// is the one Enter takes.
int RunSkills(CMatchDatabase& db, const std::string& find = {});

struct SearchOptions {
  std::vector<std::string> skills;  // UTF-8 names or keywords, in the order given
  std::string weaponSlots = "0";    // 0..3 or "auto"
  bool noDecorations = false;
  bool explain = false;
  int rarity = 8;
  bool gunner = false;
  bool female = false;
  bool noCharm = false;
  bool allowArena = false;
  bool plans = false;
  bool details = false;
  bool json = false;
  // "order": the search's own order; "defence": the `limit` strongest builds of every piece.
  std::string rank = "order";
  int limit = 0;  // 0: not given (500)
};

// Runs one search and prints its results. Exit code 2 when the request is refused (nothing is
// searched), 130 when interrupted.
int RunSearch(CMatchDatabase& db, const SearchOptions& options);

}  // namespace vexa::cli
