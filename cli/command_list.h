// Every command of vexa-match that works on the catalogue and the player's data, in one list.
#pragma once

#include <CLI/CLI.hpp>
#include <memory>
#include <string>
#include <vector>

#include "cli/command.h"

namespace vexa::cli {

// Adds each command to `app`; their --data-dir options write into `dataDir`. The commands keep
// pointers into `app` and `dataDir`, which must outlive them.
std::vector<std::unique_ptr<Command>> MakeCommands(CLI::App& app, std::string& dataDir);

}  // namespace vexa::cli
