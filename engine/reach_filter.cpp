#include "engine/reach_filter.h"

#include <algorithm>

#include "engine/evaluation.h"
#include "engine/skill_point_tables.h"

namespace vexa {

ReachFilter::ReachFilter(const SkillPointTables& tables, const BuildEvaluator& judge,
                         int searchPositions,
                         const std::array<std::vector<int>, kPartCount>& candidates) {
  const int count = judge.Positions();
  if (count != searchPositions || count == 0) return;
  // A record's slot total sums the tables' slots, which the judge reads as 0..3: a negative
  // count would make a record look poorer than the judge sees it, so it leaves every record
  // kept.
  for (int part = 0; part < kPartCount; ++part) {
    for (int id : candidates[part]) {
      if (id >= 0 && id < kEquipIdLimit && tables.EquipSlotNum[part][id] < 0) return;
    }
  }
  // The most a body-doubling piece takes from any body (none counts 0), and the body slots
  // that count once more per doubling piece.
  std::array<int, kMaxRequestedSkills> bestBody{};
  int bodySlots = 0;
  for (int id : candidates[kBody]) {
    const BuildEvaluator::Piece body = judge.PieceOf(kBody, id);
    for (int k = 0; k < count; ++k) bestBody[k] = std::max(bestBody[k], body.Points[k]);
    bodySlots = std::max(bodySlots, body.Slots);
  }
  // Per part: its best points at each position and its most slots; parts with a doubling
  // piece count the body's slots once more.
  std::array<std::array<int, kMaxRequestedSkills>, kPartCount> best{};
  std::array<int, kPartCount> slots{};
  int doublingSlots = 0;
  for (int part = 0; part < kPartCount; ++part) {
    bool first = true;
    bool doubles = false;
    for (int id : candidates[part]) {
      const BuildEvaluator::Piece piece = judge.PieceOf(part, id);
      for (int k = 0; k < count; ++k) {
        const int points = piece.Doubler ? bestBody[k] : piece.Points[k];
        best[part][k] = first ? points : std::max(best[part][k], points);
      }
      first = false;
      slots[part] = std::max(slots[part], piece.Slots);
      doubles = doubles || piece.Doubler;
    }
    if (doubles) doublingSlots += bodySlots;
  }
  for (int k = 0; k < count; ++k) {
    if (judge.Threshold(k) > 0) positive_.push_back(k);
  }
  if (positive_.empty()) return;
  const int mostSlots = kPartCount * kMaxSlots;
  for (size_t level = 0; level < kLevelOrder.size(); ++level) {
    std::array<int, kMaxRequestedSkills> later{};
    int laterSlots = judge.FixedSlots() + doublingSlots;
    for (size_t next = level + 1; next < kLevelOrder.size(); ++next) {
      const int part = kLevelOrder[next];
      for (int k = 0; k < count; ++k) later[k] += best[part][k];
      laterSlots += slots[part];
    }
    Level& need = levels_[level];
    need.BySlots.resize(mostSlots + 1);
    for (int own = 0; own <= mostSlots; ++own) {
      for (int k : positive_) {
        need.BySlots[own][k] = judge.Threshold(k) - later[k] - judge.CharmPoints()[k] -
                               judge.RaiseInSlots(k, own + laterSlots);
      }
    }
  }
  active_ = true;
}

}  // namespace vexa
