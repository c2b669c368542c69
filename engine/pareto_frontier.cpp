#include "engine/pareto_frontier.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace vexa {
namespace {

// Below this many frontier positions a scan costs less than keeping the index.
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

}  // namespace

ParetoFrontier::ParetoFrontier(int count, const std::array<int, kMaxRequestedSkills>& thresholds,
                               size_t expectedOffers)
    : count_(count), thresholds_(thresholds), expectedOffers_(expectedOffers) {
  records_.reserve(expectedOffers);
  live_.reserve(expectedOffers);
  keys_.reserve(expectedOffers);
  // A threshold of 0 only ever compares equal, which the packed order cannot express.
  for (int k = 0; k < count_; ++k) {
    if (thresholds_[k] == 0) packed_ = false;
  }
}

int ParetoFrontier::Compare(const PartialBuild& e, const PartialBuild& c) const {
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

bool ParetoFrontier::PackLanes(int count, const std::array<int, kMaxRequestedSkills>& thresholds,
                               const PartialBuild& record, int16_t* lanes) {
  auto fits = [](long long v) {
    return v >= std::numeric_limits<int16_t>::min() && v <= std::numeric_limits<int16_t>::max();
  };
  std::fill_n(lanes, 16, int16_t{0});
  for (int k = 0; k < count; ++k) {
    const long long points = record.SkillPoints[k];
    const long long v = thresholds[k] > 0 ? points : -points;
    if (!fits(v)) return false;
    lanes[k] = static_cast<int16_t>(v);
  }
  if (!fits(record.SlotTotal)) return false;
  lanes[kMaxRequestedSkills] = static_cast<int16_t>(record.SlotTotal);
  return true;
}

std::vector<int> ParetoFrontier::IndexedLanes(int count) {
  std::vector<int> lanes;
  for (int k = 0; k < count; ++k) lanes.push_back(k);
  lanes.push_back(kMaxRequestedSkills);
  return lanes;
}

bool ParetoFrontier::Pack(const PartialBuild& record, Lanes& key) const {
  int16_t lanes[16];
  if (!PackLanes(count_, thresholds_, record, lanes)) return false;
  std::memcpy(&key.Low, lanes, sizeof(key.Low));
  std::memcpy(&key.High, lanes + 8, sizeof(key.High));
  return true;
}

void ParetoFrontier::Offer(const PartialBuild& candidate) {
  ++offered_;
  Lanes key;
  if (packed_ && !Pack(candidate, key)) StopPacking();
  if (packed_) {
    OfferPacked(candidate, key);
  } else {
    OfferUnpacked(candidate);
  }
}

// The frontier holds no two records where one covers the other, so a record that covers the
// candidate and one that the candidate dominates never both exist: the first question that
// finds a coverer ends the offer.
void ParetoFrontier::OfferPacked(const PartialBuild& candidate, Lanes c) {
  if (!indexGivenUp_ && (index_ ? index_->Size() >= rebuildAt_ : records_.size() >= kIndexFrom)) {
    BuildIndex();
  }
  int16_t lanes[16];
  static_assert(sizeof(Lanes) == sizeof(lanes));
  LanesOf(&c, lanes);
  dominated_.clear();
  if (index_) {
    if (index_->FirstCovering(lanes) != FrontierIndex::kNone) return;
    index_->CoveredBy(lanes, dominated_);
    for (size_t& position : dominated_) position = indexed_[position];
  } else {
    for (size_t i = 0; i < keys_.size(); ++i) {
      if (!live_[i]) continue;
      const Lanes& e = keys_[i];
      // Lanes where the frontier record is below the candidate, and where it is above.
      const bool anyBelow = AnyLane(e.Low < c.Low) || AnyLane(e.High < c.High);
      if (!anyBelow) return;
      const bool anyAbove = AnyLane(e.Low > c.Low) || AnyLane(e.High > c.High);
      if (!anyAbove) dominated_.push_back(i);
    }
  }
  keys_.push_back(c);
  Append(candidate);
  if (index_) {
    if (!index_->Add(lanes)) {
      index_.reset();  // the points spread too far: scanning from here on
      indexGivenUp_ = true;
    } else {
      indexOf_.resize(records_.size(), kNotIndexed);
      indexOf_.back() = static_cast<uint32_t>(indexed_.size());
      indexed_.push_back(static_cast<uint32_t>(records_.size() - 1));
    }
  }
  // The index keeps positions, so the frontier is compacted only while there is none.
  if (!index_ && retired_ > 64 && retired_ * 2 > records_.size()) Compact();
}

void ParetoFrontier::OfferUnpacked(const PartialBuild& candidate) {
  dominated_.clear();
  for (size_t i = 0; i < records_.size(); ++i) {
    if (!live_[i]) continue;
    const int verdict = Compare(records_[i], candidate);
    if (verdict > 0) return;
    if (verdict < 0) dominated_.push_back(i);
  }
  Append(candidate);
  if (retired_ > 64 && retired_ * 2 > records_.size()) Compact();
}

void ParetoFrontier::Append(const PartialBuild& candidate) {
  for (size_t i : dominated_) {
    live_[i] = 0;
    if (index_) index_->Remove(indexOf_[i]);
  }
  retired_ += dominated_.size();
  records_.push_back(candidate);
  live_.push_back(1);
}

void ParetoFrontier::BuildIndex() {
  // The index holds the live records strongest first (by the sum of their lanes): a candidate
  // that is covered is most often covered by a strong record, which the question then meets
  // in its first blocks. Records joining later are appended, and the index is built anew each
  // time it has doubled.
  std::vector<uint32_t> order;
  std::vector<int> strength(records_.size());
  for (size_t i = 0; i < records_.size(); ++i) {
    if (!live_[i]) continue;
    order.push_back(static_cast<uint32_t>(i));
    int16_t lanes[16];
    LanesOf(&keys_[i], lanes);
    for (int16_t v : lanes) strength[i] += v;
  }
  std::stable_sort(order.begin(), order.end(),
                   [&strength](uint32_t a, uint32_t b) { return strength[a] > strength[b]; });
  index_ = std::make_unique<FrontierIndex>(IndexedLanes(count_), expectedOffers_);
  indexed_.clear();
  indexOf_.assign(records_.size(), kNotIndexed);
  for (uint32_t i : order) {
    int16_t lanes[16];
    LanesOf(&keys_[i], lanes);
    if (!index_->Add(lanes)) {
      index_.reset();
      indexGivenUp_ = true;
      return;
    }
    indexOf_[i] = static_cast<uint32_t>(indexed_.size());
    indexed_.push_back(i);
  }
  rebuildAt_ = std::max(2 * indexed_.size(), kIndexFrom);
}

void ParetoFrontier::Compact() {
  size_t kept = 0;
  for (size_t i = 0; i < records_.size(); ++i) {
    if (!live_[i]) continue;
    records_[kept] = records_[i];
    if (packed_) keys_[kept] = keys_[i];
    live_[kept] = 1;
    ++kept;
  }
  records_.resize(kept);
  live_.resize(kept);
  if (packed_) keys_.resize(kept);
  retired_ = 0;
}

void ParetoFrontier::StopPacking() {
  packed_ = false;
  index_.reset();
  keys_.clear();
  keys_.shrink_to_fit();
}

std::vector<PartialBuild> ParetoFrontier::TakeRecords() {
  Compact();
  index_.reset();
  keys_.clear();
  live_.clear();
  std::vector<PartialBuild> records = std::move(records_);
  records_.clear();
  return records;
}

}  // namespace vexa
