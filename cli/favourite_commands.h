// `vexa-match favourites list | show ID | remove ID | code ID | import-code CODE`: the saved
// builds, as the favourites page lists and explains them, and their share codes.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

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
  int RunImportCode(CMatchDatabase& db) const;

  std::string shareCode_;
  int id_ = 0;
  bool json_ = false;
};

}  // namespace vexa::cli
