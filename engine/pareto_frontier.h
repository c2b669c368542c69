// The Pareto frontier of one level of the combination search.
//
// Records are partial builds measured on the requested skills' points and the slot total. A
// record that an earlier one covers (is no worse in every measure) never joins the frontier, and
// a record that beats frontier records in every measure takes their places; of two equal records
// the first stays. Only the frontier is extended at the next level, so what lies below it is not
// kept: a covered record is counted and dropped.
//
// Nearly every offer is decided against thousands of frontier records when the requested skills
// have little to do with each other. The frontier's points are therefore kept packed, compared
// several lanes at a time, and once the frontier is wide an index answers "is there a record
// covering this one" and "the records this one dominates" without comparing it with every
// record. Points that do not fit the packed lanes (and skills whose threshold is 0, which only
// ever compare equal) are compared one by one instead.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/frontier_index.h"
#include "engine/match_condition.h"
#include "store/shared_types.h"

namespace vexa {

// A combination of pieces, one per part chosen so far (0 for a part not chosen yet), with its
// armour points for each requested skill position and its slot total.
struct PartialBuild {
  std::array<int, kPartCount> EquipIDs{};
  std::array<int, kMaxRequestedSkills> SkillPoints{};
  int SlotTotal = 0;
};

class ParetoFrontier {
 public:
  // Positions 0..count-1 of the records' SkillPoints are compared; a position with a positive
  // threshold prefers more points, a negative one fewer, and a zero one only ever compares
  // equal. More slots are always better. Room is kept for `expectedOffers` records (pages are
  // only taken as records are written), so the frontier is not copied as it grows.
  ParetoFrontier(int count, const std::array<int, kMaxRequestedSkills>& thresholds,
                 size_t expectedOffers = 0);

  // Offers a record: dropped when a frontier record covers it, otherwise appended to the
  // frontier, which loses the records it dominates.
  void Offer(const PartialBuild& candidate);

  // The packed form of `record` in `lanes` (16 of them): its points at 0..count-1 turned so
  // that more is always better, its slot total at kMaxRequestedSkills, 0 elsewhere. False when
  // one of them does not fit 16 bits.
  static bool PackLanes(int count, const std::array<int, kMaxRequestedSkills>& thresholds,
                        const PartialBuild& record, int16_t* lanes);
  // The lanes of that packed form that take part in a frontier index: the points at
  // 0..count-1, then the slot total.
  static std::vector<int> IndexedLanes(int count);

  // Records offered so far.
  long long Offered() const { return offered_; }
  // The frontier in the order its records joined it. Leaves the frontier empty.
  std::vector<PartialBuild> TakeRecords();

 private:
  // Points turned so that more is always better (a negative skill's points are negated), then
  // the slot total; unused lanes are 0. Two vectors of eight lanes each, the width that plain
  // x86-64 compares in one instruction.
  typedef int16_t Half __attribute__((vector_size(16)));
  struct Lanes {
    Half Low;
    Half High;
  };

  bool Pack(const PartialBuild& record, Lanes& key) const;
  void OfferPacked(const PartialBuild& candidate, Lanes key);
  void OfferUnpacked(const PartialBuild& candidate);
  // Appends the candidate and retires the positions in dominated_.
  void Append(const PartialBuild& candidate);
  // Compares one by one from now on: for points beyond the packed lanes.
  void StopPacking();
  void Compact();
  // Builds the index anew over the live records, strongest first.
  void BuildIndex();
  // +1 when `e` covers `c` (dominates or equals it), -1 when `c` dominates `e`, 0 otherwise.
  int Compare(const PartialBuild& e, const PartialBuild& c) const;

  int count_;
  std::array<int, kMaxRequestedSkills> thresholds_;
  bool packed_ = true;
  long long offered_ = 0;
  // One entry per position, in the order the records joined; a record that later lost its
  // place keeps its position, retired, until the next compaction.
  std::vector<PartialBuild> records_;
  std::vector<Lanes> keys_;  // while packed
  std::vector<uint8_t> live_;
  size_t retired_ = 0;
  std::vector<size_t> dominated_;  // scratch: positions the candidate dominates
  // Once the frontier is wide, the index answers what the scan would; null before that and
  // after the points spread too far for it (the scan then goes on).
  std::unique_ptr<FrontierIndex> index_;
  bool indexGivenUp_ = false;
  // The index's positions are not the frontier's: record of each index position, and index
  // position of each record.
  static constexpr uint32_t kNotIndexed = UINT32_MAX;
  std::vector<uint32_t> indexed_;
  std::vector<uint32_t> indexOf_;
  size_t rebuildAt_ = 0;
  size_t expectedOffers_;
};

}  // namespace vexa
