// `vexa-match favourites list | show ID | remove ID | code ID | import-code CODE |
// compare ID ID`: the saved builds, as the favourites page lists, explains and compares them,
// and their share codes.
#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

#include "views/saved_builds.h"

namespace vexa {
class CMatchDatabase;
}

namespace vexa::cli {

class FavouriteCommands {
 public:
  FavouriteCommands(CLI::App& app, std::string& dataDir);
  bool Chosen() const { return favourites_->parsed(); }
  int Run(CMatchDatabase& db) const;

 private:
  CLI::App* favourites_ = nullptr;
  CLI::App* list_ = nullptr;
  CLI::App* show_ = nullptr;
  CLI::App* remove_ = nullptr;
  CLI::App* code_ = nullptr;
  CLI::App* importCode_ = nullptr;
  CLI::App* compare_ = nullptr;
  int RunImportCode(CMatchDatabase& db) const;
  int RunCompare(const CMatchDatabase& db, const std::vector<SavedBuild>& builds) const;

  std::string shareCode_;
  int id_ = 0;
  std::vector<int> compared_;
  bool json_ = false;
};

}  // namespace vexa::cli
