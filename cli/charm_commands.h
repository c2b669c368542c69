// `vexa-match charms list | add | update ID | use ID | remove ID | export FILE | import FILE`:
// the charm storage, with the same store operations and messages as the page.
#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>

namespace vexa {
class CMatchDatabase;
}

namespace vexa::cli {

class CharmCommands {
 public:
  CharmCommands(CLI::App& app, std::string& dataDir);
  bool Chosen() const { return charms_->parsed(); }
  int Run(CMatchDatabase& db) const;

 private:
  // What add and update may be told; unset fields keep their value on update.
  struct Fields {
    std::optional<std::string> Name, Grade, Skill1, Skill2;
    std::optional<int> Slots, Points1, Points2;
  };
  void AddFieldOptions(CLI::App* command);
  int RunList(CMatchDatabase& db) const;
  int RunAddOrUpdate(CMatchDatabase& db, bool update) const;
  int RunTransfer(CMatchDatabase& db) const;

  CLI::App* charms_ = nullptr;
  CLI::App* list_ = nullptr;
  CLI::App* add_ = nullptr;
  CLI::App* update_ = nullptr;
  CLI::App* use_ = nullptr;
  CLI::App* remove_ = nullptr;
  CLI::App* export_ = nullptr;
  CLI::App* import_ = nullptr;
  std::string file_;
  bool dryRun_ = false;
  Fields fields_;
  int id_ = 0;
  bool json_ = false;
};

}  // namespace vexa::cli
