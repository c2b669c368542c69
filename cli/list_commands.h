// `vexa-match fixed|excluded list|add PART ID [--series]|add --keyword TEXT [--part P]
// [--rarity N]|remove PART ID|clear` and
// `vexa-match pieces [--part PART] --keyword TEXT [--rarity N]`: the fixed and excluded lists
// and the armour look-up, with the same store operations and messages as the page.
#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <vector>

#include "views/armour_lists.h"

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
  // The look-up of `pieces`, `fixed add --keyword` and `excluded add --keyword`; nothing when
  // refused (said).
  std::optional<std::vector<PieceRow>> LookUp(CMatchDatabase& db) const;
  int RunAddFound(CMatchDatabase& db, PieceList list) const;
  // Adds the pieces in one change and prints them.
  int AddMany(CMatchDatabase& db, PieceList list, const std::vector<ListedPiece>& pieces) const;

  ListCommand fixed_;
  ListCommand excluded_;
  CLI::App* pieces_ = nullptr;
  std::string part_;
  int id_ = 0;
  bool json_ = false;
  std::string lookUpPart_;
  std::string keyword_;
  int rarity_ = 0;
  bool series_ = false;
};

}  // namespace vexa::cli
