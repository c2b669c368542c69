/*
 * Decides whether a build can be listed and with how many weapon slots, and measures its
 * decoration plans. Judge goes from cheap tests to dear ones: the floors, the evaluator, the skill
 * totals, and planning only when decorations could change the verdict. Plans and Measure answer
 * for the same build at a given number of weapon slots. Plans and measures are kept in maps by
 * shape, which these calls fill and empty, so one judge must not be used by two threads at once.
 */
#include "engine/build_judge.h"

#include <algorithm>
#include <climits>

#include "engine/build_filter.h"
#include "engine/skill_point_tables.h"

namespace vexa {
namespace {

// The shapes whose plans, and whose measures, a judge keeps at most: a wide search meets many
// shapes, and a shape's plans may be thousands.
constexpr size_t kShapesPlanned = 4096;
constexpr size_t kShapesMeasured = 65536;

}  // namespace

// The filter is kept by pointer and must outlive the judge. One that lets everything pass is
// stored as null, so the later tests skip it.
BuildJudge::BuildJudge(const SkillPointTables& tables, const std::vector<RequestedSkill>& skills,
                       const std::vector<int>& relevantDecos, const StoneSpec& stone,
                       int weaponSlotNum, bool autoWeaponSlots, const BuildFilter* filter)
    : tables_(tables),
      stone_(stone),
      filter_(filter && !filter->LetsEverythingPass() ? filter : nullptr),
      evaluator_(tables, skills, relevantDecos, stone, weaponSlotNum),
      weaponSlotNum_(weaponSlotNum) {
  if (autoWeaponSlots) {
    // The evaluator at index n is the one for n weapon slots; EvaluatorFor relies on this. Without
    // autoWeaponSlots the list stays empty and Judge can only answer weaponSlotNum or kRejected.
    for (int slots = 0; slots < kMaxSlots; ++slots) {
      fewer_.emplace_back(tables, skills, relevantDecos, stone, slots);
    }
  }
}

int8_t BuildJudge::Judge(const std::array<int, kPartCount>& equipIds) {
  if (filter_ && !filter_->ReachesFloors(equipIds)) return kRejected;
  std::optional<BuildFilter::BaseTotals> base;  // made once, when asked for
  // The full number of slots goes first, so a build that fails with it is dropped after one pass.
  // The loop then climbs from 0, so the first pass is the fewest slots: a build that fails with 0
  // and 1 but passes with 2 yields 2.
  if (!Passes(weaponSlotNum_, equipIds, base)) return kRejected;
  for (size_t slots = 0; slots < fewer_.size(); ++slots) {
    if (Passes(static_cast<int>(slots), equipIds, base)) return static_cast<int8_t>(slots);
  }
  return static_cast<int8_t>(weaponSlotNum_);
}

bool BuildJudge::Passes(int weaponSlots, const std::array<int, kPartCount>& equipIds,
                        std::optional<BuildFilter::BaseTotals>& base) {
  if (!EvaluatorFor(weaponSlots).Evaluate(equipIds)) return false;
  if (!filter_ || !filter_->ChecksSkills()) return true;
  // Weapon slots add no points themselves, so these totals serve every slot count Judge tries.
  if (!base) base = filter_->TotalsOf(tables_, equipIds, stone_);
  if (base->Refused) return false;
  // Without decorations that touch the avoided systems, every plan has the pieces' totals there.
  if (!filter_->DecorationsMatter()) return filter_->PlanAvoids(tables_, *base, {});
  const std::vector<DecoPlanEntries>& plans = AllPlans(weaponSlots, equipIds);
  // No plan means the build needs no decorations, so its pieces and charm are judged alone.
  if (plans.empty()) return filter_->PlanAvoids(tables_, *base, {});
  return std::any_of(plans.begin(), plans.end(), [&](const DecoPlanEntries& plan) {
    return filter_->PlanAvoids(tables_, *base, plan);
  });
}

BuildEvaluator& BuildJudge::EvaluatorFor(int weaponSlots) {
  if (weaponSlots >= 0 && weaponSlots < static_cast<int>(fewer_.size())) {
    return fewer_[weaponSlots];
  }
  return evaluator_;
}

BuildJudge::ShapeKey BuildJudge::KeyOf(int weaponSlots,
                                       const std::array<int, kPartCount>& equipIds) {
  const BuildShape shape = EvaluatorFor(weaponSlots).ShapeOf(equipIds);
  ShapeKey key{};
  std::copy(shape.Have.begin(), shape.Have.end(), key.begin());
  std::copy(shape.Holders.begin(), shape.Holders.end(), key.begin() + kMaxRequestedSkills);
  key[kMaxRequestedSkills + 4] = shape.BodySlots;
  key[kMaxRequestedSkills + 5] = shape.Doublers;
  // The slot count is part of the key because the same pieces can have other plans with other
  // weapon slots.
  key[kMaxRequestedSkills + 6] = weaponSlots;
  return key;
}

const std::vector<DecoPlanEntries>& BuildJudge::AllPlans(
    int weaponSlots, const std::array<int, kPartCount>& equipIds) {
  // The plans depend on the shape alone.
  if (plans_.size() >= kShapesPlanned) plans_.clear();
  // An empty list of plans is remembered too and not worked out again. The map is emptied before
  // the insertion, so the returned reference holds until a later call empties it; use it before
  // calling again.
  auto [at, added] = plans_.try_emplace(KeyOf(weaponSlots, equipIds));
  if (added) at->second = EvaluatorFor(weaponSlots).PlanDecorations(equipIds);
  return at->second;
}

std::vector<DecoPlanEntries> BuildJudge::Plans(const std::array<int, kPartCount>& equipIds,
                                               int weaponSlots) {
  const std::vector<DecoPlanEntries>& plans = AllPlans(weaponSlots, equipIds);
  if (!filter_ || !filter_->ChecksSkills()) return plans;
  return filter_->AvoidingPlans(tables_, equipIds, stone_, plans);
}

PlanMeasure BuildJudge::Measure(const std::array<int, kPartCount>& equipIds, int weaponSlots) {
  // Which plans count here depends on the build's own skill totals, which builds of one shape need
  // not share. Only the plans are taken from the map; the measure is made anew.
  if (filter_ && filter_->ChecksSkills()) {
    const BuildFilter::BaseTotals base = filter_->TotalsOf(tables_, equipIds, stone_);
    return MeasurePlans(
        tables_, equipIds, stone_, weaponSlots, AllPlans(weaponSlots, equipIds),
        [&](const DecoPlanEntries& plan) { return filter_->PlanAvoids(tables_, base, plan); });
  }
  if (measures_.size() >= kShapesMeasured) measures_.clear();
  auto [at, added] = measures_.try_emplace(KeyOf(weaponSlots, equipIds));
  if (added) {
    // Planned here rather than kept: the measure is all a shape needs from now on.
    at->second = MeasurePlans(tables_, equipIds, stone_, weaponSlots,
                              EvaluatorFor(weaponSlots).PlanDecorations(equipIds));
  }
  return at->second;
}

// Covers evaluator_ alone; work done by the evaluators in fewer_ is not included.
EvaluationStats BuildJudge::Stats() const { return evaluator_.Stats(); }

PlanMeasure MeasurePlans(const SkillPointTables& tables,
                         const std::array<int, kPartCount>& equipIds, const StoneSpec& stone,
                         int weaponSlots, const std::vector<DecoPlanEntries>& plans,
                         const std::function<bool(const DecoPlanEntries&)>& counts) {
  int total = stone.SlotNum + weaponSlots;
  for (int part = 0; part < kPartCount; ++part) {
    const int id = equipIds[part];
    if (id >= 0 && id < kEquipIdLimit) total += tables.EquipSlotNum[part][id];
  }
  PlanMeasure best{INT_MIN, INT_MAX};
  for (const DecoPlanEntries& plan : plans) {
    if (counts && !counts(plan)) continue;
    int used = 0, placed = 0;
    for (const DecoPlanEntry& entry : plan) {
      // Slots are charged by Count alone; the factor in Key raises points, not slots. Key 3012
      // with Count 2 and a one-slot decoration uses 2 slots.
      const int d = entry.Key % 1000;
      if (d >= 0 && d < kDecoIdLimit) used += tables.Decos[d].SlotNum * entry.Count;
      placed += entry.Count;
    }
    // The two bests are taken separately and may come from different plans. With 10 slots, one
    // plan using 8 for 4 decorations and another using 7 for 5 give 3 free slots and 4
    // decorations.
    best.FreeSlots = std::max(best.FreeSlots, total - used);
    best.Decorations = std::min(best.Decorations, placed);
  }
  if (best.FreeSlots == INT_MIN) return {total, 0};  // no plan: none is needed
  return best;
}

}  // namespace vexa
