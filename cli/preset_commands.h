// `vexa-match presets list | recent | save NAME [request options] | remove NAME`: the searches
// kept in user.db, by name and the last ones searched (on the desktop); `search --preset NAME`
// runs a saved one.
#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>

#include "cli/request_options.h"
#include "transfer/search_request.h"

namespace vexa {
class CMatchDatabase;
}

namespace vexa::cli {

// The request saved under `name` (UTF-8), or nothing when there is none or it cannot be read
// (said on stderr, led by `command`).
std::optional<SearchRequest> SavedRequest(CMatchDatabase& db, const std::string& name,
                                          const std::string& command);

class PresetCommands {
 public:
  PresetCommands(CLI::App& app, std::string& dataDir);
  bool Chosen() const { return presets_->parsed(); }
  int Run(CMatchDatabase& db) const;

 private:
  int RunList(CMatchDatabase& db, bool recent) const;

  CLI::App* presets_ = nullptr;
  CLI::App* list_ = nullptr;
  CLI::App* recent_ = nullptr;
  CLI::App* save_ = nullptr;
  CLI::App* remove_ = nullptr;
  std::string name_;  // UTF-8
  RequestOptions request_;
  std::string rank_ = "order";
  bool json_ = false;
};

}  // namespace vexa::cli
