/*
 * Checks a list of skill names and returns the message for the first problem found, or an empty
 * string when there is none.
 */
#include "engine/skill_check.h"

#include <cstdio>
#include <map>

#include "store/atoi.h"
#include "store/match_database.h"

namespace vexa {

std::string FindSkillConflict(CMatchDatabase& db, const std::vector<std::string>& names) {
  CQueryResult skills;
  db.GetAllSkills(skills);
  std::map<int, std::string> owners;  // skill system -> the name that claimed it
  for (const std::string& name : names) {
    // Every name scans the full result again, so the cursor must return to the start.
    skills.Rewind();
    while (skills.MoveNext()) {
      if (skills.GetField("Name") != name) continue;
      const int system = AtoI(skills.GetField("SkillRankID"));
      auto owner = owners.find(system);
      // A name that has a row and is listed twice conflicts with itself.
      if (owner != owners.end()) {
        return "技能 " + owner->second + " 与技能 " + name + " 冲突，请重新选择";
      }
      owners[system] = name;
    }
  }
  return {};
}

std::string TooSimpleMessage() { return "你设置的条件也太简单了吧？"; }

std::string CheckRequestedSkills(CMatchDatabase& db, const std::vector<std::string>& names) {
  std::string conflict = FindSkillConflict(db, names);
  // A conflict is reported ahead of too few names.
  if (!conflict.empty()) return conflict;
  if (names.size() < 2) return TooSimpleMessage();
  return {};
}

}  // namespace vexa
