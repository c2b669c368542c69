// WeightedSlotBound: proves, for most builds that the decoration fitting would reject after a
// long search, that no decorations in their free slots can activate every requested skill.
//
// Give each requested skill a weight of zero or more, and call what a decoration adds toward a
// skill (for a negative skill, what it takes away) its help there. A plan that activates every
// skill places decorations whose weighted help is at least the weighted need: the points each
// skill still lacks, less its surplus where it has more than enough. No holder takes more
// weighted help than the best decorations that fit in it, so when the weighted need exceeds
// what the holders can take, no plan exists. That holds for any weights; the per-skill and
// per-slot bounds of the fitting are such weights, fixed in advance. Here the weights come from
// a small linear program (the best weights when every slot is pooled), solved for a build that
// the weights kept so far do not rule out. Weights that ruled a build out are kept and tried
// first on later builds, which lack much the same points.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/match_condition.h"

namespace vexa {

class WeightedSlotBound {
 public:
  struct Decoration {
    int Size = 0;
    // What placing it adds toward each position: its points there, negated for a position
    // with a negative threshold.
    std::array<int, kMaxRequestedSkills> Help{};
  };

  // Positions 0..count-1 take part.
  WeightedSlotBound(int count, const std::vector<Decoration>& decorations);

  // True when no placement of decorations can meet `need` (per position: the help still
  // needed, negative for a surplus) in `holders` (holders with 0..3 free slots) and a body
  // with `bodySlots` free slots whose decorations count `bodyMultiple` times.
  bool RulesOut(const std::array<int, kMaxRequestedSkills>& need, const std::array<int, 4>& holders,
                int bodySlots, int bodyMultiple);

  // The same question asked of the weights kept so far alone, solving nothing: a true answer is
  // RulesOut's, a false one says nothing.
  bool RulesOutByKept(const std::array<int, kMaxRequestedSkills>& need,
                      const std::array<int, 4>& holders, int bodySlots, int bodyMultiple) const;

  long long Solved() const { return solved_; }

 private:
  struct Weights {
    std::array<double, kMaxRequestedSkills> PerSkill{};
    std::array<double, 4> Holder{};  // the most weighted help a holder with 0..3 slots takes
    bool Bounded = false;            // false: a decoration that takes no slot helps
  };

  Weights MakeWeights(const std::array<double, kMaxRequestedSkills>& perSkill) const;
  bool Proves(const Weights& weights, const std::array<int, kMaxRequestedSkills>& need,
              const std::array<int, 4>& holders, int bodySlots, int bodyMultiple) const;
  // The weights that maximise the weighted need while no decoration's weighted help exceeds its
  // size. False when there are none worth trying.
  bool Solve(const std::array<int, kMaxRequestedSkills>& need,
             std::array<double, kMaxRequestedSkills>& perSkill);

  static constexpr size_t kKept = 16;

  int count_;
  std::vector<Decoration> decorations_;
  std::vector<Weights> kept_;  // most recently useful first
  long long solved_ = 0;
  // Scratch of the linear program, kept to spare allocations.
  std::vector<double> table_;
  std::vector<double> bounds_;
  std::vector<int> basic_;
};

}  // namespace vexa
