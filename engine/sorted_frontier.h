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
#include <functional>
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

// The same frontier, handed out as it is found: `visit` is called with the position in
// `records` of each frontier record, highest first by its points plus `slotWeight` (at least
// 1) times its slot total, and returning false stops the walk
// (the rest of the level is then never ranked). Returns false when `records` need the
// one-by-one frontier instead (see FrontierOf); the records visited until then were on the
// frontier, but the walk did not reach every frontier record.
bool VisitFrontier(int count, const std::array<int, kMaxRequestedSkills>& thresholds,
                   const std::vector<PartialBuild>& records, int slotWeight,
                   const std::function<bool(size_t)>& visit);

}  // namespace vexa
