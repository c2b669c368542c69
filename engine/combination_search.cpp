#include "engine/combination_search.h"

#include <algorithm>

#include "engine/skill_point_tables.h"

namespace vexa {
namespace {

constexpr int kZeroPoints[kSkillSystemLimit] = {};

// The number of records in the Dominated list that starts at `first`.
size_t ListLength(const std::vector<PartialBuild>& arena, uint32_t first) {
  size_t length = 0;
  for (uint32_t r = first; r != PartialBuild::kNone; r = arena[r].Sibling) ++length;
  return length;
}

}  // namespace

CombinationSearch::CombinationSearch(const SkillPointTables& tables,
                                     const std::vector<RequestedSkill>& skills,
                                     const std::array<std::vector<int>, kPartCount>& candidates,
                                     const std::atomic<bool>& stop,
                                     std::function<void(int)> progress)
    : tables_(tables), candidates_(candidates), stop_(stop), progress_(std::move(progress)) {
  for (const RequestedSkill& skill : skills) {
    if (count_ == kMaxRequestedSkills) break;
    systems_[count_] = skill.System;
    thresholds_[count_] = skill.Threshold;
    ++count_;
  }
}

const int* CombinationSearch::PointsRow(int part, int id) const {
  if (id < 0 || id >= kEquipIdLimit) return kZeroPoints;
  return tables_.EquipPoints[part][id];
}

int CombinationSearch::Slots(int part, int id) const {
  return id >= 0 && id < kEquipIdLimit ? tables_.EquipSlotNum[part][id] : 0;
}

bool CombinationSearch::IsDoubler(int part, int id) const {
  return tables_.IsBodyDoubler(part, id);
}

template <typename Store>
bool CombinationSearch::ExtendLevel(int part, const PartialBuild& root, int& examinedCount,
                                    Store&& store) const {
  const bool firstLevel = root.FirstDominated == PartialBuild::kNone;
  for (int id : candidates_[part]) {
    PartialBuild a;
    a.EquipIDs[part] = id;
    const int* points = PointsRow(part, id);
    for (int k = 0; k < count_; ++k) a.SkillPoints[k] = points[systems_[k]];
    a.SlotTotal = Slots(part, id);

    if (firstLevel) {
      store(a);
    } else {
      const bool doubler = IsDoubler(part, id);
      for (uint32_t p = root.FirstDominated; p != PartialBuild::kNone; p = current_[p].Sibling) {
        const PartialBuild& previous = current_[p];
        PartialBuild b;
        b.EquipIDs = previous.EquipIDs;
        b.EquipIDs[part] = id;
        // A body-doubling piece counts the points of the body already chosen.
        const int* added = doubler ? PointsRow(kBody, previous.EquipIDs[kBody]) : nullptr;
        for (int k = 0; k < count_; ++k) {
          b.SkillPoints[k] =
              previous.SkillPoints[k] + (doubler ? added[systems_[k]] : a.SkillPoints[k]);
        }
        b.SlotTotal = previous.SlotTotal + a.SlotTotal;
        ++examinedCount;
        if (examinedCount % 500 == 0 && progress_) progress_(examinedCount);
        store(b);
        if (Stopped()) break;
      }
    }
    if (Stopped()) return false;
  }
  return true;
}

bool CombinationSearch::Run(int& examinedCount) {
  examinedCount = 0;
  current_.clear();
  PartialBuild root;  // the last completed level's tree root: no records yet
  std::vector<PartialBuild> next;

  for (size_t level = 0; level < kLevelOrder.size(); ++level) {
    const int part = kLevelOrder[level];
    next.clear();
    bool completed = true;
    long long frontier = 0;
    if (level + 1 < kLevelOrder.size()) {
      // Room for every record the level can make (within reason), so the arena is not copied
      // as it grows; pages are only taken as records are written.
      constexpr size_t kMostReserved = size_t{1} << 22;
      next.reserve(std::min(kMostReserved, std::max<size_t>(current_.size(), 1) *
                                               std::max<size_t>(candidates_[part].size(), 1)));
      DominanceTree tree(next, count_, thresholds_);
      completed = ExtendLevel(part, root, examinedCount,
                              [&tree](const PartialBuild& record) { tree.Insert(record); });
      root = tree.Root();
      frontier = static_cast<long long>(ListLength(next, root.FirstDominated));
    } else {
      // Every record of the last level is evaluated and none is extended, so a tree would
      // decide nothing: the records are kept in creation order without ranking them.
      next.reserve(std::max<size_t>(ListLength(current_, root.FirstDominated), 1) *
                   candidates_[part].size());
      completed = ExtendLevel(part, root, examinedCount,
                              [&next](const PartialBuild& record) { next.push_back(record); });
      root = PartialBuild{};
    }
    current_.swap(next);
    levels_[level] = {part, static_cast<long long>(current_.size()), frontier};
    if (!completed || Stopped()) {
      current_.clear();
      return false;
    }
  }
  return true;
}

}  // namespace vexa
