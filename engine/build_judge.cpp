#include "engine/build_judge.h"

#include <algorithm>
#include <climits>

#include "engine/build_filter.h"
#include "engine/skill_point_tables.h"

namespace vexa {

BuildJudge::BuildJudge(const SkillPointTables& tables, const std::vector<RequestedSkill>& skills,
                       const std::vector<int>& relevantDecos, const StoneSpec& stone,
                       int weaponSlotNum, bool autoWeaponSlots, const BuildFilter* filter)
    : tables_(tables),
      stone_(stone),
      filter_(filter && !filter->LetsEverythingPass() ? filter : nullptr),
      evaluator_(tables, skills, relevantDecos, stone, weaponSlotNum),
      weaponSlotNum_(weaponSlotNum) {
  if (autoWeaponSlots) {
    for (int slots = 0; slots < kMaxSlots; ++slots) {
      fewer_.emplace_back(tables, skills, relevantDecos, stone, slots);
    }
  }
}

int8_t BuildJudge::Judge(const std::array<int, kPartCount>& equipIds) {
  if (filter_ && !filter_->ReachesFloors(equipIds)) return kRejected;
  if (!Passes(evaluator_, equipIds)) return kRejected;
  for (size_t slots = 0; slots < fewer_.size(); ++slots) {
    if (Passes(fewer_[slots], equipIds)) return static_cast<int8_t>(slots);
  }
  return static_cast<int8_t>(weaponSlotNum_);
}

bool BuildJudge::Passes(BuildEvaluator& evaluator, const std::array<int, kPartCount>& equipIds) {
  if (!evaluator.Evaluate(equipIds)) return false;
  if (!filter_ || !filter_->ChecksSkills()) return true;
  // Without decorations that touch the avoided systems, every plan has the pieces' totals there.
  if (!filter_->DecorationsMatter()) return filter_->Avoids(tables_, equipIds, stone_, {});
  const std::vector<DecoPlanEntries> plans = evaluator.PlanDecorations(equipIds);
  if (plans.empty()) return filter_->Avoids(tables_, equipIds, stone_, {});
  return std::any_of(plans.begin(), plans.end(), [&](const DecoPlanEntries& plan) {
    return filter_->Avoids(tables_, equipIds, stone_, plan);
  });
}

const BuildEvaluator& BuildJudge::EvaluatorFor(int weaponSlots) const {
  if (weaponSlots >= 0 && weaponSlots < static_cast<int>(fewer_.size())) {
    return fewer_[weaponSlots];
  }
  return evaluator_;
}

std::vector<DecoPlanEntries> BuildJudge::Plans(const std::array<int, kPartCount>& equipIds,
                                               int weaponSlots) const {
  std::vector<DecoPlanEntries> plans = EvaluatorFor(weaponSlots).PlanDecorations(equipIds);
  if (!filter_ || !filter_->ChecksSkills()) return plans;
  return filter_->AvoidingPlans(tables_, equipIds, stone_, plans);
}

PlanMeasure BuildJudge::Measure(const std::array<int, kPartCount>& equipIds, int weaponSlots) {
  if (filter_ && filter_->ChecksSkills()) {
    return MeasurePlans(tables_, equipIds, stone_, weaponSlots, Plans(equipIds, weaponSlots));
  }
  const BuildShape shape = EvaluatorFor(weaponSlots).ShapeOf(equipIds);
  std::array<int, kMaxRequestedSkills + 7> key{};
  std::copy(shape.Have.begin(), shape.Have.end(), key.begin());
  std::copy(shape.Holders.begin(), shape.Holders.end(), key.begin() + kMaxRequestedSkills);
  key[kMaxRequestedSkills + 4] = shape.BodySlots;
  key[kMaxRequestedSkills + 5] = shape.Doublers;
  key[kMaxRequestedSkills + 6] = weaponSlots;
  auto [at, added] = measures_.try_emplace(key);
  if (added) {
    at->second = MeasurePlans(tables_, equipIds, stone_, weaponSlots, Plans(equipIds, weaponSlots));
  }
  return at->second;
}

EvaluationStats BuildJudge::Stats() const { return evaluator_.Stats(); }

PlanMeasure MeasurePlans(const SkillPointTables& tables,
                         const std::array<int, kPartCount>& equipIds, const StoneSpec& stone,
                         int weaponSlots, const std::vector<DecoPlanEntries>& plans) {
  int total = stone.SlotNum + weaponSlots;
  for (int part = 0; part < kPartCount; ++part) {
    const int id = equipIds[part];
    if (id >= 0 && id < kEquipIdLimit) total += tables.EquipSlotNum[part][id];
  }
  if (plans.empty()) return {total, 0};
  PlanMeasure best{INT_MIN, INT_MAX};
  for (const DecoPlanEntries& plan : plans) {
    int used = 0, placed = 0;
    for (const DecoPlanEntry& entry : plan) {
      const int d = entry.Key % 1000;
      if (d >= 0 && d < kDecoIdLimit) used += tables.Decos[d].SlotNum * entry.Count;
      placed += entry.Count;
    }
    best.FreeSlots = std::max(best.FreeSlots, total - used);
    best.Decorations = std::min(best.Decorations, placed);
  }
  return best;
}

}  // namespace vexa
