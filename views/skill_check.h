// The checks a search start makes on the requested skills before anything is searched.
#pragma once

#include <string>
#include <vector>

namespace vexa {

class GameCatalogue;

// Checks the requested skill names (GBK, in picker order). Returns the empty text when they
// may be searched; otherwise the message to show: the conflict message for two skills of one
// skill system (also the same skill twice), or the "too simple" message for fewer than two.
std::string CheckRequestedSkills(const GameCatalogue& catalogue,
                                 const std::vector<std::string>& names);

// The two checks on their own: the conflict message or empty; the "too simple" message.
std::string FindSkillConflict(const GameCatalogue& catalogue,
                              const std::vector<std::string>& names);
std::string TooSimpleMessage();

}  // namespace vexa
