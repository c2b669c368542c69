// The skill finder of the skill pickers: which skills answer to what the player typed.
#pragma once

#include <string>
#include <vector>

namespace vexa {

class GameCatalogue;
struct Skill;

// The skills whose pinyin initials (KeyWord) begin with `typed`, ignoring ASCII case, or whose
// name or skill-system name contains it (GBK), in KeyWord order, with the skill named `first`
// (the quick jump's answer to the same letters) at the head when it answers too.
std::vector<const Skill*> FindSkills(const GameCatalogue& catalogue, const std::string& typed,
                                     const std::string& first);

}  // namespace vexa
