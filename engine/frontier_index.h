// FrontierIndex: answers the two questions an offer asks of a Pareto frontier,
// "which is the first record that covers this key" and "which records does this key cover",
// without comparing the key with every record.
//
// Keys are small vectors of 16-bit lanes where more is better. For each lane and each value v
// between the lowest and the highest value the lane has held, one bitset marks the records
// (by their position in insertion order) whose value is at least v. The records covering a key
// are then the AND over the lanes of "at least the key's value", and the records a key covers
// the AND of the complements of "at least the key's value plus one"; the first set bit of the
// first answer is the first coverer in insertion order. A lane whose values spread over more
// than kMaxSpread values makes the index give up (Add returns false): the frontier then scans.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vexa {

class FrontierIndex {
 public:
  static constexpr int kMaxSpread = 1024;
  static constexpr size_t kNone = SIZE_MAX;

  // `lanes`: the positions of the keys that take part (at most 16). Room is kept for
  // `expectedSize` records (up to kMostWordsReserved words), so that the bitsets are not
  // copied as they grow; pages are only taken as bits are written.
  FrontierIndex(std::vector<int> lanes, size_t expectedSize)
      : lanes_(std::move(lanes)),
        values_(lanes_.size()),
        wordsReserved_(std::min((expectedSize + kBlock * 64 - 1) / (kBlock * 64) * kBlock,
                                kMostWordsReserved)) {
    alive_.reserve(wordsReserved_);
  }

  // Records `key` as the record at position Size(); false (and nothing recorded) when a lane's
  // spread would grow past kMaxSpread.
  bool Add(const int16_t* key);
  // The record at `position` has left the frontier.
  void Remove(size_t position) { alive_[position / 64] &= ~(uint64_t{1} << (position % 64)); }
  size_t Size() const { return size_; }

  // The first live record whose every lane is at least `key`'s; kNone when there is none.
  size_t FirstCovering(const int16_t* key) const;
  // The live records whose every lane is at most `key`'s, in insertion order.
  void CoveredBy(const int16_t* key, std::vector<size_t>& positions) const;

 private:
  // Words the questions take at a time.
  static constexpr size_t kBlock = 16;
  // Room kept in every bitset at most (65,536 records): there may be thousands of bitsets.
  static constexpr size_t kMostWordsReserved = 1024;

  struct Bits {
    std::vector<uint64_t> Words;  // as many as alive_ has
    size_t Count = 0;             // records ever added to it
  };
  struct Lane {
    int Low = 0;
    int High = -1;              // empty: no value yet
    std::vector<Bits> AtLeast;  // [v - Low]: records with value >= v
  };

  // The bitsets one question combines, at most one per lane.
  struct Sets {
    static constexpr size_t kMax = 16;
    const uint64_t* set[kMax];
    size_t counts[kMax];
    size_t count = 0;
    void Add(const Bits& bits) {
      set[count] = bits.Words.data();
      counts[count] = bits.Count;
      ++count;
    }
    // Puts first the set that clears the most: the smallest, or for complemented use the
    // largest.
    void MostSelectiveFirst(bool complemented);
  };

  // An empty bitset of the current length with room for the expected records.
  Bits NewBits(size_t count) const;
  // Puts in `m` the live records of the block at word `w` that are in every set (or, when
  // complemented, in none); false when there are none.
  template <bool kComplemented>
  bool LiveIn(const Sets& sets, size_t w, uint64_t (&m)[kBlock]) const;

  std::vector<int> lanes_;
  std::vector<Lane> values_;
  // Words every bitset is made with room for.
  size_t wordsReserved_;
  std::vector<uint64_t> alive_;
  size_t size_ = 0;
};

}  // namespace vexa
