#include "engine/combination_search.h"

#include <algorithm>

#include "engine/level_tree.h"
#include "engine/skill_point_tables.h"

namespace vexa {
namespace {

constexpr int kZeroPoints[kSkillSystemLimit] = {};

// How the existing record E compares with the candidate C over the positions and the slot
// total. Returns +1 when E dominates or equals C, -1 when C dominates E, 0 otherwise.
int Compare(const PartialBuild& e, const PartialBuild& c, int count,
            const std::array<int, kMaxRequestedSkills>& thresholds) {
  int better = 0, worse = 0, equal = 0;
  for (int k = 0; k < count; ++k) {
    const int ep = e.SkillPoints[k];
    const int cp = c.SkillPoints[k];
    if (ep == cp) {
      ++equal;
    } else if (thresholds[k] > 0) {
      ep > cp ? ++better : ++worse;
    } else if (thresholds[k] < 0) {
      ep < cp ? ++better : ++worse;
    }
    if (better > 0 && worse > 0) return 0;  // neither can win any more
  }
  if (e.SlotTotal > c.SlotTotal) {
    ++better;
  } else if (e.SlotTotal < c.SlotTotal) {
    ++worse;
  } else {
    ++equal;
  }
  const int all = count + 1;
  if ((better > 0 && better + equal == all) || equal == all) return 1;
  if (worse > 0 && worse + equal == all) return -1;
  return 0;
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

bool CombinationSearch::IsDoubler(int part, int id) const { return tables_.IsBodyDoubler(part, id); }

void CombinationSearch::Insert(std::vector<PartialBuild>& arena, PartialBuild& root,
                               PartialBuild candidate, int count,
                               const std::array<int, kMaxRequestedSkills>& thresholds) {
  InsertFrom(arena, &root, PartialBuild::kNone, std::move(candidate), count, thresholds);
}

void CombinationSearch::InsertBelow(std::vector<PartialBuild>& arena, uint32_t nodeIndex,
                                    PartialBuild candidate, int count,
                                    const std::array<int, kMaxRequestedSkills>& thresholds) {
  InsertFrom(arena, nullptr, nodeIndex, std::move(candidate), count, thresholds);
}

// Starts at `outsideRoot` when given, otherwise at the arena record `nodeIndex`.
void CombinationSearch::InsertFrom(std::vector<PartialBuild>& arena, PartialBuild* outsideRoot,
                                   uint32_t nodeIndex, PartialBuild candidate, int count,
                                   const std::array<int, kMaxRequestedSkills>& thresholds) {
  candidate.FirstDominated = candidate.LastDominated = candidate.Sibling = PartialBuild::kNone;
  PartialBuild* node = outsideRoot ? outsideRoot : &arena[nodeIndex];
  if (outsideRoot) nodeIndex = PartialBuild::kNone;  // kNone: the outside root
  for (;;) {
    uint32_t previous = PartialBuild::kNone;
    uint32_t current = node->FirstDominated;
    uint32_t descendInto = PartialBuild::kNone;
    while (current != PartialBuild::kNone) {
      PartialBuild& e = arena[current];
      const uint32_t following = e.Sibling;
      const int verdict = Compare(e, candidate, count, thresholds);
      if (verdict > 0) {
        descendInto = current;
        break;
      }
      if (verdict < 0) {
        // C dominates E: E moves below C (C keeps it when it is stored).
        if (previous == PartialBuild::kNone) {
          node->FirstDominated = following;
        } else {
          arena[previous].Sibling = following;
        }
        if (node->LastDominated == current) node->LastDominated = previous;
        e.Sibling = PartialBuild::kNone;
        if (candidate.LastDominated == PartialBuild::kNone) {
          candidate.FirstDominated = current;
        } else {
          arena[candidate.LastDominated].Sibling = current;
        }
        candidate.LastDominated = current;
      } else {
        previous = current;
      }
      current = following;
    }
    if (descendInto == PartialBuild::kNone) break;
    nodeIndex = descendInto;
    node = &arena[nodeIndex];
  }
  // No record of `node` dominates or equals C: store C and append it to the node's list.
  const auto stored = static_cast<uint32_t>(arena.size());
  arena.push_back(candidate);  // may move the arena: `node` is looked up again below
  PartialBuild& parent = nodeIndex == PartialBuild::kNone ? *outsideRoot : arena[nodeIndex];
  if (parent.LastDominated == PartialBuild::kNone) {
    parent.FirstDominated = stored;
  } else {
    arena[parent.LastDominated].Sibling = stored;
  }
  parent.LastDominated = stored;
}

bool CombinationSearch::Run(int& examinedCount) {
  examinedCount = 0;
  current_.clear();
  PartialBuild root;  // the last completed level's tree root: no records yet
  std::vector<PartialBuild> next;

  for (size_t level = 0; level < kLevelOrder.size(); ++level) {
    const int part = kLevelOrder[level];
    next.clear();
    LevelTree tree(next, count_, thresholds_);
    const bool firstLevel = root.FirstDominated == PartialBuild::kNone;
    // Every record of the last level is evaluated and none is extended, so its tree would
    // decide nothing: the records are kept in creation order without ranking them.
    const bool lastLevel = level + 1 == kLevelOrder.size();
    if (lastLevel) {
      size_t extended = 0;
      for (uint32_t r = root.FirstDominated; r != PartialBuild::kNone; r = current_[r].Sibling) {
        ++extended;
      }
      next.reserve(std::max<size_t>(extended, 1) * candidates_[part].size());
    }
    auto store = [&](const PartialBuild& record) {
      if (lastLevel) {
        next.push_back(record);
      } else {
        tree.Insert(record);
      }
    };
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
        for (uint32_t p = root.FirstDominated; p != PartialBuild::kNone;
             p = current_[p].Sibling) {
          const PartialBuild& previous = current_[p];
          PartialBuild b;
          b.EquipIDs = previous.EquipIDs;
          b.EquipIDs[part] = id;
          const int* bodyPoints = doubler ? PointsRow(kBody, previous.EquipIDs[kBody]) : nullptr;
          for (int k = 0; k < count_; ++k) {
            b.SkillPoints[k] = previous.SkillPoints[k] +
                               (doubler ? bodyPoints[systems_[k]] : a.SkillPoints[k]);
          }
          b.SlotTotal = previous.SlotTotal + a.SlotTotal;
          ++examinedCount;
          if (examinedCount % 500 == 0 && progress_) progress_(examinedCount);
          store(b);
          if (stop_.load(std::memory_order_relaxed)) break;
        }
      }
      if (stop_.load(std::memory_order_relaxed)) break;
    }
    root = tree.Root();
    current_.swap(next);
    levels_[level].Part = part;
    levels_[level].Records = static_cast<long long>(current_.size());
    long long frontier = 0;
    for (uint32_t r = root.FirstDominated; r != PartialBuild::kNone; r = current_[r].Sibling) {
      ++frontier;
    }
    levels_[level].Frontier = frontier;
    if (stop_.load(std::memory_order_relaxed)) {
      current_.clear();
      return false;
    }
  }
  return true;
}

}  // namespace vexa
