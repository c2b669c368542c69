/*
 * Declares the command-line options that describe a search and turns their values into the
 * engine's MatchCondition. AddRequestOptions binds each option to a field of a RequestOptions,
 * CLI11 fills the fields while parsing, and MakeCondition then reads them. Simple ranges and word
 * choices are checked by CLI11 during parsing; whatever needs the catalogue or depends on the
 * command is checked in MakeCondition. It stops at the first problem, says why and returns
 * nothing, so a caller never gets a half-filled condition.
 */
#include "cli/request_options.h"

#include <cstdio>

#include "store/atoi.h"
#include "store/catalogue.h"
#include "store/encoding.h"
#include "store/report.h"
#include "views/skill_check.h"

namespace vexa::cli {
namespace {

// Resolves a name typed in UTF-8: a skill Name, or a KeyWord naming exactly one skill.
// Returns the GBK name, or empty when unknown.
std::string ResolveSkillName(const GameCatalogue& catalogue, const std::string& utf8) {
  std::string gbk;
  if (!TryUtf8ToLocal(utf8, gbk)) return {};
  // An exact skill name wins, so the keywords are searched only when no skill has this name.
  if (catalogue.FindSkill(gbk)) return gbk;
  std::string match;
  int matches = 0;
  for (const Skill& skill : catalogue.Skills()) {
    if (skill.KeyWord == gbk) {
      match = skill.Name;
      ++matches;
    }
  }
  // A keyword that two skills share leaves matches at 2 and gives an empty name, so the caller
  // refuses it instead of taking one of them.
  return matches == 1 ? match : std::string();
}

// "fire=N" and the like: the resistance's index and N; false when it is no such text.
bool ParseResistanceFloor(const std::string& text, int& resistance, int& floor) {
  // The position in this table becomes the index into Filters.MinResistance, so the order must
  // stay in step with the engine's.
  static const char* const kNames[kResistanceCount] = {"fire", "water", "ice", "thunder", "dragon"};
  const size_t equals = text.find('=');
  if (equals == std::string::npos) return false;
  const std::string name = text.substr(0, equals), value = text.substr(equals + 1);
  resistance = -1;
  for (int r = 0; r < kResistanceCount; ++r) {
    if (name == kNames[r]) resistance = r;
  }
  // Six characters at most keep the number between -99999 and 999999, well within an int.
  if (resistance < 0 || value.empty() || value.size() > 6) return false;
  // One leading minus is allowed, but not on its own. "ice=-5" gives resistance 2 and floor -5,
  // while "ice=-" and "ice=+5" are refused.
  size_t digits = value[0] == '-' ? 1 : 0;
  if (digits == value.size()) return false;
  for (size_t i = digits; i < value.size(); ++i) {
    if (value[i] < '0' || value[i] > '9') return false;
  }
  floor = AtoI(value);
  return true;
}

}  // namespace

// The options keep references to the fields of `options`, so that object must stay in place until
// the command line has been parsed.
std::vector<CLI::Option*> AddRequestOptions(CLI::App* command, RequestOptions& options) {
  std::vector<CLI::Option*> added;
  added.push_back(
      command->add_option("--skill", options.skills, "A skill name (or a keyword naming one skill)")
          ->required()
          ->take_all());
  added.push_back(
      command
          ->add_option("--weapon-slots", options.weaponSlots,
                       "Weapon slots, 0 to 3, or auto: each build with the fewest it needs")
          ->check(CLI::IsMember({"0", "1", "2", "3", "auto"})));
  added.push_back(command->add_flag("--no-decorations", options.noDecorations,
                                    "Armour and charm alone must activate every skill"));
  added.push_back(command->add_option("--rarity", options.rarity, "Highest rarity allowed")
                      ->check(CLI::Range(1, kHighestRarity)));
  added.push_back(command->add_flag("--gunner", options.gunner,
                                    "Search for a gunner (default: blade fighter)"));
  added.push_back(command->add_flag("--female", options.female, "Search for a female character"));
  // Kept in a variable because --charm below has to name it as the option it cannot be combined
  // with.
  CLI::Option* noCharm =
      command->add_flag("--no-charm", options.noCharm, "Leave the charm in use out (--charm none)");
  added.push_back(noCharm);
  added.push_back(
      command
          ->add_option("--charm", options.charm,
                       "in-use: the charm marked in use; none; all: every stored charm, each build "
                       "listed with the charm it was found with")
          ->check(CLI::IsMember({"in-use", "none", "all"}))
          ->excludes(noCharm));
  added.push_back(
      command->add_flag("--allow-arena", options.allowArena, "Allow arena head pieces"));
  added.push_back(
      command->add_flag("--no-negative", options.noNegative,
                        "Leave out builds whose skill totals activate a negative skill"));
  added.push_back(command->add_option("--avoid", options.avoid,
                                      "A skill a listed build must not activate (repeatable)"));
  added.push_back(
      command
          ->add_option("--min-defence", options.minDefence, "The least defence of a listed build")
          ->check(CLI::Range(0, 100000)));
  added.push_back(command->add_option(
      "--min-resistance", options.minResistance,
      "The least value of a resistance, as fire=N, water=N, ice=N, thunder=N or dragon=N "
      "(repeatable)"));
  return added;
}

std::optional<MatchCondition> MakeCondition(const GameCatalogue& catalogue,
                                            const RequestOptions& options,
                                            const std::string& command) {
  if (options.skills.size() > size_t{kMaxPickedSkills}) {
    std::fprintf(stderr, "%s: at most six skills can be requested\n", command.c_str());
    return std::nullopt;
  }
  MatchCondition condition;
  for (const std::string& typed : options.skills) {
    const std::string name = ResolveSkillName(catalogue, typed);
    if (name.empty()) {
      std::fprintf(stderr, "%s: unknown skill \"%s\" (see `vexa-match skills`)\n", command.c_str(),
                   typed.c_str());
      return std::nullopt;
    }
    condition.SkillNames.push_back(name);
  }
  // This check looks at the skills together, so it has to wait until every typed name has been
  // resolved.
  const Status refusal = CheckRequestedSkills(catalogue, condition.SkillNames);
  if (!refusal.IsOk()) {
    ReportMessage(refusal.Message());
    return std::nullopt;
  }
  if (options.weaponSlots == "auto") {
    condition.AutoWeaponSlots = true;
  } else {
    // The option's check admits only "auto" and the digits 0 to 3, so AtoI sees a single digit
    // here.
    condition.WeaponSlotNum = AtoI(options.weaponSlots);
  }
  condition.NoDecorations = options.noDecorations;
  condition.RareLevelCap = options.rarity;
  condition.Occupation = options.gunner ? 1 : 0;
  // The numbers run the other way from Occupation: the flag gives 0 here, and 1 is the default.
  condition.Sex = options.female ? 0 : 1;
  if (options.charm == "all" && command == "extra-skills") {
    std::fprintf(stderr, "%s: --charm all applies to search only\n", command.c_str());
    return std::nullopt;
  }
  // Two fields carry the three choices: "in-use" gives UseStone 1 and AllCharms false, "none"
  // gives 0 and false, "all" gives 1 and true. --no-charm has the effect of "none".
  condition.UseStone = options.noCharm || options.charm == "none" ? 0 : 1;
  condition.AllCharms = options.charm == "all";
  condition.ExcludeArena = options.allowArena ? 0 : 1;

  // minDefence is tested for being given, not for its value, so --min-defence 0 also counts as a
  // filter and is refused for extra-skills.
  const bool filtered = options.noNegative || !options.avoid.empty() || options.minDefence ||
                        !options.minResistance.empty();
  if (filtered && command == "extra-skills") {
    std::fprintf(stderr, "%s: --no-negative, --avoid and the floors apply to search only\n",
                 command.c_str());
    return std::nullopt;
  }
  condition.Filters.AvoidNegative = options.noNegative;
  for (const std::string& typed : options.avoid) {
    const std::string name = ResolveSkillName(catalogue, typed);
    if (name.empty()) {
      std::fprintf(stderr, "%s: unknown skill \"%s\" (see `vexa-match skills`)\n", command.c_str(),
                   typed.c_str());
      return std::nullopt;
    }
    // Both sides are resolved names, so a skill requested by its name and avoided by its keyword
    // is still found to be the same.
    for (const std::string& requested : condition.SkillNames) {
      if (requested == name) {
        std::fprintf(stderr, "%s: \"%s\" is both requested and avoided\n", command.c_str(),
                     typed.c_str());
        return std::nullopt;
      }
    }
    condition.Filters.AvoidSkillNames.push_back(name);
  }
  if (options.minDefence) condition.Filters.MinDefence = *options.minDefence;
  for (const std::string& text : options.minResistance) {
    int resistance = 0, floor = 0;
    if (!ParseResistanceFloor(text, resistance, floor)) {
      std::fprintf(stderr,
                   "%s: --min-resistance takes fire=N, water=N, ice=N, thunder=N or dragon=N, "
                   "not \"%s\"\n",
                   command.c_str(), text.c_str());
      return std::nullopt;
    }
    // A resistance given twice keeps the last floor: fire=5 followed by fire=10 leaves 10.
    condition.Filters.MinResistance[resistance] = floor;
  }
  return condition;
}

}  // namespace vexa::cli
