/*
 * Parses a command line, opens the data files if the caller has not, and hands over to the chosen
 * command. Building a catalogue is the exception: it runs before any database is opened, because
 * it works only on the paths it is given. Parse errors, --help and --version end the run early.
 */
#include "cli/run.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/cli_support.h"
#include "cli/command_list.h"
#include "store/catalogue_import.h"
#include "store/data_paths.h"
#include "store/encoding.h"
#include "store/match_database.h"
#include "store/report.h"

namespace vexa::cli {

int RunVexaMatch(int argc, char** argv, CMatchDatabase* opened) {
  CLI::App app{"Armour-build planner: search builds and inspect the game catalogue."};
  app.require_subcommand(1);
  const std::string programDir = CMatchDatabase::ExecutableDir();
  // Runs during the parse, so `programDir` must still be alive then. It describes the default
  // paths: a --data-dir on the same line is not considered.
  app.set_version_flag("--version", [&programDir] {
    const DataPaths paths = ChooseDataPaths("", programDir, DataEnvironment::FromProcess());
    return std::string("vexa-match ") + VEXA_VERSION + "\n" + DescribeDataPaths(paths);
  });

  std::string dataDir;
  // Declared after `app` and `dataDir`, so the commands are destroyed before the objects they
  // point into.
  const std::vector<std::unique_ptr<Command>> commands = MakeCommands(app, dataDir);

  CLI::App* catalogue = app.add_subcommand("catalogue", "Work with the game catalogue");
  catalogue->require_subcommand(1);
  CLI::App* build = catalogue->add_subcommand("build", "Build test.db from the CSV source");
  std::string from;
  std::string out;
  build->add_option("--from", from, "Directory of the catalogue's CSV files")->required();
  build->add_option("--out", out, "Path of the test.db to write")->required();

  try {
    // CLI11 also throws for --help and --version; `exit` prints their text and returns 0, which is
    // what separates them from refused input.
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Refused requests (a value out of range, a missing option) exit with 2 and do nothing.
    const int rc = app.exit(e);
    return rc == 0 ? kDone : kRefused;
  }

  // Must come before the database is opened, so that a failure to open has somewhere to be
  // reported.
  InstallStderrReporter();

  if (*build) {
    if (const Status built = BuildCatalogue(from, out); !built.IsOk()) {
      std::fprintf(stderr, "catalogue build: %s\n", built.Message().c_str());
      return 1;
    }
    return 0;
  }

  // Owns a database opened here until the function returns; one passed in stays with the caller.
  std::unique_ptr<CMatchDatabase> own;
  if (!opened) {
    own = std::make_unique<CMatchDatabase>(
        ChooseDataPaths(dataDir, programDir, DataEnvironment::FromProcess()));
    opened = own.get();
  }
  // A file that could not be opened has been reported; nothing here works without both.
  if (!opened->IsOpen(Connection::Catalogue) || !opened->IsOpen(Connection::UserData)) {
    return 1;
  }
  for (const auto& command : commands) {
    if (command->Chosen()) return command->Run(*opened);
  }
  return kDone;
}

}  // namespace vexa::cli
