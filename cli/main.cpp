// vexa-match: the planner's command-line tool.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

#include "cli/commands.h"
#include "store/catalogue_import.h"
#include "store/encoding.h"
#include "store/match_database.h"
#include "store/report.h"

int main(int argc, char** argv) {
  CLI::App app{"Armour-build planner: search builds and inspect the game catalogue."};
  app.require_subcommand(1);

  std::string dataDir;
  auto addDataDir = [&dataDir](CLI::App* command) {
    command->add_option("--data-dir", dataDir,
                        "Directory holding test.db, user.db and config.ini "
                        "(default: the directory of this program)");
  };

  CLI::App* skills = app.add_subcommand("skills", "List every skill that can be searched");
  addDataDir(skills);

  CLI::App* catalogue = app.add_subcommand("catalogue", "Work with the game catalogue");
  catalogue->require_subcommand(1);
  CLI::App* build = catalogue->add_subcommand("build", "Build test.db from the CSV source");
  std::string from;
  std::string out;
  build->add_option("--from", from, "Directory of the catalogue's CSV files")->required();
  build->add_option("--out", out, "Path of the test.db to write")->required();

  CLI11_PARSE(app, argc, argv);

  // Messages the system shows in a message box go to stderr here, in UTF-8.
  vexa::InstallReporter([](const std::string& gbkText) {
    std::fprintf(stderr, "%s\n", vexa::ToUtf8(gbkText).c_str());
  });

  if (*build) {
    std::string error;
    if (!vexa::BuildCatalogue(from, out, error)) {
      std::fprintf(stderr, "catalogue build: %s\n", error.c_str());
      return 1;
    }
    return 0;
  }

  const std::string dir = dataDir.empty() ? vexa::CMatchDatabase::ExecutableDir() : dataDir;
  vexa::CMatchDatabase db(dir);
  if (*skills) return vexa::cli::RunSkills(db);
  return 0;
}
