// The dominance tree of one level of the combination search, with a fast top level.
//
// Nearly every insertion is decided on the top level (the frontier), which grows to thousands
// of records when the requested skills have little to do with each other. The top level is
// therefore kept as a compact array of packed points, compared several lanes at a time; the
// records below it stay in the arena's intrusive lists. The resulting tree is the one that
// CombinationSearch::Insert builds from the same insertions, record for record.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/combination_search.h"

namespace vexa {

class LevelTree {
 public:
  // Stores records in `arena`, which must be empty and outlive the tree.
  LevelTree(std::vector<PartialBuild>& arena, int count,
            const std::array<int, kMaxRequestedSkills>& thresholds);

  // Stores a copy of `candidate` in the tree and appends it to the arena.
  void Insert(const PartialBuild& candidate);

  // The root whose Dominated list is the top level, in insertion order. Valid until the next
  // Insert.
  PartialBuild Root();

 private:
  // Points turned so that more is always better (a negative skill's points are negated), then
  // the slot total; unused lanes are 0. Two vectors of eight lanes each, the width that plain
  // x86-64 compares in one instruction.
  typedef int16_t Half __attribute__((vector_size(16)));
  struct Lanes {
    Half Low;
    Half High;
  };
  struct TopEntry {
    Lanes Key;
    uint32_t Record;  // PartialBuild::kNone once the record has moved below another
  };

  bool Pack(const PartialBuild& record, Lanes& key) const;
  // Gives up the packed top level: links it into root_ and inserts through the lists from now on.
  void UseListsOnly();
  void Compact();

  std::vector<PartialBuild>& arena_;
  int count_;
  std::array<int, kMaxRequestedSkills> thresholds_;
  bool packed_ = true;
  std::vector<TopEntry> top_;
  size_t removed_ = 0;
  std::vector<size_t> dominated_;  // scratch: top entries the candidate dominates
  PartialBuild root_;              // used once the packed top level is given up
};

}  // namespace vexa
