/*
 * Declares the options that describe a wanted build and converts their parsed values into the
 * engine's condition. The parser refuses values outside the fixed choices; MakeCondition then
 * checks what needs the catalogue or the command's name. Skills are resolved one by one to GBK
 * names and then checked together. The first problem met ends the conversion with a message and no
 * condition.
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
  // An exact name wins over keywords, so a skill can be asked for by name even when its name is
  // also the keyword of others.
  if (catalogue.FindSkill(gbk)) return gbk;
  std::string match;
  int matches = 0;
  for (const Skill& skill : catalogue.Skills()) {
    if (skill.KeyWord == gbk) {
      match = skill.Name;
      ++matches;
    }
  }
  // A keyword shared by two skills gives 2 matches and so an empty name: the caller reports it as
  // unknown instead of picking one of them.
  return matches == 1 ? match : std::string();
}

}  // namespace

void AddRequestOptions(CLI::App* command, RequestOptions& options) {
  // Each further --skill adds to the list instead of replacing the one before.
  command->add_option("--skill", options.skills, "A skill name (or a keyword naming one skill)")
      ->required()
      ->take_all();
  command
      ->add_option("--weapon-slots", options.weaponSlots,
                   "Weapon slots, 0 to 3, or auto: each build with the fewest it needs")
      ->check(CLI::IsMember({"0", "1", "2", "3", "auto"}));
  command->add_flag("--no-decorations", options.noDecorations,
                    "Armour and charm alone must activate every skill");
  command->add_option("--rarity", options.rarity, "Highest rarity allowed")
      ->check(CLI::Range(1, kHighestRarity));
  command->add_flag("--gunner", options.gunner, "Search for a gunner (default: blade fighter)");
  command->add_flag("--female", options.female, "Search for a female character");
  CLI::Option* noCharm =
      command->add_flag("--no-charm", options.noCharm, "Leave the charm in use out (--charm none)");
  command
      ->add_option("--charm", options.charm,
                   "in-use: the charm marked in use; none; all: every stored charm, each build "
                   "listed with the charm it was found with")
      ->check(CLI::IsMember({"in-use", "none", "all"}))
      ->excludes(noCharm);
  command->add_flag("--allow-arena", options.allowArena, "Allow arena head pieces");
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
  const Status refusal = CheckRequestedSkills(catalogue, condition.SkillNames);
  if (!refusal.IsOk()) {
    // This goes through the reporter that RunVexaMatch installs before it runs a command.
    ReportMessage(refusal.Message());
    return std::nullopt;
  }
  if (options.weaponSlots == "auto") {
    condition.AutoWeaponSlots = true;
  } else {
    // The parser has let through only "0" to "3" besides "auto", so the conversion always gets one
    // digit.
    condition.WeaponSlotNum = AtoI(options.weaponSlots);
  }
  condition.NoDecorations = options.noDecorations;
  condition.RareLevelCap = options.rarity;
  condition.Occupation = options.gunner ? 1 : 0;
  condition.Sex = options.female ? 0 : 1;
  // Both commands share the option's declaration, so the parser accepts "all" for either, and the
  // refusal has to happen here.
  if (options.charm == "all" && command != "search") {
    std::fprintf(stderr, "%s: --charm all applies to search only\n", command.c_str());
    return std::nullopt;
  }
  // The engine takes numbers for these choices. With no charm option given, UseStone is 1 and
  // AllCharms false; "all" gives 1 and true; "none" or --no-charm gives 0 and false.
  condition.UseStone = options.noCharm || options.charm == "none" ? 0 : 1;
  condition.AllCharms = options.charm == "all";
  condition.ExcludeArena = options.allowArena ? 0 : 1;
  return condition;
}

}  // namespace vexa::cli
