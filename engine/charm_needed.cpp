#include "engine/charm_needed.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <tuple>

#include "engine/build_judge.h"
#include "engine/combination_search.h"
#include "engine/evaluation.h"
#include "engine/search_inputs.h"
#include "store/catalogue.h"

namespace vexa {
namespace {

// Whether the search of the inputs finds a build with a charm in place of its own. The builds
// of the combination levels do not depend on the charm (they compare the pieces' points), so
// they are made once; a charm only changes each build's points and holders. Builds of one shape
// are judged once, and of the shapes with the same holders only those no other has more points
// for every skill: the judge takes a build with more points toward each threshold whenever it
// takes one with fewer.
class CharmTrials {
 public:
  CharmTrials(const SkillPointTables& tables, const SearchInputs& inputs,
              const std::atomic<bool>& stop)
      : tables_(tables),
        inputs_(inputs),
        stop_(stop),
        evaluator_(tables, inputs.Skills, inputs.Lists.RelevantDecos, StoneSpec{},
                   inputs.Condition.WeaponSlotNum),
        search_(tables, FoundSkills(inputs), inputs.Lists.PrunedCandidates, stop, {}) {
    int examined = 0;
    ready_ = search_.Run(examined);
    filtered_ = !inputs.Filter.LetsEverythingPass();
  }

  bool Ready() const { return ready_ && !Stopped(); }
  long long Count() const { return count_; }

  bool Finds(int slots, const std::vector<CharmPoints>& skills) {
    std::array<int, 5> key{slots, 0, 0, 0, 0};
    for (size_t s = 0; s < skills.size() && s < 2; ++s) {
      key[1 + 2 * s] = skills[s].System;
      key[2 + 2 * s] = skills[s].Points;
    }
    auto [at, added] = tried_.try_emplace(key, false);
    if (added) {
      ++count_;
      StoneSpec charm;
      charm.StoneLevel = "1";
      charm.SlotNum = slots;
      if (!skills.empty()) charm.SkillRankID1 = skills[0].System;
      if (!skills.empty()) charm.SkillRankPoint1 = skills[0].Points;
      if (skills.size() > 1) charm.SkillRankID2 = skills[1].System;
      if (skills.size() > 1) charm.SkillRankPoint2 = skills[1].Points;
      if (filtered_) {
        at->second = FindsBuild(charm);
      } else if (shapesCollected_) {
        at->second = FindsShape(charm);
      } else {
        // Until a charm finds nothing, the builds themselves are quicker: the first that works
        // ends the scan. After one that found nothing, the shapes are worth making.
        at->second = FindsBuild(charm);
        if (!at->second && !Stopped()) CollectShapes();
      }
    }
    return at->second;
  }

  bool Stopped() const { return stop_.load(std::memory_order_relaxed); }

 private:
  static std::vector<RequestedSkill> FoundSkills(const SearchInputs& inputs) {
    std::vector<RequestedSkill> found;
    for (const RequestedSkill& skill : inputs.Skills) {
      if (skill.Found) found.push_back(skill);
    }
    return found;
  }

  int Sign(int k) const { return inputs_.Skills[k].Threshold < 0 ? -1 : 1; }

  // Points toward each threshold (so that more is better), then the holders, body and doublers.
  using Key = std::array<int, kMaxRequestedSkills + 6>;

