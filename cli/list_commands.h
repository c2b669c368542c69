// `vexa-match fixed|excluded list|add PART ID|remove PART ID|clear` and
// `vexa-match pieces [--part PART] --keyword TEXT [--rarity N]`: the fixed and excluded lists
// and the armour look-up, with the same store operations and messages as the page.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

namespace vexa {
class CMatchDatabase;
}

namespace vexa::cli {

class ListCommands {
 public:
  ListCommands(CLI::App& app, std::string& dataDir);
  bool Chosen() const;
  int Run(CMatchDatabase& db) const;

 private:
  struct ListCommand {
    CLI::App* Command = nullptr;
    CLI::App* List = nullptr;
    CLI::App* Add = nullptr;
    CLI::App* Remove = nullptr;
    CLI::App* Clear = nullptr;
  };
  void AddListCommand(CLI::App& app, std::string& dataDir, ListCommand& command, bool fixed);
  int RunList(CMatchDatabase& db, const ListCommand& command, bool fixed) const;
  int RunPieces(CMatchDatabase& db) const;

  ListCommand fixed_;
  ListCommand excluded_;
  CLI::App* pieces_ = nullptr;
  std::string part_;
  int id_ = 0;
  bool json_ = false;
  std::string lookUpPart_;
  std::string keyword_;
  int rarity_ = 0;
};

}  // namespace vexa::cli
