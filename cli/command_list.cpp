/*
 * Turns each subcommand into an object that registers itself on the parser, holds the values
 * parsed for it and hands them to the function doing the work. The constructors bind options to
 * the objects' own fields, so the objects must be made before the command line is parsed and must
 * stay at the same address until then. After parsing, the caller asks Chosen and calls Run on the
 * command that was named; Run only reads the fields. Families with classes of their own join the
 * same list through a thin adapter.
 */
#include "cli/command_list.h"

#include "cli/charm_commands.h"
#include "cli/cli_support.h"
#include "cli/commands.h"
#include "cli/favourite_commands.h"
#include "cli/list_commands.h"
#include "cli/preset_commands.h"
#ifndef VEXA_WITHOUT_SHARE_EXCHANGE
#include "cli/share_command.h"
#endif

namespace vexa::cli {
namespace {

class SkillsCommand : public Command {
 public:
  // Without --find, find_ stays empty, the default of RunSkills, and the whole list is printed.
  SkillsCommand(CLI::App& app, std::string& dataDir) {
    command_ = app.add_subcommand("skills", "List every skill that can be searched");
    command_->add_option("--find", find_,
                         "Only the skills the pickers' finder lists for this text, best first "
                         "(the first is what Enter takes)");
    AddDataDir(command_, dataDir);
  }
  bool Chosen() const override { return command_->parsed(); }
  int Run(CMatchDatabase& db) const override { return RunSkills(db, find_); }

 private:
  CLI::App* command_ = nullptr;
  std::string find_;
};

// The one command here that can take its request from two places, either the request options or a
// saved search, so it adjusts the rules that AddRequestOptions sets up. The excluded combinations
// are rejected while parsing, before Run.
class SearchCommand : public Command {
 public:
  SearchCommand(CLI::App& app, std::string& dataDir) {
    command_ = app.add_subcommand("search", "Search builds that activate every skill");
    AddDataDir(command_, dataDir);
    const std::vector<CLI::Option*> request = AddRequestOptions(command_, options_);
    // A saved search takes the place of the request's options.
    CLI::Option* skill = command_->get_option("--skill");
    // A required --skill would reject `search --preset NAME`. The callback below takes over the
    // check.
    skill->required(false);
    CLI::Option* preset = command_->add_option(
        "--preset", options_.preset, "Run the search saved under this name (presets save)");
    // An exclusion works both ways in CLI11 and counts only options really given, so defaults held
    // in options_ do not clash with --preset.
    for (CLI::Option* option : request) preset->excludes(option);
    // Captures the two option pointers by value: they are locals of this constructor, while the
    // options themselves belong to the parser. A bare `search` ends in the same error as a missing
    // required --skill; either option alone passes.
    command_->parse_complete_callback([skill, preset] {
      if (skill->count() == 0 && preset->count() == 0) throw CLI::RequiredError("--skill");
    });
    command_->add_flag("--plans", options_.plans, "Show each build's decoration plans");
    command_->add_flag("--details", options_.details,
                       "Show each build's skill totals and description, with its first plan");
    command_->add_flag("--explain", options_.explain,
                       "When nothing is found, say how far each skill gets and what would help");
    command_->add_flag("--json", options_.json, "Print JSON");
    // RankNames supplies the accepted values, so a new ranking key is accepted without a change
    // here, though the help text names the keys by hand. The default "order" does not count as
    // given and leaves --preset usable.
    command_
        ->add_option("--rank", options_.rank,
                     "order: the first 500 builds in the search's order (default); defence: the "
                     "strongest builds over every wearable piece; final-defence, free-slots, "
                     "decorations (fewest first), fire, water, ice, thunder, dragon: the same "
                     "builds ranked by that first")
        ->check(CLI::IsMember(RankNames()))
        ->excludes(preset);
    // The range starts at 1, so the initial 0 can only mean that --limit was left out.
    command_
        ->add_option("--limit", options_.limit,
                     "How many of the strongest builds (any --rank but order)")
        ->check(CLI::Range(1, 100000));
  }
  bool Chosen() const override { return command_->parsed(); }
  int Run(CMatchDatabase& db) const override { return RunSearch(db, options_); }

