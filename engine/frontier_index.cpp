#include "engine/frontier_index.h"

#include <algorithm>
#include <bit>
#include <iterator>

namespace vexa {

FrontierIndex::Bits FrontierIndex::NewBits(size_t count) const {
  Bits bits;
  bits.Words.reserve(std::max(wordsReserved_, alive_.size()));
  bits.Words.assign(alive_.size(), 0);
  bits.Count = count;
  return bits;
}

bool FrontierIndex::Add(const int16_t* key) {
  // Refuse before changing anything.
  for (size_t l = 0; l < lanes_.size(); ++l) {
    const Lane& lane = values_[l];
    const int v = key[lanes_[l]];
    const int low = lane.High < lane.Low ? v : std::min(lane.Low, v);
    const int high = lane.High < lane.Low ? v : std::max(lane.High, v);
    if (high - low + 1 > kMaxSpread) return false;
  }
  const size_t position = size_++;
  const uint64_t bit = uint64_t{1} << (position % 64);
  if (alive_.size() * 64 < size_) {
    // Every bitset has as many words as the live set, a whole number of blocks, so the
    // questions read them unchecked.
    alive_.resize(alive_.size() + kBlock, 0);
    for (Lane& lane : values_) {
      for (Bits& set : lane.AtLeast) set.Words.resize(alive_.size(), 0);
    }
  }
  alive_[position / 64] |= bit;
  for (size_t l = 0; l < lanes_.size(); ++l) {
    Lane& lane = values_[l];
    const int v = key[lanes_[l]];
    if (lane.High < lane.Low) {
      lane.Low = lane.High = v;
      lane.AtLeast.assign(1, NewBits(0));
    } else if (v < lane.Low) {
      // Every record so far has at least any value below the old lowest (but not those still
      // to come).
      std::vector<Bits> below;
      for (int value = v; value < lane.Low; ++value) {
        Bits all = NewBits(position);
        std::fill_n(all.Words.begin(), position / 64, ~uint64_t{0});
        if (position % 64) all.Words[position / 64] = (uint64_t{1} << (position % 64)) - 1;
        below.push_back(std::move(all));
      }
      lane.AtLeast.insert(lane.AtLeast.begin(), std::make_move_iterator(below.begin()),
                          std::make_move_iterator(below.end()));
      lane.Low = v;
    } else if (v > lane.High) {
      while (lane.AtLeast.size() < static_cast<size_t>(v - lane.Low + 1)) {
        lane.AtLeast.push_back(NewBits(0));
      }
      lane.High = v;
    }
    for (int value = lane.Low; value <= v; ++value) {
      Bits& set = lane.AtLeast[static_cast<size_t>(value - lane.Low)];
      set.Words[position / 64] |= bit;
      ++set.Count;
    }
  }
  return true;
}

// A block of words at a time, without a branch per word: a block that a set empties ends.
template <bool kComplemented>
bool FrontierIndex::LiveIn(const Sets& sets, size_t w, uint64_t (&m)[kBlock]) const {
  std::copy_n(alive_.data() + w, kBlock, m);
  for (size_t s = 0; s < sets.count; ++s) {
    const uint64_t* set = sets.set[s] + w;
    uint64_t all = 0;
    for (size_t j = 0; j < kBlock; ++j) all |= (m[j] &= kComplemented ? ~set[j] : set[j]);
    if (!all) return false;
  }
  return true;
}

size_t FrontierIndex::FirstCovering(const int16_t* key) const {
  Sets sets;
  for (size_t l = 0; l < lanes_.size(); ++l) {
    const Lane& lane = values_[l];
    const int v = key[lanes_[l]];
    if (lane.High < lane.Low || v > lane.High) return kNone;  // nobody reaches v
    if (v <= lane.Low) continue;                              // everybody does
    sets.Add(lane.AtLeast[static_cast<size_t>(v - lane.Low)]);
  }
  sets.MostSelectiveFirst(false);
  for (size_t w = 0; w < alive_.size(); w += kBlock) {
    uint64_t m[kBlock];
    if (!LiveIn<false>(sets, w, m)) continue;
    for (size_t j = 0; j < kBlock; ++j) {
      if (m[j]) return (w + j) * 64 + static_cast<size_t>(std::countr_zero(m[j]));
    }
  }
  return kNone;
}

void FrontierIndex::CoveredBy(const int16_t* key, std::vector<size_t>& positions) const {
  positions.clear();
  Sets above;  // records with more than the key's value
  for (size_t l = 0; l < lanes_.size(); ++l) {
    const Lane& lane = values_[l];
    const int v = key[lanes_[l]];
    if (lane.High < lane.Low || v >= lane.High) continue;  // nobody has more
    if (v < lane.Low) return;                              // everybody has more
    above.Add(lane.AtLeast[static_cast<size_t>(v + 1 - lane.Low)]);
  }
  above.MostSelectiveFirst(true);
  for (size_t w = 0; w < alive_.size(); w += kBlock) {
    uint64_t m[kBlock];
    if (!LiveIn<true>(above, w, m)) continue;
    for (size_t j = 0; j < kBlock; ++j) {
      for (uint64_t bits = m[j]; bits; bits &= bits - 1) {
        positions.push_back((w + j) * 64 + static_cast<size_t>(std::countr_zero(bits)));
      }
    }
  }
}

void FrontierIndex::Sets::MostSelectiveFirst(bool complemented) {
  // A set that clears most bits first ends most blocks early. Counts include records that
  // have left, which only makes the order approximate, never the answer different. An
  // insertion sort: there are at most sixteen.
  for (size_t i = 1; i < count; ++i) {
    const uint64_t* s = set[i];
    const size_t c = counts[i];
    size_t j = i;
    for (; j > 0 && (complemented ? counts[j - 1] < c : counts[j - 1] > c); --j) {
      set[j] = set[j - 1];
      counts[j] = counts[j - 1];
    }
    set[j] = s;
    counts[j] = c;
  }
}

}  // namespace vexa
