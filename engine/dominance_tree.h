// The dominance tree of one level of the combination search.
//
// Records are partial builds measured on the requested skills' points and the slot total. A
// record that another covers (is no worse in every measure) sits below it, in that record's
// Dominated list; the records of the top level form the frontier that the next level extends.
//
// Nearly every insertion is decided on the top level, which grows to thousands of records when
// the requested skills have little to do with each other. The top level is therefore kept as a
// compact array of packed points, compared several lanes at a time; the records below it stay
// in the arena's intrusive lists. A tree made with TopLevel::Lists keeps the top level in a list
// too: that plain insertion is the reference the packed one must match record for record, and
// the form every tree falls back to when its points do not fit the packed lanes.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/match_condition.h"
#include "engine/top_level_index.h"
#include "store/shared_types.h"

namespace vexa {

// One record of a level. Every record of a level lives in that level's arena; the Dominated
// lists are intrusive singly linked lists through `Sibling`, because each record sits in exactly
// one such list at a time.
struct PartialBuild {
  static constexpr uint32_t kNone = UINT32_MAX;
  std::array<int, kPartCount> EquipIDs{};
  std::array<int, kMaxRequestedSkills> SkillPoints{};
  int SlotTotal = 0;
  uint32_t FirstDominated = kNone;
  uint32_t LastDominated = kNone;
  uint32_t Sibling = kNone;
};

class DominanceTree {
 public:
  enum class TopLevel { Packed, Lists };

  // Stores records in `arena`, which must be empty and outlive the tree. Positions 0..count-1
  // of the records' SkillPoints are compared; a position with a positive threshold prefers more
  // points, a negative one fewer, and a zero one only ever compares equal.
  DominanceTree(std::vector<PartialBuild>& arena, int count,
                const std::array<int, kMaxRequestedSkills>& thresholds,
                TopLevel topLevel = TopLevel::Packed);

  // Stores a copy of `candidate` and appends it to the arena: below the first top-level record
  // that covers it (and so on down), or on the top level, taking over the records it dominates.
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
  void InsertPacked(const PartialBuild& candidate, Lanes key);
  // Gives up the packed top level: links it into root_ and inserts through the lists from now on.
  void UseListsOnly();
  void Compact();
  // Builds the index over the top level as it stands (dead entries keep their positions).
  void BuildIndex();

  // The plain insertion through the Dominated lists, starting at `outsideRoot` when given,
  // otherwise at the arena record `nodeIndex`.
  void InsertThroughLists(PartialBuild* outsideRoot, uint32_t nodeIndex, PartialBuild candidate);
  // +1 when `e` covers `c` (dominates or equals it), -1 when `c` dominates `e`, 0 otherwise.
  int Compare(const PartialBuild& e, const PartialBuild& c) const;

  std::vector<PartialBuild>& arena_;
  int count_;
  std::array<int, kMaxRequestedSkills> thresholds_;
  bool packed_ = true;
  std::vector<TopEntry> top_;
  size_t removed_ = 0;
  std::vector<size_t> dominated_;  // scratch: top entries the candidate dominates
  // Once the top level is wide, the index answers what the scan would; null before that and
  // after the points spread too far for it (the scan then goes on).
  std::unique_ptr<TopLevelIndex> index_;
  bool indexGivenUp_ = false;
  PartialBuild root_;              // the top level while the tree inserts through the lists
};

}  // namespace vexa
