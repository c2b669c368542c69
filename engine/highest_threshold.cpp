// HighestThresholdFound (search_run.h): which of a skill's tiers some build of the search
// reaches. The answer is the highest tier any build reaches, so the builds are taken record by
// record of the last ranked level rather than in the search's order: the legs of one record
// share the rest of the build, and the first bound of the fitting is asked once per kind of leg
// (slots and body doubling, with the best points of its legs) before any leg of it is judged.
#include <algorithm>
#include <vector>

#include "engine/combination_search.h"
#include "engine/evaluation.h"
#include "engine/search_inputs.h"
#include "engine/search_run.h"
#include "engine/skill_point_tables.h"

namespace vexa {

int HighestThresholdFound(const SkillPointTables& tables, const SearchInputs& inputs,
                          const std::vector<int>& thresholds, const std::atomic<bool>& stop) {
  if (thresholds.empty() || inputs.Skills.empty()) return -1;
  std::vector<RequestedSkill> found;
  for (const RequestedSkill& skill : inputs.Skills) {
    if (skill.Found) found.push_back(skill);
  }
  CombinationSearch search(tables, found, inputs.Lists.PrunedCandidates, stop, {});
  int examined = 0;
  if (!search.Run(examined)) return -1;
  // One judge per threshold. Any accepted build is one for RunSearch too: with automatic
  // weapon slots a build accepted with fewer slots is accepted with the most.
  std::vector<BuildEvaluator> evaluators;
  evaluators.reserve(thresholds.size());
  for (int threshold : thresholds) {
    std::vector<RequestedSkill> skills = inputs.Skills;
    skills.back().Threshold = threshold;
    evaluators.emplace_back(tables, std::move(skills), inputs.Lists.RelevantDecos,
                            inputs.Lists.Stone, inputs.Condition.WeaponSlotNum);
  }
  const int top = static_cast<int>(thresholds.size()) - 1;
  int best = -1;
  const size_t count = search.BuildCount();
  const std::vector<int>& legs = inputs.Lists.PrunedCandidates[kLevelOrder.back()];
  if (count == 0 || legs.empty()) return -1;
  const size_t records = count / legs.size();
  // The kinds are the same for every threshold: all are positive.
  const std::vector<BuildEvaluator::PieceKind> kinds =
      evaluators.front().KindsOf(kLevelOrder.back(), legs);
  const int last = kLevelOrder.back();
  for (size_t r = 0; r < records && best < top; ++r) {
    if ((r & 63) == 0 && stop.load(std::memory_order_relaxed)) return -1;
    std::array<int, kPartCount> ids = search.Build(r);
    ids[last] = -1;
    // A build out of the bound's reach for the lowest tier still open is out of it for every
    // higher one: more of the last skill is needed, and nothing else changes.
    const BuildEvaluator& lowest = evaluators[best + 1];
    const BuildShape without = lowest.ShapeOf(ids);
    for (const BuildEvaluator::PieceKind& kind : kinds) {
      if (best == top) break;
      if (lowest.Hopeless(lowest.ShapeWith(without, ids[kBody], kind.Best))) continue;
      for (size_t member : kind.Members) {
        ids[last] = legs[member];
        for (int t = top; t > best; --t) {
          if (evaluators[t].Evaluate(ids)) {
            best = t;
            break;
          }
        }
        if (best == top) break;
      }
    }
  }
  return best;
}

}  // namespace vexa
