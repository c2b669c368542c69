// The Pareto frontier of a whole level at once: the records ParetoFrontier keeps when the
// level's records are offered one by one, in the same order, found by taking them strongest
// first instead.
//
// Offered one by one, a record stays exactly when no record of the level beats it in every
// measure and no earlier one equals it; the frontier holds them in the order they came. That
// does not depend on the order they are looked at, so they are looked at by the sum of their
// measures, highest first (equals in the order they came): no record can then beat one that
// was looked at before it, the frontier only grows, and the records a strong record covers meet
// it among the first. The frontier is then put back in the order the records came.
#pragma once

#include <array>
#include <vector>

#include "engine/match_condition.h"
#include "engine/pareto_frontier.h"

namespace vexa {

// The frontier of `records` as ParetoFrontier(count, thresholds) keeps it when each is offered
// in turn. Points that do not fit its packed lanes, or a threshold of 0, are left to
// ParetoFrontier itself.
std::vector<PartialBuild> FrontierOf(int count,
                                     const std::array<int, kMaxRequestedSkills>& thresholds,
                                     const std::vector<PartialBuild>& records);

}  // namespace vexa
