#include <cstdio>
#include <map>
#include <string>

#include "cli/commands.h"
#include "cli/terminal_text.h"
#include "store/encoding.h"
#include "store/match_database.h"

namespace vexa::cli {

int RunSkills(CMatchDatabase& db) {
  CQueryResult systems;
  if (db.GetAllSkillRanks(systems) != 0) return 1;
  std::map<std::string, std::string> systemNames;
  while (systems.MoveNext()) {
    systemNames[systems.GetField("ID")] = ToUtf8(systems.GetField("Name"));
  }

  CQueryResult skills;
  if (db.GetAllSkills(skills) != 0) return 1;
  std::printf("%s%s%s%s\n", PadRight(U8(u8"技能"), 24).c_str(),
              PadRight(U8(u8"关键字"), 14).c_str(), PadRight(U8(u8"技能系统"), 20).c_str(),
              U8(u8"点数").c_str());
  while (skills.MoveNext()) {
    const std::string name = ToUtf8(skills.GetField("Name"));
    const std::string keyword = ToUtf8(skills.GetField("KeyWord"));
    auto system = systemNames.find(skills.GetField("SkillRankID"));
    const std::string systemName =
        system == systemNames.end() ? skills.GetField("SkillRankID") : system->second;
    std::printf("%s%s%s%s\n", PadRight(name, 24).c_str(), PadRight(keyword, 14).c_str(),
                PadRight(systemName, 20).c_str(), skills.GetField("SkillRankPoint").c_str());
  }
  return 0;
}

}  // namespace vexa::cli
