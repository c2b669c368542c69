/*
 * Ranks the catalogue's skills against typed text. Each skill goes into the best group it matches,
 * the candidates are sorted by group and tie-breakers, and one named skill may then be moved to
 * the front. FindSkillsTyped gets that name from the database when the input is letters only, and
 * leaves the rest to FindSkills.
 */
#include "views/skill_finder.h"

#include <algorithm>
#include <cctype>
#include <tuple>

#include "store/catalogue.h"
#include "store/match_database.h"

namespace vexa {
namespace {

bool StartsWithIgnoringCase(const std::string& text, const std::string& prefix) {
  if (prefix.size() > text.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    // The casts are needed because std::tolower is undefined for negative values other than EOF,
    // and GBK bytes can be negative where char is signed.
    if (std::tolower(static_cast<unsigned char>(text[i])) !=
        std::tolower(static_cast<unsigned char>(prefix[i]))) {
      return false;
    }
  }
  return true;
}

bool EqualsIgnoringCase(const std::string& text, const std::string& other) {
  return text.size() == other.size() && StartsWithIgnoringCase(text, other);
}

// GBK text holds two-byte characters: a match must start on a character boundary.
bool ContainsGbk(const std::string& text, const std::string& part) {
  if (part.empty()) return false;
  for (size_t i = 0; i + part.size() <= text.size();) {
    if (text.compare(i, part.size(), part) == 0) return true;
    // A byte from 0x81 up takes the next byte with it; a lone one at the end counts as a single
    // step. In the bytes B0 A1 B0 A2, the part A1 B0 is tried at offsets 0 and 2 but not at 1, so
    // it is not found.
    i += static_cast<unsigned char>(text[i]) >= 0x81 && i + 1 < text.size() ? 2 : 1;
  }
  return false;
}

// Steps as ContainsGbk does: two ASCII letters and one two-byte character are four bytes but count
// as 3.
size_t GbkCharacters(const std::string& text) {
  size_t count = 0;
  for (size_t i = 0; i < text.size(); ++count) {
    i += static_cast<unsigned char>(text[i]) >= 0x81 && i + 1 < text.size() ? 2 : 1;
  }
  return count;
}

// The declaration order is the ranking order, because the value is compared as a number in the
// candidate's Rank.
enum Group { kExact, kStart, kContains, kNone };

Group GroupOf(const GameCatalogue& catalogue, const Skill& skill, const std::string& typed) {
  if (skill.Name == typed || EqualsIgnoringCase(skill.KeyWord, typed)) return kExact;
  if (skill.Name.starts_with(typed) || StartsWithIgnoringCase(skill.KeyWord, typed)) {
    return kStart;
  }
  // The system may be missing from the catalogue, so the pointer is tested before its name is
  // searched.
  const SkillSystem* system = catalogue.FindSkillSystem(skill.System);
  if (ContainsGbk(skill.Name, typed) || (system && ContainsGbk(system->Name, typed))) {
    return kContains;
  }
  return kNone;
}

}  // namespace

std::vector<const Skill*> FindSkills(const GameCatalogue& catalogue, const std::string& typed,
                                     const std::string& first) {
  struct Candidate {
    // Tuples compare from left to right and false sorts before true, so a threshold of zero or
    // less goes last among equals. The catalogue index makes each rank distinct, which fixes the
    // order although std::sort is not stable.
    std::tuple<int, size_t, bool, size_t> Rank;  // group, characters, negative, catalogue order
    const Skill* Found;
  };
  std::vector<Candidate> candidates;
  if (typed.empty()) return {};
  // The result points into this vector and is usable only while the catalogue keeps its skills in
  // place.
  const std::vector<Skill>& skills = catalogue.Skills();
  for (size_t i = 0; i < skills.size(); ++i) {
    const Group group = GroupOf(catalogue, skills[i], typed);
    if (group == kNone) continue;
    candidates.push_back(
        {{group, GbkCharacters(skills[i].Name), skills[i].Threshold <= 0, i}, &skills[i]});
  }
  std::sort(candidates.begin(), candidates.end(),
            [](const Candidate& a, const Candidate& b) { return a.Rank < b.Rank; });
  std::vector<const Skill*> found;
  for (const Candidate& candidate : candidates) found.push_back(candidate.Found);
  auto head = std::find_if(found.begin(), found.end(),
                           [&first](const Skill* skill) { return skill->Name == first; });
  // Rotating a single element keeps the others in order: A B C with C as head becomes C A B. A
  // name that is not among the matches is not added.
  if (head != found.end()) std::rotate(found.begin(), head, head + 1);
  return found;
}

std::vector<const Skill*> FindSkillsTyped(CMatchDatabase& db, const std::string& typed) {
  // std::all_of is true for an empty range, so empty input has to be excluded separately.
  const bool letters = !typed.empty() && std::all_of(typed.begin(), typed.end(), [](char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
  });
  const std::string first = letters ? db.FindSkillNameByKeyWord(typed) : std::string();
  return FindSkills(db.Catalogue(), typed, first);
}

}  // namespace vexa
