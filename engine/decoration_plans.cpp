// The list form of decoration fitting, which fixes the plans shown for a build and their order:
// every plan is kept with its decoration counts, the body pass adds body fillings for each
// position in turn, and the main pass replaces each plan that still needs points by its
// completions.
#include <algorithm>

#include "engine/evaluation.h"

namespace vexa {

class BuildEvaluator::PlanLister {
 public:
  PlanLister(const BuildEvaluator& evaluator, const BuildShape& shape)
      : e_(evaluator), shape_(shape), mult_(shape.Doublers + 1) {}

  std::vector<DecoPlanEntries> Run() {
    Plan first;
    first.State.Holders = shape_.Holders;
    first.State.BodyFree = shape_.BodySlots;
    first.Outside.assign(e_.decos_.size(), 0);
    first.Body.assign(e_.decos_.size(), 0);
    plans_.push_back(std::move(first));
    BodyPass();
    if (!MainPass()) return {};
    return PassingPlans();
  }

 private:
  struct Plan {
    FitState State;
    std::vector<uint16_t> Outside;  // count per decoration, outside the body
    std::vector<uint16_t> Body;     // count per decoration, in the body
    bool Deleted = false;
  };

  int NeedOf(int k, const FitState& state) const {
    return e_.skills_[k].Threshold - shape_.Have[k] - state.Points[k];
  }

  // For each position, every plan so far gets its body fillings added after it.
  void BodyPass() {
    for (int k = 0; k < e_.count_; ++k) {
      const size_t existing = plans_.size();
      for (size_t p = 0; p < existing; ++p) {
        const int need = NeedOf(k, plans_[p].State);
        if (e_.AsksForDecorations(k, need) && plans_[p].State.BodyFree > 0) {
          FillBody(plans_[p], 0, k, need);
        }
      }
    }
  }

  // Every partial filling is a plan of its own. `plan` is a copy: plans_ grows meanwhile.
  void FillBody(Plan plan, size_t start, int k, int need) {
    for (size_t i = start; i < e_.decos_.size(); ++i) {
      const Deco& deco = e_.decos_[i];
      if (deco.Points[k] <= 0) continue;
      Plan next = plan;
      next.State.BodyFree -= deco.Size;
      if (next.State.BodyFree < 0) continue;
      ++next.Body[i];
      for (int j = 0; j < e_.count_; ++j) next.State.Points[j] += mult_ * deco.Adds[j];
      plans_.push_back(next);
      const int rest = need - mult_ * deco.Points[k];
      if (next.State.BodyFree > 0 && rest > 0) FillBody(std::move(next), i, k, rest);
    }
  }

  // For each position, a plan that still needs points is replaced by its completions. False
  // when no plan is left.
  bool MainPass() {
    for (int k = 0; k < e_.count_; ++k) {
      for (size_t p = 0; p < plans_.size(); ++p) {
        if (plans_[p].Deleted) continue;
        const int need = NeedOf(k, plans_[p].State);
        if (!e_.AsksForDecorations(k, need)) continue;
        Plan plan = plans_[p];
        plans_[p].Deleted = true;
        FillMain(std::move(plan), 0, k, need);
      }
      std::erase_if(plans_, [](const Plan& plan) { return plan.Deleted; });
      if (plans_.empty()) return false;
    }
    return true;
  }

  void FillMain(Plan plan, size_t start, int k, int need) {
    for (size_t i = start; i < e_.decos_.size(); ++i) {
      const Deco& deco = e_.decos_[i];
      if (deco.Points[k] <= 0) continue;
      Plan next = plan;
      if (TakeHolder(next.State.Holders, deco.Size) < 0) continue;
      ++next.Outside[i];
      for (int j = 0; j < e_.count_; ++j) next.State.Points[j] += deco.Adds[j];
      const int rest = need - deco.Points[k];
      if (rest <= 0) {
        plans_.push_back(std::move(next));
      } else {
        FillMain(std::move(next), i, k, rest);
      }
    }
  }

  std::vector<DecoPlanEntries> PassingPlans() const {
    std::vector<DecoPlanEntries> result;
    for (const Plan& plan : plans_) {
      if (!e_.PassesFinalCheck(shape_, plan.State)) continue;
      DecoPlanEntries entries;
      for (size_t i = 0; i < e_.decos_.size(); ++i) {
        const int id = e_.decos_[i].Id;
        if (plan.Outside[i] > 0) entries.push_back({id, plan.Outside[i]});
        if (plan.Body[i] > 0) {
          entries.push_back(DecoPlanEntry::InBody(id, shape_.Doublers, plan.Body[i]));
        }
      }
      result.push_back(std::move(entries));
    }
    return result;
  }

  const BuildEvaluator& e_;
  const BuildShape& shape_;
  const int mult_;
  std::vector<Plan> plans_;
};

std::vector<DecoPlanEntries> BuildEvaluator::PlanDecorations(
    const std::array<int, kPartCount>& equipIds) const {
  const BuildShape shape = ShapeOf(equipIds);
  if (shape.AllActive) return {};
  return PlanLister(*this, shape).Run();
}

}  // namespace vexa
