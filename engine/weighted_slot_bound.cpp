#include "engine/weighted_slot_bound.h"

#include <algorithm>
#include <cmath>

namespace vexa {
namespace {

// Pivots of the linear program at most; Bland's rule ends it well before, this only guards
// against rounding.
constexpr int kMostPivots = 64;
constexpr double kEpsilon = 1e-9;

}  // namespace

WeightedSlotBound::WeightedSlotBound(int count, const std::vector<Decoration>& decorations)
    : count_(std::clamp(count, 0, kMaxRequestedSkills)), decorations_(decorations) {}

WeightedSlotBound::Weights WeightedSlotBound::MakeWeights(
    const std::array<double, kMaxRequestedSkills>& perSkill) const {
  Weights weights;
  weights.PerSkill = perSkill;
  weights.Bounded = true;
  std::array<double, 4> bySize{};  // the best single decoration of each size (none: 0)
  for (const Decoration& deco : decorations_) {
    double help = 0.0;
    for (int k = 0; k < count_; ++k) help += perSkill[k] * deco.Help[k];
    if (deco.Size >= 1 && deco.Size <= 3) {
      bySize[deco.Size] = std::max(bySize[deco.Size], help);
    } else if (help > 0.0) {
      weights.Bounded = false;  // it would be placed without taking a slot
    }
  }
  weights.Holder = {0.0, bySize[1], std::max(bySize[2], 2 * bySize[1]),
                    std::max({bySize[3], bySize[2] + bySize[1], 3 * bySize[1]})};
  return weights;
}

bool WeightedSlotBound::Proves(const Weights& weights,
                               const std::array<int, kMaxRequestedSkills>& need,
                               const std::array<int, 4>& holders, int bodySlots,
                               int bodyMultiple) const {
  if (!weights.Bounded) return false;
  double needed = 0.0;
  for (int k = 0; k < count_; ++k) needed += weights.PerSkill[k] * need[k];
  const double taken = holders[1] * weights.Holder[1] + holders[2] * weights.Holder[2] +
                       holders[3] * weights.Holder[3] +
                       bodyMultiple * weights.Holder[std::clamp(bodySlots, 0, 3)];
  // The margin keeps rounding from ever ruling out a build that fits exactly.
  return needed > taken + 1e-7 * (1.0 + std::fabs(taken));
}

bool WeightedSlotBound::RulesOutByKept(const std::array<int, kMaxRequestedSkills>& need,
                                       const std::array<int, 4>& holders, int bodySlots,
                                       int bodyMultiple) const {
  for (const Weights& weights : kept_) {
    if (Proves(weights, need, holders, bodySlots, bodyMultiple)) return true;
  }
  return false;
}

bool WeightedSlotBound::RulesOut(const std::array<int, kMaxRequestedSkills>& need,
                                 const std::array<int, 4>& holders, int bodySlots,
                                 int bodyMultiple) {
  for (size_t i = 0; i < kept_.size(); ++i) {
    if (Proves(kept_[i], need, holders, bodySlots, bodyMultiple)) {
      std::rotate(kept_.begin(), kept_.begin() + static_cast<long>(i),
                  kept_.begin() + static_cast<long>(i) + 1);
      return true;
    }
  }
  std::array<double, kMaxRequestedSkills> perSkill{};
  if (!Solve(need, perSkill)) return false;
  Weights weights = MakeWeights(perSkill);
  if (!Proves(weights, need, holders, bodySlots, bodyMultiple)) return false;
  if (kept_.size() == kKept) kept_.pop_back();
  kept_.insert(kept_.begin(), weights);
  return true;
}

// Maximise sum(need[k] * w[k]) over w >= 0 with, for every decoration, its weighted help at most
// its size: the simplex method on the dictionary of the slack form, started at w = 0 (every
// size is positive), with Bland's rule. Row i is basic_[i] = bounds_[i] - sum_j table_[i][j]
// x(nonbasic_[j]); variables 0..count-1 are the weights, count.. the slacks.
bool WeightedSlotBound::Solve(const std::array<int, kMaxRequestedSkills>& need,
                              std::array<double, kMaxRequestedSkills>& perSkill) {
  ++solved_;
  const int n = count_;
  std::array<int, kMaxRequestedSkills> nonbasic{};
  std::array<double, kMaxRequestedSkills> cost{};
  for (int j = 0; j < n; ++j) {
    nonbasic[j] = j;
    cost[j] = need[j];
  }
  table_.clear();
  bounds_.clear();
  basic_.clear();
  for (const Decoration& deco : decorations_) {
    if (deco.Size < 1 || deco.Size > 3) continue;
    for (int j = 0; j < n; ++j) table_.push_back(deco.Help[j]);
    bounds_.push_back(deco.Size);
    basic_.push_back(n + static_cast<int>(basic_.size()));
  }
  const size_t m = bounds_.size();
  for (int pivot = 0; pivot < kMostPivots; ++pivot) {
    int entering = -1;
    for (int j = 0; j < n; ++j) {
      if (cost[j] > kEpsilon && (entering < 0 || nonbasic[j] < nonbasic[entering])) entering = j;
    }
    if (entering < 0) break;  // optimal
    long leaving = -1;
    double best = 0.0;
    for (size_t i = 0; i < m; ++i) {
      const double a = table_[i * n + entering];
      if (a <= kEpsilon) continue;
      const double ratio = bounds_[i] / a;
      if (leaving < 0 || ratio < best - kEpsilon ||
          (ratio <= best + kEpsilon && basic_[i] < basic_[leaving])) {
        leaving = static_cast<long>(i);
        best = ratio;
      }
    }
    if (leaving < 0) return false;  // unbounded: some need no decoration can meet
    double* row = &table_[static_cast<size_t>(leaving) * n];
    const double p = row[entering];
    bounds_[leaving] /= p;
    for (int j = 0; j < n; ++j) row[j] = j == entering ? 1.0 / p : row[j] / p;
    for (size_t i = 0; i < m; ++i) {
      if (static_cast<long>(i) == leaving) continue;
      double* other = &table_[i * n];
      const double a = other[entering];
      if (a == 0.0) continue;
      bounds_[i] -= a * bounds_[leaving];
      for (int j = 0; j < n; ++j) other[j] = j == entering ? -a / p : other[j] - a * row[j];
    }
    const double c = cost[entering];
    for (int j = 0; j < n; ++j) cost[j] = j == entering ? -c / p : cost[j] - c * row[j];
    std::swap(nonbasic[entering], basic_[leaving]);
  }
  perSkill.fill(0.0);
  bool any = false;
  for (size_t i = 0; i < m; ++i) {
    if (basic_[i] < n && bounds_[i] > 0.0) {
      perSkill[basic_[i]] = bounds_[i];
      any = true;
    }
  }
  return any;
}

}  // namespace vexa
