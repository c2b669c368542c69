// The checks a search start makes on the requested skills before anything is searched.
#pragma once

#include <string>
#include <vector>

#include "store/status.h"

namespace vexa {

class GameCatalogue;

// Checks the requested skill names (GBK, in picker order): ok when they may be searched;
// otherwise Invalid with the message to show: the conflict message for two skills of one skill
// system (also the same skill twice), or the "too simple" message for fewer than two.
Status CheckRequestedSkills(const GameCatalogue& catalogue, const std::vector<std::string>& names);

}  // namespace vexa
