// HighestThresholdFound (search_run.h): which of a skill's tiers some build of the search
// reaches. The answer is the highest tier any build reaches, so the builds are taken record by
// record of the last ranked level, as the level's frontier finds them, rather than in the
// search's order: the legs of one record share the rest of the build, and the first bound of
// the fitting is asked once per kind of leg (slots and body doubling, with the best points of
// its legs) before any leg of it is judged. Once the highest tier is met, the rest of the
// level is never ranked.
#include <algorithm>
#include <vector>

#include "engine/combination_search.h"
#include "engine/evaluation.h"
#include "engine/reach_filter.h"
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
  const int last = kLevelOrder.back();
  const std::vector<int>& legs = inputs.Lists.PrunedCandidates[last];
  if (legs.empty()) return -1;
  // The kinds are the same for every threshold: all are positive.
  const std::vector<BuildEvaluator::PieceKind> kinds = evaluators.front().KindsOf(last, legs);
  const int top = static_cast<int>(thresholds.size()) - 1;
  int best = -1;
  // The last level's builds are each waist record with each leg; the search ends at the first
  // build of the highest tier.
  auto judge = [&](const PartialBuild& record) {
    std::array<int, kPartCount> ids = record.EquipIDs;
    ids[last] = -1;
    // A build out of the bound's reach for the lowest tier still open is out of it for every
    // higher one: more of the last skill is needed, and nothing else changes.
    const BuildEvaluator& lowest = evaluators[best + 1];
    const BuildShape without = lowest.ShapeOf(ids);
    for (const BuildEvaluator::PieceKind& kind : kinds) {
      if (lowest.Hopeless(lowest.ShapeWith(without, ids[kBody], kind.Best))) continue;
      for (size_t member : kind.Members) {
        ids[last] = legs[member];
        for (int t = top; t > best; --t) {
          if (evaluators[t].Evaluate(ids)) {
            best = t;
            break;
          }
        }
        if (best == top) return false;
      }
    }
    return true;
  };
  // Records that cannot reach the lowest tier are never ranked. (A search per tier, the
  // highest first, would drop more for the higher tiers, but costs twice as much and more
  // wherever the highest is out of reach.)
  const ReachFilter filter(tables, evaluators.front(), static_cast<int>(found.size()),
                           inputs.Lists.PrunedCandidates);
  CombinationSearch search(tables, found, inputs.Lists.PrunedCandidates, stop, {});
  if (!search.VisitLastRanked(judge, filter)) return -1;
  return best;
}

}  // namespace vexa
