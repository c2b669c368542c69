#include "engine/level_tree.h"

#include <cstring>
#include <limits>

namespace vexa {
namespace {

template <typename V>
bool AnyLane(V mask) {
  uint64_t words[sizeof(V) / sizeof(uint64_t)];
  std::memcpy(words, &mask, sizeof(words));
  uint64_t any = 0;
  for (uint64_t w : words) any |= w;
  return any != 0;
}

}  // namespace

LevelTree::LevelTree(std::vector<PartialBuild>& arena, int count,
                     const std::array<int, kMaxRequestedSkills>& thresholds)
    : arena_(arena), count_(count), thresholds_(thresholds) {
  // A threshold of 0 only ever compares equal, which the packed order cannot express.
  for (int k = 0; k < count_; ++k) {
    if (thresholds_[k] == 0) packed_ = false;
  }
}

bool LevelTree::Pack(const PartialBuild& record, Lanes& key) const {
  int16_t lanes[16] = {};
  auto fits = [](long long v) {
    return v >= std::numeric_limits<int16_t>::min() && v <= std::numeric_limits<int16_t>::max();
  };
  for (int k = 0; k < count_; ++k) {
    const long long points = record.SkillPoints[k];
    const long long v = thresholds_[k] > 0 ? points : -points;
    if (!fits(v)) return false;
    lanes[k] = static_cast<int16_t>(v);
  }
  if (!fits(record.SlotTotal)) return false;
  lanes[kMaxRequestedSkills] = static_cast<int16_t>(record.SlotTotal);
  std::memcpy(&key.Low, lanes, sizeof(key.Low));
  std::memcpy(&key.High, lanes + 8, sizeof(key.High));
  return true;
}

void LevelTree::Insert(const PartialBuild& candidate) {
  Lanes c;
  if (packed_ && !Pack(candidate, c)) UseListsOnly();
  if (!packed_) {
    CombinationSearch::Insert(arena_, root_, candidate, count_, thresholds_);
    return;
  }

  // The top level holds no two records where one covers the other, so a record that covers
  // the candidate and one that the candidate dominates never both exist: the first coverer,
  // if any, is where the candidate goes, and otherwise it takes over every record it dominates.
  dominated_.clear();
  for (size_t i = 0; i < top_.size(); ++i) {
    const TopEntry& entry = top_[i];
    if (entry.Record == PartialBuild::kNone) continue;
    // Lanes where the entry is below the candidate, and where it is above.
    const bool anyBelow = AnyLane(entry.Key.Low < c.Low) || AnyLane(entry.Key.High < c.High);
    if (!anyBelow) {
      CombinationSearch::InsertBelow(arena_, entry.Record, candidate, count_, thresholds_);
      return;
    }
    const bool anyAbove = AnyLane(entry.Key.Low > c.Low) || AnyLane(entry.Key.High > c.High);
    if (!anyAbove) dominated_.push_back(i);
  }

  PartialBuild stored = candidate;
  stored.FirstDominated = stored.LastDominated = stored.Sibling = PartialBuild::kNone;
  for (size_t i : dominated_) {
    const uint32_t index = top_[i].Record;
    arena_[index].Sibling = PartialBuild::kNone;
    if (stored.LastDominated == PartialBuild::kNone) {
      stored.FirstDominated = index;
    } else {
      arena_[stored.LastDominated].Sibling = index;
    }
    stored.LastDominated = index;
    top_[i].Record = PartialBuild::kNone;
  }
  removed_ += dominated_.size();
  const auto index = static_cast<uint32_t>(arena_.size());
  arena_.push_back(stored);
  top_.push_back({c, index});
  if (removed_ > 64 && removed_ * 2 > top_.size()) Compact();
}

void LevelTree::Compact() {
  std::erase_if(top_, [](const TopEntry& entry) { return entry.Record == PartialBuild::kNone; });
  removed_ = 0;
}

void LevelTree::UseListsOnly() {
  root_ = Root();
  packed_ = false;
  top_.clear();
  removed_ = 0;
}

PartialBuild LevelTree::Root() {
  if (!packed_) return root_;
  PartialBuild root;
  for (const TopEntry& entry : top_) {
    if (entry.Record == PartialBuild::kNone) continue;
    arena_[entry.Record].Sibling = PartialBuild::kNone;
    if (root.LastDominated == PartialBuild::kNone) {
      root.FirstDominated = entry.Record;
    } else {
      arena_[root.LastDominated].Sibling = entry.Record;
    }
    root.LastDominated = entry.Record;
  }
  return root;
}

}  // namespace vexa
