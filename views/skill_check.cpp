#include "views/skill_check.h"

#include <map>
#include <set>

#include "store/catalogue.h"
#include "store/gbk_literals.h"

namespace vexa {
namespace {

std::string FindSkillConflict(const GameCatalogue& catalogue,
                              const std::vector<std::string>& names) {
  std::map<int, std::string> owners;  // skill system -> the name that claimed it
  for (const std::string& name : names) {
    // The systems this picker's skill claims: a name the catalogue repeats claims its system
    // once, and does not conflict with itself.
    std::set<int> claimed;
    for (const Skill& skill : catalogue.Skills()) {
      if (skill.Name == name) claimed.insert(skill.System);
    }
    for (int system : claimed) {
      auto owner = owners.find(system);
      if (owner != owners.end()) {
        return "技能 " + owner->second + " 与技能 " + name + " 冲突，请重新选择";
      }
    }
    for (int system : claimed) owners[system] = name;
  }
  return {};
}

}  // namespace

Status CheckRequestedSkills(const GameCatalogue& catalogue, const std::vector<std::string>& names) {
  std::string conflict = FindSkillConflict(catalogue, names);
  if (!conflict.empty()) return Status::Invalid(std::move(conflict));
  if (names.size() < 2) return Status::Invalid("你设置的条件也太简单了吧？");
  return Status::Ok();
}

}  // namespace vexa
