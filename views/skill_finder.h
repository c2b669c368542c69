// The skill finder of the skill pickers: which skills answer to what the player typed, best
// first, so that Enter takes the first.
#pragma once

#include <string>
#include <vector>

namespace vexa {

class CMatchDatabase;
class GameCatalogue;
struct Skill;

// The skills that answer to `typed` (GBK), best first:
//   1. the skill named `typed`, or whose pinyin initials (KeyWord) are `typed`;
//   2. those whose name or initials start with it;
//   3. those whose name or skill-system name contains it;
// within each group fewer characters first, then skills with a positive threshold before
// negative ones, then catalogue (KeyWord) order. Initials are compared without regard to ASCII
// case. The skill named `first` (the quick jump's answer to the same letters), when it answers,
// leads.
std::vector<const Skill*> FindSkills(const GameCatalogue& catalogue, const std::string& typed,
                                     const std::string& first);

// FindSkills as the pickers ask it: when `typed` is letters only, the quick jump's answer to
// them (FindSkillNameByKeyWord) leads.
std::vector<const Skill*> FindSkillsTyped(CMatchDatabase& db, const std::string& typed);

}  // namespace vexa
