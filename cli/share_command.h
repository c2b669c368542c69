// `vexa-match share --favourite ID --author TEXT --remark TEXT [--dry-run]`: shares a saved
// build as the favourites page does, or prints the exact request body.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

namespace vexa {
class CMatchDatabase;
}

namespace vexa::cli {

// Exit code for a share the service did not publish ("-1", "-2", no answer, no connection).
constexpr int kNotShared = 3;

class ShareCommand {
 public:
  ShareCommand(CLI::App& app, std::string& dataDir);
  bool Chosen() const { return command_->parsed(); }
  int Run(CMatchDatabase& db) const;

 private:
  CLI::App* command_ = nullptr;
  int favourite_ = 0;
  std::string author_;
  std::string remark_;
  bool dryRun_ = false;
};

}  // namespace vexa::cli
