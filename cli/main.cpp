// vexa-match: the planner's command-line tool.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>

#include "cli/charm_commands.h"
#include "cli/cli_support.h"
#include "cli/commands.h"
#include "cli/favourite_commands.h"
#include "cli/list_commands.h"
#include "cli/share_command.h"
#include "store/catalogue_import.h"
#include "store/data_paths.h"
#include "store/encoding.h"
#include "store/match_database.h"
#include "store/report.h"

int main(int argc, char** argv) {
  CLI::App app{"Armour-build planner: search builds and inspect the game catalogue."};
  app.require_subcommand(1);
  const std::string programDir = vexa::CMatchDatabase::ExecutableDir();
  app.set_version_flag("--version", [&programDir] {
    const vexa::DataPaths paths =
        vexa::ChooseDataPaths("", programDir, vexa::DataEnvironment::FromProcess());
    return std::string("vexa-match ") + VEXA_VERSION + "\n" + vexa::DescribeDataPaths(paths);
  });

  std::string dataDir;
  auto addDataDir = [&dataDir](CLI::App* command) { vexa::cli::AddDataDir(command, dataDir); };

  CLI::App* skills = app.add_subcommand("skills", "List every skill that can be searched");
  std::string find;
  skills->add_option("--find", find,
                     "Only the skills the pickers' finder lists for this text, best first "
                     "(the first is what Enter takes)");
  addDataDir(skills);

  CLI::App* search = app.add_subcommand("search", "Search builds that activate every skill");
  addDataDir(search);
  vexa::cli::SearchOptions options;
  vexa::cli::AddRequestOptions(search, options);
  search->add_flag("--plans", options.plans, "Show each build's decoration plans");
  search->add_flag("--details", options.details,
                   "Show each build's skill totals and description, with its first plan");
  search->add_flag("--explain", options.explain,
                   "When nothing is found, say how far each skill gets and what would help");
  search->add_flag("--json", options.json, "Print JSON");
  search
      ->add_option("--rank", options.rank,
                   "order: the first 500 builds in the search's order (default); defence: the "
                   "strongest builds over every wearable piece")
      ->check(CLI::IsMember({"order", "defence"}));
  search->add_option("--limit", options.limit, "How many of the strongest builds (--rank defence)")
      ->check(CLI::Range(1, 100000));

  CLI::App* extraSkills = app.add_subcommand(
      "extra-skills",
      "List the skills that could still be added to a request: each skill system it does not "
      "name with its highest skill that the search still finds a build for");
  addDataDir(extraSkills);
  vexa::cli::ExtraSkillsOptions extraOptions;
  vexa::cli::AddRequestOptions(extraSkills, extraOptions);
  extraSkills->add_flag("--json", extraOptions.json, "Print JSON");

  std::string backupFile;
  CLI::App* backup = app.add_subcommand(
      "backup", "Write your data (user.db and config.ini) to one file, also while the desktop "
                "program runs");
  backup->add_option("FILE", backupFile, "The backup file (replaced whole)")->required();
  addDataDir(backup);
  CLI::App* restore = app.add_subcommand(
      "restore", "Put a backup back in place of your data; anything but a backup is refused, and "
                 "the data stay as they are when anything fails");
  restore->add_option("FILE", backupFile, "The backup file")->required();
  addDataDir(restore);

  const vexa::cli::ListCommands lists(app, dataDir);
  const vexa::cli::CharmCommands charms(app, dataDir);
  const vexa::cli::FavouriteCommands favourites(app, dataDir);
  const vexa::cli::ShareCommand share(app, dataDir);

  CLI::App* catalogue = app.add_subcommand("catalogue", "Work with the game catalogue");
  catalogue->require_subcommand(1);
  CLI::App* build = catalogue->add_subcommand("build", "Build test.db from the CSV source");
  std::string from;
  std::string out;
  build->add_option("--from", from, "Directory of the catalogue's CSV files")->required();
  build->add_option("--out", out, "Path of the test.db to write")->required();

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Refused requests (a value out of range, a missing option) exit with 2 and do nothing.
    const int rc = app.exit(e);
    return rc == 0 ? vexa::cli::kDone : vexa::cli::kRefused;
  }

  // Messages the system shows in a message box go to stderr here, in UTF-8.
  // Nobody can answer a question here: it is shown and answered No.
  vexa::InstallReporter([](const vexa::Message& message) {
    std::fprintf(stderr, "%s\n", vexa::ToUtf8(message.Text).c_str());
    return false;
  });

  if (*build) {
    std::string error;
    if (!vexa::BuildCatalogue(from, out, error)) {
      std::fprintf(stderr, "catalogue build: %s\n", error.c_str());
      return 1;
    }
    return 0;
  }

  vexa::CMatchDatabase db(
      vexa::ChooseDataPaths(dataDir, programDir, vexa::DataEnvironment::FromProcess()));
  // A file that could not be opened has been reported; nothing here works without both.
  if (!db.IsOpen(vexa::Connection::Catalogue) || !db.IsOpen(vexa::Connection::UserData)) {
    return 1;
  }
  if (*skills) return vexa::cli::RunSkills(db, find);
  if (*search) return vexa::cli::RunSearch(db, options);
  if (*extraSkills) return vexa::cli::RunExtraSkills(db, extraOptions);
  if (*backup || *restore) return vexa::cli::RunBackupOrRestore(db, backupFile, restore->parsed());
  if (lists.Chosen()) return lists.Run(db);
  if (charms.Chosen()) return charms.Run(db);
  if (favourites.Chosen()) return favourites.Run(db);
  if (share.Chosen()) return share.Run(db);
  return vexa::cli::kDone;
}