  void CollectShapes() {
    shapesCollected_ = true;
    const int count = static_cast<int>(inputs_.Skills.size());
    std::map<std::array<int, 6>, std::vector<BuildShape>> byHolders;
    std::map<Key, bool> seen;
    const size_t builds = search_.BuildCount();
    for (size_t i = 0; i < builds; ++i) {
      if ((i & 4095) == 0 && Stopped()) return;
      const BuildShape shape = evaluator_.ShapeOf(search_.Build(i));
      Key key{};
      for (int k = 0; k < count; ++k) key[k] = Sign(k) * shape.Have[k];
      for (int h = 0; h < 4; ++h) key[kMaxRequestedSkills + h] = shape.Holders[h];
      key[kMaxRequestedSkills + 4] = shape.BodySlots;
      key[kMaxRequestedSkills + 5] = shape.Doublers;
      if (!seen.emplace(key, true).second) continue;
      const std::array<int, 6> holders{shape.Holders[0], shape.Holders[1], shape.Holders[2],
                                       shape.Holders[3], shape.BodySlots,  shape.Doublers};
      byHolders[holders].push_back(shape);
    }
    for (auto& [holders, shapes] : byHolders) {
      // The strongest first, so that a shape meets those that may cover it first.
      auto strength = [this, count](const BuildShape& s) {
        long long sum = 0;
        for (int k = 0; k < count; ++k) sum += Sign(k) * s.Have[k];
        return sum;
      };
      std::stable_sort(shapes.begin(), shapes.end(), [&](const BuildShape& a, const BuildShape& b) {
        return strength(a) > strength(b);
      });
      std::vector<BuildShape> kept;
      for (const BuildShape& shape : shapes) {
        const bool covered = std::any_of(kept.begin(), kept.end(), [&](const BuildShape& other) {
          for (int k = 0; k < count; ++k) {
            if (Sign(k) * other.Have[k] < Sign(k) * shape.Have[k]) return false;
          }
          return true;
        });
        if (!covered) kept.push_back(shape);
      }
      shapes_.insert(shapes_.end(), kept.begin(), kept.end());
    }
  }

  bool FindsShape(const StoneSpec& charm) {
    const int count = static_cast<int>(inputs_.Skills.size());
    const int slots = std::clamp(charm.SlotNum, 0, kMaxSlots);
    for (size_t i = 0; i < shapes_.size(); ++i) {
      if ((i & 255) == 0 && Stopped()) return false;
      BuildShape shape = shapes_[i];
      // The shapes were made with a charm of no slots and no points.
      --shape.Holders[0];
      ++shape.Holders[slots];
      shape.AllActive = true;
      for (int k = 0; k < count; ++k) {
        const int system = inputs_.Skills[k].System;
        if (charm.SkillRankID1 == system) shape.Have[k] += charm.SkillRankPoint1;
        if (charm.SkillRankID2 == system) shape.Have[k] += charm.SkillRankPoint2;
        if (!evaluator_.ActiveAt(k, shape.Have[k])) shape.AllActive = false;
      }
      if (evaluator_.EvaluateShape(shape)) return true;
    }
    return false;
  }

  // Each build judged as the search judges it (with the filter, by its pieces too).
  bool FindsBuild(const StoneSpec& charm) {
    BuildJudge judge(tables_, inputs_.Skills, inputs_.Lists.RelevantDecos, charm,
                     inputs_.Condition.WeaponSlotNum, false, &inputs_.Filter);
    const size_t builds = search_.BuildCount();
    for (size_t i = 0; i < builds; ++i) {
      if ((i & 1023) == 0 && Stopped()) return false;
      if (judge.Judge(search_.Build(i)) != BuildJudge::kRejected) return true;
    }
    return false;
  }

