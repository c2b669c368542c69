// Build evaluation and decoration fitting.
//
// A build is judged on the armour and charm points of each requested skill; where they fall
// short, decorations from the relevant list are fitted into the free slots: the body piece's
// slots form one pool whose decorations count once more per body-doubling piece, every other
// piece, the charm and the weapon are holders of up to three slots.
//
// Two rules differ from a literal reading of the fitting procedure, both to avoid plainly wrong
// answers: a requested negative skill never asks for decorations (a negative skill cannot be
// reached with decorations, and a surplus toward it must not reject the build), and the
// plans shown for a result fall back to the search's own skill order when the reordered skills
// find none (see results.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/match_condition.h"
#include "engine/weighted_slot_bound.h"
#include "store/shared_types.h"

namespace vexa {

struct SkillPointTables;

// Everything about one build that decides whether decorations can complete it.
struct BuildShape {
  std::array<int, kMaxRequestedSkills> Have{};  // armour + charm points per position
  std::array<int, 4> Holders{};                 // holders with 0..3 free slots
  int BodySlots = 0;
  int Doublers = 0;
  bool AllActive = false;
};

struct EvaluationStats {
  long long PlansCreated = 0;  // partial and complete fillings made while fitting
  long long Hopeless = 0;      // builds whose slots cannot hold what they lack
  long long Fitted = 0;        // builds that needed fitting (not answered from the cache)
  long long CacheHits = 0;     // builds answered by an earlier build of the same shape
  long long RuledOut = 0;      // of the fitted, those the weighted bound rejected unsearched
};

// Evaluates builds for one set of requested skills, one charm and one weapon. Holds no
// reference to the database: everything it needs is copied in at construction. Not shared
// between threads: the worker and the UI thread each make their own.
class BuildEvaluator {
 public:
  BuildEvaluator(const SkillPointTables& tables, std::vector<RequestedSkill> skills,
                 const std::vector<int>& relevantDecos, const StoneSpec& stone, int weaponSlotNum);

  // Points, holders and body slots of the build with these armour IDs (IDs without a place in
  // the tables count as no piece).
  BuildShape ShapeOf(const std::array<int, kPartCount>& equipIds) const;

  // A piece as the evaluator reads it: its points at each position, its slots (0..3) and
  // whether it doubles the body; zeros for an ID without a place in the tables.
  struct Piece {
    std::array<int, kMaxRequestedSkills> Points{};
    int Slots = 0;
    bool Doubler = false;
  };
  Piece PieceOf(int part, int id) const;
  // Pieces of one part that the first bound below tells apart only by their points (the same
  // slots and body doubling), with a piece as good as each of them: the most points of any
  // toward a positive threshold, the fewest toward a negative one.
  struct PieceKind {
    Piece Best;
    std::vector<std::array<int, kMaxRequestedSkills>> Points;  // each member's
    std::vector<size_t> Members;                               // their places in `ids`
  };
  std::vector<PieceKind> KindsOf(int part, const std::vector<int>& ids) const;

  // The shape of a build that differs from `without` only in the piece of `part` (not the
  // body): `without` is ShapeOf the build with no piece there (ID -1), `bodyId` its body.
  BuildShape ShapeWith(const BuildShape& without, int bodyId, int part, int id) const;
  // The same for a piece as PieceOf gives it (its points are read only when it does not
  // double the body).
  BuildShape ShapeWith(const BuildShape& without, int bodyId, const Piece& piece) const;
  // True when the shape is rejected on its points and slots alone, the first bound Evaluate
  // applies: a build this rejects, Evaluate rejects too.
  bool Hopeless(const BuildShape& shape) const;

  // What the free slots of a shape can still add to each position with a positive threshold
  // (or take from one with a negative threshold), and the units of need they supply, as the
  // first bound of Evaluate reads them: shapes that differ only in their points share one.
  struct SlotReach {
    std::array<int, kMaxRequestedSkills> Raise{};
    std::array<int, kMaxRequestedSkills> Lower{};
    double Units = 0.0;
  };
  SlotReach ReachOf(const BuildShape& shape) const {
    return ReachOf(shape.Holders, shape.BodySlots, shape.Doublers);
  }
  // The units of need that Hopeless sums for the points `have` (the first bound over all
  // positive skills together), and the most units points `added` to them can take off it:
  // the shortfall with the points added is at least the first less the second.
  double Shortfall(const std::array<int, kMaxRequestedSkills>& have) const;
  double UnitsBrought(const std::array<int, kMaxRequestedSkills>& added) const;
  // Hopeless of a shape with the points `have` and the slots that `reach` was made of; false
  // when every skill is active.
  bool Hopeless(const std::array<int, kMaxRequestedSkills>& have, const SlotReach& reach) const;
  // Hopeless for `base` plus each of `added`, all with the slots of `reach`: puts each answer
  // in `hopeless` (one per `added`) and returns whether all are.
  bool MarkHopeless(const std::array<int, kMaxRequestedSkills>& base,
                    const std::vector<std::array<int, kMaxRequestedSkills>>& added,
                    const SlotReach& reach, uint8_t* hopeless) const;

  // True when the build activates every requested skill, with decorations where needed.
  // Builds of the same shape are fitted once.
  bool Evaluate(const std::array<int, kPartCount>& equipIds);
  // The same for a shape (ShapeOf's, or one changed as another charm would change it; its
  // AllActive must say whether every requested skill is active on its points).
  bool EvaluateShape(const BuildShape& shape);
  // Whether the skill at `position` is active at `points`, as the fitting judges it.
  bool ActiveAt(int position, int points) const { return Active(position, points); }

