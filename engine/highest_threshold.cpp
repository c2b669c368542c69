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
namespace {

// The legs that the bound cannot tell apart but by their points.
struct LegKind {
  int Slots = 0;
  bool Doubler = false;
  std::array<int, kMaxRequestedSkills> Best{};  // the most (or, for a negative skill, fewest)
  std::vector<int> Legs;
};

std::vector<LegKind> KindsOf(const std::vector<int>& legs,
                             const std::vector<RequestedSkill>& skills,
                             const BuildEvaluator& evaluator) {
  std::vector<LegKind> kinds;
  const int last = kLevelOrder.back();
  for (int id : legs) {
    const BuildEvaluator::Piece piece = evaluator.PieceOf(last, id);
    auto kind = std::find_if(kinds.begin(), kinds.end(), [&piece](const LegKind& k) {
      return k.Slots == piece.Slots && k.Doubler == piece.Doubler;
    });
    if (kind == kinds.end()) {
      kinds.push_back({piece.Slots, piece.Doubler, piece.Points, {}});
      kind = kinds.end() - 1;
    }
    for (size_t k = 0; k < skills.size() && k < kMaxRequestedSkills; ++k) {
      kind->Best[k] = skills[k].Threshold < 0 ? std::min(kind->Best[k], piece.Points[k])
                                              : std::max(kind->Best[k], piece.Points[k]);
    }
    kind->Legs.push_back(id);
  }
  return kinds;
}

}  // namespace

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
  // The kinds' points are those of the tables, the same for every threshold.
  const std::vector<LegKind> kinds = KindsOf(legs, inputs.Skills, evaluators.front());
  const int last = kLevelOrder.back();
  for (size_t r = 0; r < records && best < top; ++r) {
    if ((r & 63) == 0 && stop.load(std::memory_order_relaxed)) return -1;
    std::array<int, kPartCount> ids = search.Build(r);
    ids[last] = -1;
    // A build out of the bound's reach for the lowest tier still open is out of it for every
    // higher one: more of the last skill is needed, and nothing else changes.
    const BuildEvaluator& lowest = evaluators[best + 1];
    const BuildShape without = lowest.ShapeOf(ids);
    for (const LegKind& kind : kinds) {
      if (best == top) break;
      if (lowest.Hopeless(
              lowest.ShapeWith(without, ids[kBody], kind.Best, kind.Slots, kind.Doubler))) {
        continue;
      }
      for (int leg : kind.Legs) {
        ids[last] = leg;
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