  const SkillPointTables& tables_;
  const SearchInputs& inputs_;
  const std::atomic<bool>& stop_;
  BuildEvaluator evaluator_;  // with no charm: the shapes carry each tried charm's share
  CombinationSearch search_;
  bool ready_ = false;
  bool filtered_ = false;
  bool shapesCollected_ = false;
  std::vector<BuildShape> shapes_;
  std::map<std::array<int, 5>, bool> tried_;
  long long count_ = 0;
};

// The order the charms are listed in.
bool ListedBefore(const NeededCharm& a, const NeededCharm& b, const std::vector<int>& systemOrder) {
  auto place = [&systemOrder](int system) {
    return std::find(systemOrder.begin(), systemOrder.end(), system) - systemOrder.begin();
  };
  auto key = [&place](const NeededCharm& c) {
    const long long first = c.Skills.empty() ? -1 : place(c.Skills[0].System);
    const long long second = c.Skills.size() < 2 ? -1 : place(c.Skills[1].System);
    const int points = c.Skills.empty() ? 0 : c.Skills[0].Points;
    return std::make_tuple(c.TotalPoints(), c.Skills.size(), first, second, points);
  };
  return key(a) < key(b);
}

// The least points in [1, most] for which `finds(points)` holds, or 0 when none does; `finds`
// holds for every number above one for which it holds.
template <typename Finds>
int LeastPoints(int most, Finds finds) {
  if (most < 1 || !finds(most)) return 0;
  int low = 1, high = most;
  while (low < high) {
    const int middle = low + (high - low) / 2;
    if (finds(middle)) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return low;
}

}  // namespace

int NeededCharm::TotalPoints() const {
  int total = 0;
  for (const CharmPoints& skill : Skills) total += skill.Points;
  return total;
}

int MostCharmPoints(const GameCatalogue& catalogue, int system) {
  int most = 0;
  for (const Skill& skill : catalogue.Skills()) {
    if (skill.System == system) most = std::max(most, std::abs(skill.Threshold));
  }
  return most;
}

CharmNeededOutcome FindNeededCharms(const GameCatalogue& catalogue, const SkillPointTables& tables,
                                    const SearchInputs& inputs, const std::atomic<bool>& stop,
                                    int perSlots) {
  CharmNeededOutcome outcome;
  CharmTrials trials(tables, inputs, stop);
  if (!trials.Ready()) {
    outcome.Completed = !stop.load();
    return outcome;
  }
  // The systems of the positive skills, in the request's order, once each.
  std::vector<int> systems;
  for (const RequestedSkill& skill : inputs.Skills) {
    if (skill.Found && skill.Threshold > 0 &&
        std::find(systems.begin(), systems.end(), skill.System) == systems.end()) {
      systems.push_back(skill.System);
    }
  }
  std::vector<int> most;
  for (int system : systems) most.push_back(MostCharmPoints(catalogue, system));

  for (int slots = 0; slots <= kMaxSlots && !trials.Stopped(); ++slots) {
    std::vector<NeededCharm>& listed = outcome.BySlots[slots];
    if (trials.Finds(slots, {})) {
      listed.push_back({slots, {}});
      continue;
    }
    std::vector<NeededCharm> found;
    // A charm of more total points than the last of those already listed cannot be listed.
    auto worstListed = [&found, perSlots]() -> int {
      if (static_cast<int>(found.size()) < perSlots) return 1 << 20;
      std::vector<int> totals;
      for (const NeededCharm& c : found) totals.push_back(c.TotalPoints());
      std::nth_element(totals.begin(), totals.begin() + (perSlots - 1), totals.end());
      return totals[perSlots - 1];
    };
    std::vector<int> single(systems.size(), 0);
    for (size_t i = 0; i < systems.size(); ++i) {
      single[i] = LeastPoints(most[i], [&](int p) {
        return trials.Finds(slots, {{systems[i], p}});
      });
      if (single[i] > 0) found.push_back({slots, {{systems[i], single[i]}}});
    }
    for (size_t i = 0; i < systems.size(); ++i) {
      for (size_t j = i + 1; j < systems.size() && !trials.Stopped(); ++j) {
        // Fewer points than a single charm of the same system needs, or it is not weaker.
        const int mostA = single[i] > 0 ? single[i] - 1 : most[i];
        int below = (single[j] > 0 ? single[j] - 1 : most[j]) + 1;  // b stays under it
        for (int a = 1; a <= mostA && below > 1; ++a) {
          const int highest = std::min(below - 1, worstListed() - a);
          if (highest < 1) break;
          const int b = LeastPoints(highest, [&](int p) {
            return trials.Finds(slots, {{systems[i], a}, {systems[j], p}});
          });
          if (b == 0) continue;
          found.push_back({slots, {{systems[i], a}, {systems[j], b}}});
          below = b;
        }
      }
    }
    std::stable_sort(found.begin(), found.end(), [&](const NeededCharm& a, const NeededCharm& b) {
      return ListedBefore(a, b, systems);
    });
    if (static_cast<int>(found.size()) > perSlots) found.resize(perSlots);
    listed = std::move(found);
  }
  outcome.Completed = !trials.Stopped();
  outcome.Trials = trials.Count();
  return outcome;
}

}  // namespace vexa