  // The decoration plans that complete the build, in the order the fitting produces them; empty
  // when the build needs no decoration or when no plan works.
  std::vector<DecoPlanEntries> PlanDecorations(const std::array<int, kPartCount>& equipIds) const;

  const EvaluationStats& Stats() const { return stats_; }

  // What the first bound reads of the request, for bounds taken before a build is whole.
  int Positions() const { return count_; }
  int Threshold(int position) const { return skills_[position].Threshold; }
  const std::array<int, kMaxRequestedSkills>& CharmPoints() const { return charmPoints_; }
  // The charm's and the weapon's slots.
  int FixedSlots() const { return charmSlots_ + weaponSlots_; }
  // The most decorations can raise a position with a positive threshold in `slots` free slots,
  // however they are split among holders (a body slot counting once per time it counts).
  int RaiseInSlots(int position, int slots) const;

 private:
  class PlanLister;  // the list form behind PlanDecorations (decoration_plans.cpp)

  struct Deco {
    int Id = 0;
    int Size = 0;
    std::array<int, kMaxRequestedSkills> Points{};  // points in each position's system
    std::array<int, kMaxRequestedSkills> Adds{};    // what placing it adds to each position
  };
  struct FitState {
    std::array<int, kMaxRequestedSkills> Points{};
    std::array<int, 4> Holders{};
    int BodyFree = 0;
  };
  struct ShapeKey {
    std::array<int, kMaxRequestedSkills + 5> Values{};
    bool operator==(const ShapeKey&) const = default;
  };
  struct ShapeKeyHash {
    size_t operator()(const ShapeKey& key) const;
  };

  // Construction, step by step.
  void AddDecoration(const SkillPointTables& tables, int decoId);
  void ComputeBounds();
  void CopyArmour(const SkillPointTables& tables);
  void AddCharm(const StoneSpec& stone);

  bool Active(int position, int points) const;
  bool AsksForDecorations(int position, int need) const;
  bool PassesFinalCheck(const BuildShape& shape, const FitState& state) const;
  // True when no decorations that still fit can make the final check pass: a bound on what
  // the free slots can add (or take away) per skill. Only prunes the depth-first search.
  bool Hopeless(const BuildShape& shape, const FitState& state) const;
  SlotReach ReachOf(const std::array<int, 4>& holders, int bodyFree, int doublers) const;
  // The same question asked of the weighted bound, for a build before any decoration: slower,
  // and far stronger where decorations that raise one skill lower another.
  // `keptOnly`: with the weights that ruled out earlier builds alone, solving nothing.
  bool RuledOutByWeights(const BuildShape& shape, bool keptOnly);

  // Depth-first forms of the body pass and the main pass, stopping at the first plan that
  // passes the final check. They visit exactly the plans the list form makes, less those the
  // bound rules out. `bounded`: the state has already passed the bound.
  bool SearchBody(const BuildShape& shape, int position, const FitState& state,
                  bool bounded = false);
  bool FillBody(const BuildShape& shape, int position, const FitState& state, size_t start,
                int need);
  bool SearchMain(const BuildShape& shape, int position, const FitState& state,
                  bool bounded = false);
  bool FillMain(const BuildShape& shape, int position, const FitState& state, size_t start,
                int need);

  std::vector<RequestedSkill> skills_;
  int count_ = 0;
  std::vector<Deco> decos_;
  // Copies of the armour points of the requested systems, per part and ID.
  std::array<std::vector<std::array<int, kMaxRequestedSkills>>, kPartCount> equipPoints_;
  std::array<std::vector<uint8_t>, kPartCount> equipSlots_;
  std::array<std::vector<uint8_t>, kPartCount> doubler_;
  std::array<int, kMaxRequestedSkills> charmPoints_{};
  // Most points the decorations can add to (raise) or take from (lower) each position in one
  // holder with 0..3 free slots, one decoration or several side by side.
  using PerHolder = std::array<int, 4>;  // by free slots, as BuildShape::Holders
  std::array<PerHolder, kMaxRequestedSkills> raiseIn_{};
  std::array<PerHolder, kMaxRequestedSkills> lowerIn_{};
  // The same bound taken over all positive skills together: a shortfall measured in units of
  // the best raise one slot gives it. The shortfalls' units, summed, cannot exceed the most
  // units the free holders supply (one decoration supplies more than its size only when it
  // raises two requested skills at once).
  std::array<double, kMaxRequestedSkills> bestRaisePerSlot_{};
  std::array<double, kMaxRequestedSkills> raiseUnit_{};  // 1 / bestRaisePerSlot_, or 0
  std::array<double, 4> unitsIn_{};
  int charmSlots_ = 0;
  int weaponSlots_ = 0;
  WeightedSlotBound weighted_;
  std::unordered_map<ShapeKey, bool, ShapeKeyHash> cache_;
  EvaluationStats stats_;
};

// Takes a holder for a decoration of `size` from the counts of holders with 0..3 free slots:
// the smallest that fits, leaving the rest of its slots free. Returns the free slots left, or
// -1 when nothing fits. Sizes other than 1..3 take no holder.
int TakeHolder(std::array<int, 4>& holders, int size);

// Reorders `skillNames` ascending by shortfall (threshold minus the raw armour points, without
// body doubling or charm), with the exchange order of a simple selection sort. `skills` are the
// names resolved (ResolveSkills), in the same order.
void OrderSkillsByShortfall(const SkillPointTables& tables,
                            const std::vector<RequestedSkill>& skills,
                            const std::array<int, kPartCount>& equipIds,
                            std::vector<std::string>& skillNames);

// The armour IDs of a result, read from its texts the way atoi does.
std::array<int, kPartCount> EquipIdsOf(const MatchResult& result);

}  // namespace vexa