 private:
  CLI::App* command_ = nullptr;
  SearchOptions options_;
};

class ExtraSkillsCommand : public Command {
 public:
  ExtraSkillsCommand(CLI::App& app, std::string& dataDir) {
    command_ = app.add_subcommand(
        "extra-skills",
        "List the skills that could still be added to a request: each skill system it does not "
        "name with its highest skill that the search still finds a build for");
    AddDataDir(command_, dataDir);
    // The returned options are not needed: there is no --preset to exclude them from, and --skill
    // keeps the rule AddRequestOptions gave it.
    AddRequestOptions(command_, options_);
    command_->add_flag("--json", options_.json, "Print JSON");
  }
  bool Chosen() const override { return command_->parsed(); }
  int Run(CMatchDatabase& db) const override { return RunExtraSkills(db, options_); }

 private:
  CLI::App* command_ = nullptr;
  ExtraSkillsOptions options_;
};

class CharmNeededCommand : public Command {
 public:
  CharmNeededCommand(CLI::App& app, std::string& dataDir) {
    command_ = app.add_subcommand(
        "charm-needed",
        "For each slot count, the weakest charms (one or two of the request's skill systems) "
        "with which the search finds a build");
    AddDataDir(command_, dataDir);
    AddRequestOptions(command_, options_);
    command_->add_flag("--json", options_.json, "Print JSON");
  }
  bool Chosen() const override { return command_->parsed(); }
  int Run(CMatchDatabase& db) const override { return RunCharmNeeded(db, options_); }

 private:
  CLI::App* command_ = nullptr;
  CharmNeededOptions options_;
};

// Two subcommands in one object, both writing their FILE into file_. Run tells them apart by
// restore_->parsed() alone, so it must follow a true Chosen: called without one, it would ask for
// a backup to an empty path.
class BackupCommands : public Command {
 public:
  BackupCommands(CLI::App& app, std::string& dataDir) {
    backup_ = app.add_subcommand(
        "backup",
        "Write your data (user.db and config.ini) to one file, also while the desktop "
        "program runs");
    backup_->add_option("FILE", file_, "The backup file (replaced whole)")->required();
    AddDataDir(backup_, dataDir);
    restore_ = app.add_subcommand(
        "restore",
        "Put a backup back in place of your data; anything but a backup is refused, "
        "and the data stay as they are when anything fails");
    restore_->add_option("FILE", file_, "The backup file")->required();
    AddDataDir(restore_, dataDir);
  }
  bool Chosen() const override { return backup_->parsed() || restore_->parsed(); }
  int Run(CMatchDatabase& db) const override {
    return RunBackupOrRestore(db, file_, restore_->parsed());
  }

 private:
  CLI::App* backup_ = nullptr;
  CLI::App* restore_ = nullptr;
  std::string file_;
};

// The families that already have classes of their own.
template <typename Family>
class FamilyCommand : public Command {
 public:
  // Family needs a constructor taking the parser and the data directory, and const Chosen() and
  // Run(db). It need not derive from Command, which is why this adapter exists.
  FamilyCommand(CLI::App& app, std::string& dataDir) : family_(app, dataDir) {}
  bool Chosen() const override { return family_.Chosen(); }
  int Run(CMatchDatabase& db) const override { return family_.Run(db); }

 private:
  const Family family_;
};

}  // namespace

// Call it before parsing. The order here is the order in which CLI11 lists the subcommands in the
// help. Each object has its own heap allocation, so when the vector grows or is returned only the
// pointers move, and the fields bound to options keep their addresses. All the --data-dir options
// share the one `dataDir`.
std::vector<std::unique_ptr<Command>> MakeCommands(CLI::App& app, std::string& dataDir) {
  std::vector<std::unique_ptr<Command>> commands;
  commands.push_back(std::make_unique<SkillsCommand>(app, dataDir));
  commands.push_back(std::make_unique<SearchCommand>(app, dataDir));
  commands.push_back(std::make_unique<ExtraSkillsCommand>(app, dataDir));
  commands.push_back(std::make_unique<CharmNeededCommand>(app, dataDir));
  commands.push_back(std::make_unique<BackupCommands>(app, dataDir));
  commands.push_back(std::make_unique<FamilyCommand<ListCommands>>(app, dataDir));
  commands.push_back(std::make_unique<FamilyCommand<CharmCommands>>(app, dataDir));
  commands.push_back(std::make_unique<FamilyCommand<FavouriteCommands>>(app, dataDir));
  commands.push_back(std::make_unique<FamilyCommand<PresetCommands>>(app, dataDir));
#ifndef VEXA_WITHOUT_SHARE_EXCHANGE
  // The build for node has no network library: the web planner posts its share from the page.
  commands.push_back(std::make_unique<FamilyCommand<ShareCommand>>(app, dataDir));
#endif
  return commands;
}

}  // namespace vexa::cli
