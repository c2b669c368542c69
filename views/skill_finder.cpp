#include "views/skill_finder.h"

#include <algorithm>
#include <cctype>

#include "store/catalogue.h"

namespace vexa {
namespace {

bool StartsWithIgnoringCase(const std::string& text, const std::string& prefix) {
  if (prefix.size() > text.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) !=
        std::tolower(static_cast<unsigned char>(prefix[i]))) {
      return false;
    }
  }
  return true;
}

// GBK text holds two-byte characters: a match must start on a character boundary.
bool ContainsGbk(const std::string& text, const std::string& part) {
  if (part.empty()) return false;
  for (size_t i = 0; i + part.size() <= text.size();) {
    if (text.compare(i, part.size(), part) == 0) return true;
    i += static_cast<unsigned char>(text[i]) >= 0x81 && i + 1 < text.size() ? 2 : 1;
  }
  return false;
}

}  // namespace

std::vector<const Skill*> FindSkills(const GameCatalogue& catalogue, const std::string& typed,
                                     const std::string& first) {
  std::vector<const Skill*> found;
  if (typed.empty()) return found;
  for (const Skill& skill : catalogue.Skills()) {
    const SkillSystem* system = catalogue.FindSkillSystem(skill.System);
    if (StartsWithIgnoringCase(skill.KeyWord, typed) || ContainsGbk(skill.Name, typed) ||
        (system && ContainsGbk(system->Name, typed))) {
      found.push_back(&skill);
    }
  }
  auto head = std::find_if(found.begin(), found.end(),
                           [&first](const Skill* skill) { return skill->Name == first; });
  if (head != found.end()) std::rotate(found.begin(), head, head + 1);
  return found;
}

}  // namespace vexa
