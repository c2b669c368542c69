#include "engine/dominance_tree.h"

#include <cstring>
#include <limits>

namespace vexa {
namespace {

// Below this many top-level records a scan costs less than keeping the index.
constexpr size_t kIndexFrom = 128;

void LanesOf(const void* key, int16_t (&lanes)[16]) { std::memcpy(lanes, key, sizeof(lanes)); }

template <typename V>
bool AnyLane(V mask) {
  uint64_t words[sizeof(V) / sizeof(uint64_t)];
  std::memcpy(words, &mask, sizeof(words));
  uint64_t any = 0;
  for (uint64_t w : words) any |= w;
  return any != 0;
}

// Appends the arena record `index` to the Dominated list of `parent`.
void AppendDominated(std::vector<PartialBuild>& arena, PartialBuild& parent, uint32_t index) {
  if (parent.LastDominated == PartialBuild::kNone) {
    parent.FirstDominated = index;
  } else {
    arena[parent.LastDominated].Sibling = index;
  }
  parent.LastDominated = index;
}

}  // namespace

DominanceTree::DominanceTree(std::vector<PartialBuild>& arena, int count,
                             const std::array<int, kMaxRequestedSkills>& thresholds,
                             TopLevel topLevel)
    : arena_(arena), count_(count), thresholds_(thresholds), packed_(topLevel == TopLevel::Packed) {
  // A threshold of 0 only ever compares equal, which the packed order cannot express.
  for (int k = 0; k < count_; ++k) {
    if (thresholds_[k] == 0) packed_ = false;
  }
}

int DominanceTree::Compare(const PartialBuild& e, const PartialBuild& c) const {
  int better = 0, worse = 0, equal = 0;
  for (int k = 0; k < count_; ++k) {
    const int ep = e.SkillPoints[k];
    const int cp = c.SkillPoints[k];
    if (ep == cp) {
      ++equal;
    } else if (thresholds_[k] > 0) {
      ep > cp ? ++better : ++worse;
    } else if (thresholds_[k] < 0) {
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
  const int all = count_ + 1;
  if ((better > 0 && better + equal == all) || equal == all) return 1;
  if (worse > 0 && worse + equal == all) return -1;
  return 0;
}

bool DominanceTree::Pack(const PartialBuild& record, Lanes& key) const {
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

void DominanceTree::Insert(const PartialBuild& candidate) {
  Lanes key;
  if (packed_ && !Pack(candidate, key)) UseListsOnly();
  if (packed_) {
    InsertPacked(candidate, key);
  } else {
    InsertThroughLists(&root_, PartialBuild::kNone, candidate);
  }
}

void DominanceTree::InsertPacked(const PartialBuild& candidate, Lanes c) {
  // The top level holds no two records where one covers the other, so a record that covers
  // the candidate and one that the candidate dominates never both exist: the first coverer,
  // if any, is where the candidate goes, and otherwise it takes over every record it dominates.
  if (!index_ && !indexGivenUp_ && top_.size() >= kIndexFrom) BuildIndex();
  int16_t lanes[16];
  static_assert(sizeof(Lanes) == sizeof(lanes));
  LanesOf(&c, lanes);
  dominated_.clear();
  if (index_) {
    const size_t first = index_->FirstCovering(lanes);
    if (first != TopLevelIndex::kNone) {
      InsertThroughLists(nullptr, top_[first].Record, candidate);
      return;
    }
    index_->CoveredBy(lanes, dominated_);
  } else {
    for (size_t i = 0; i < top_.size(); ++i) {
      const TopEntry& entry = top_[i];
      if (entry.Record == PartialBuild::kNone) continue;
      // Lanes where the entry is below the candidate, and where it is above.
      const bool anyBelow = AnyLane(entry.Key.Low < c.Low) || AnyLane(entry.Key.High < c.High);
      if (!anyBelow) {
        InsertThroughLists(nullptr, entry.Record, candidate);
        return;
      }
      const bool anyAbove = AnyLane(entry.Key.Low > c.Low) || AnyLane(entry.Key.High > c.High);
      if (!anyAbove) dominated_.push_back(i);
    }
  }

  PartialBuild stored = candidate;
  stored.FirstDominated = stored.LastDominated = stored.Sibling = PartialBuild::kNone;
  for (size_t i : dominated_) {
    const uint32_t index = top_[i].Record;
    arena_[index].Sibling = PartialBuild::kNone;
    AppendDominated(arena_, stored, index);
    top_[i].Record = PartialBuild::kNone;
    if (index_) index_->Remove(i);
  }
  removed_ += dominated_.size();
  const auto index = static_cast<uint32_t>(arena_.size());
  arena_.push_back(stored);
  top_.push_back({c, index});
  if (index_ && !index_->Add(lanes)) {
    index_.reset();  // the points spread too far: scanning from here on
    indexGivenUp_ = true;
  }
  // The index keeps positions, so the top level is compacted only while there is none.
  if (!index_ && removed_ > 64 && removed_ * 2 > top_.size()) Compact();
}

void DominanceTree::BuildIndex() {
  std::vector<int> used;
  for (int k = 0; k < count_; ++k) used.push_back(k);
  used.push_back(kMaxRequestedSkills);  // the slot total
  index_ = std::make_unique<TopLevelIndex>(std::move(used));
  for (size_t i = 0; i < top_.size(); ++i) {
    int16_t lanes[16];
    LanesOf(&top_[i].Key, lanes);
    if (!index_->Add(lanes)) {
      index_.reset();
      indexGivenUp_ = true;
      return;
    }
    if (top_[i].Record == PartialBuild::kNone) index_->Remove(i);
  }
}

void DominanceTree::InsertThroughLists(PartialBuild* outsideRoot, uint32_t nodeIndex,
                                       PartialBuild candidate) {
  candidate.FirstDominated = candidate.LastDominated = candidate.Sibling = PartialBuild::kNone;
  PartialBuild* node = outsideRoot ? outsideRoot : &arena_[nodeIndex];
  if (outsideRoot) nodeIndex = PartialBuild::kNone;  // kNone: the outside root
  for (;;) {
    uint32_t previous = PartialBuild::kNone;
    uint32_t current = node->FirstDominated;
    uint32_t descendInto = PartialBuild::kNone;
    while (current != PartialBuild::kNone) {
      PartialBuild& e = arena_[current];
      const uint32_t following = e.Sibling;
      const int verdict = Compare(e, candidate);
      if (verdict > 0) {
        descendInto = current;
        break;
      }
      if (verdict < 0) {
        // C dominates E: E moves below C (C keeps it when it is stored).
        if (previous == PartialBuild::kNone) {
          node->FirstDominated = following;
        } else {
          arena_[previous].Sibling = following;
        }
        if (node->LastDominated == current) node->LastDominated = previous;
        e.Sibling = PartialBuild::kNone;
        AppendDominated(arena_, candidate, current);
      } else {
        previous = current;
      }
      current = following;
    }
    if (descendInto == PartialBuild::kNone) break;
    nodeIndex = descendInto;
    node = &arena_[nodeIndex];
  }
  // No record of `node` covers C: store C and append it to the node's list.
  const auto stored = static_cast<uint32_t>(arena_.size());
  arena_.push_back(candidate);  // may move the arena: `node` is looked up again below
  PartialBuild& parent = nodeIndex == PartialBuild::kNone ? *outsideRoot : arena_[nodeIndex];
  AppendDominated(arena_, parent, stored);
}

void DominanceTree::Compact() {
  std::erase_if(top_, [](const TopEntry& entry) { return entry.Record == PartialBuild::kNone; });
  removed_ = 0;
}

void DominanceTree::UseListsOnly() {
  root_ = Root();
  packed_ = false;
  index_.reset();
  top_.clear();
  removed_ = 0;
}

PartialBuild DominanceTree::Root() {
  if (!packed_) return root_;
  PartialBuild root;
  for (const TopEntry& entry : top_) {
    if (entry.Record == PartialBuild::kNone) continue;
    arena_[entry.Record].Sibling = PartialBuild::kNone;
    AppendDominated(arena_, root, entry.Record);
  }
  return root;
}

}  // namespace vexa
