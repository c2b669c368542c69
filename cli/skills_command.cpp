/*
 * Prints skills as a four-column table, either the whole catalogue or those found for a search
 * text. Both routes fill the same list of pointers, so one loop prints the rows. Catalogue texts
 * become UTF-8 before they are padded, because PadRight measures UTF-8.
 */
#include <cstdio>
#include <string>

#include "cli/cli_support.h"
#include "cli/commands.h"
#include "cli/terminal_text.h"
#include "store/encoding.h"
#include "store/match_database.h"
#include "views/skill_finder.h"

namespace vexa::cli {

int RunSkills(CMatchDatabase& db, const std::string& find) {
  const GameCatalogue& catalogue = db.Catalogue();
  // Both tables are needed: one gives the rows, the other the system names. Without either, the
  // command ends with 1 before printing a heading.
  if (!catalogue.WasRead(CatalogueTable::SkillSystems) ||
      !catalogue.WasRead(CatalogueTable::Skills)) {
    return 1;
  }
  std::vector<const Skill*> listed;
  if (find.empty()) {
    for (const Skill& skill : catalogue.Skills()) listed.push_back(&skill);
  } else {
    std::string typed;
    if (!TryUtf8ToLocal(find, typed)) {
      std::fprintf(stderr, "skills: the text to find must be text GBK can hold\n");
      return kRefused;
    }
    listed = FindSkillsTyped(db, typed);
  }
  // The widths 24, 14 and 20 must match those in the row loop below, or the headings no longer
  // stand over their columns.
  std::printf("%s%s%s%s\n", PadRight(U8(u8"技能"), 24).c_str(),
              PadRight(U8(u8"关键字"), 14).c_str(), PadRight(U8(u8"技能系统"), 20).c_str(),
              U8(u8"点数").c_str());
  for (const Skill* skill : listed) {
    const SkillSystem* system = catalogue.FindSkillSystem(skill->System);
    // A skill whose system is not in the catalogue still gets its row, with the system's number in
    // place of the name.
    const std::string systemName = system ? ToUtf8(system->Name) : std::to_string(skill->System);
    std::printf("%s%s%s%d\n", PadRight(ToUtf8(skill->Name), 24).c_str(),
                PadRight(ToUtf8(skill->KeyWord), 14).c_str(), PadRight(systemName, 20).c_str(),
                skill->Threshold);
  }
  return 0;
}

}  // namespace vexa::cli
