// What a request's further conditions say in a line (GBK): the skills avoided and the floors.
#pragma once

#include <string>

#include "engine/match_condition.h"

namespace vexa {

// "不要发动：A、B；防御≥150，火≥5", or empty when neither is set. "不要负面技能" is not in it:
// the front ends show it as a box of its own.
std::string FiltersSummary(const ResultFilters& filters);

}  // namespace vexa
