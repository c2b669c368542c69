// CombinationSearch::VisitLastRanked: the levels of the combination search for a caller that
// only asks whether some build will do, the last ranked level handed out as its frontier is
// found. A wide last level is made strongest first, an offer at a time, so that a caller that
// stops early never pays for the rest of it.
#include <algorithm>
#include <cstdint>
#include <queue>

#include "engine/combination_search.h"
#include "engine/frontier_index.h"
#include "engine/reach_filter.h"
#include "engine/skill_point_tables.h"

namespace vexa {
namespace {

// How much a slot weighs against a point in the order a wide level's records are handed out:
// builds that will do tend to leave their decorations plenty of room.
constexpr long long kVisitSlotWeight = 4;

// One candidate's offers, strongest first: the next one's weighted sum and place.
struct Stream {
  long long Sum = 0;
  uint32_t Candidate = 0;
  uint32_t At = 0;  // into the previous level's order, or the candidate's own
};

// The heap's order: the highest sum on top, of equal sums the earlier candidate.
struct Weaker {
  bool operator()(const Stream& a, const Stream& b) const {
    return a.Sum != b.Sum ? a.Sum < b.Sum : a.Candidate > b.Candidate;
  }
};

}  // namespace

bool CombinationSearch::VisitLastRanked(const std::function<bool(const PartialBuild&)>& visit,
                                        const ReachFilter& filter) {
  int examinedCount = 0;
  current_.clear();
  lastBases_ = 0;
  filter_ = &filter;
  const bool completed = VisitLevels(visit, examinedCount);
  filter_ = nullptr;
  current_.clear();
  return completed && !Stopped();
}

bool CombinationSearch::VisitLevels(const std::function<bool(const PartialBuild&)>& visit,
                                    int& examinedCount) {
  // A level the filter empties leaves no build that could do.
  auto emptied = [this] { return current_.empty() && dropped_ > 0; };
  const size_t lastRanked = kLevelOrder.size() - 2;
  for (size_t level = 0; level < lastRanked; ++level) {
    if (!RankLevel(level, examinedCount)) return false;
    if (emptied()) return true;
  }
  const int part = kLevelOrder[lastRanked];
  const size_t offers = std::max<size_t>(current_.size(), 1) * candidates_[part].size();
  if (RankedAllAtOnce(offers) && VisitStrongestFirst(lastRanked, visit)) return true;
  // Otherwise the whole level at once. The records visited so far, if any, are visited again,
  // which changes nothing for a caller that only asks whether some record will do.
  if (!RankLevel(lastRanked, examinedCount)) return false;
  if (emptied()) return true;
  // A level without records leaves the legs alone, as Build makes them: no piece elsewhere.
  if (current_.empty()) {
    visit(PartialBuild{});
    return true;
  }
  for (const PartialBuild& record : current_) {
    if (!visit(record) || Stopped()) break;
  }
  return true;
}

bool CombinationSearch::VisitStrongestFirst(
    size_t level, const std::function<bool(const PartialBuild&)>& visit) const {
  // A record stays on the frontier exactly when no offer of the level beats it in every
  // measure and no earlier one equals it. Taken by a sum of the measures with positive
  // weights, highest first and equal sums in the order the level makes them, no offer can beat
  // one taken before it: each that nothing taken so far covers is on the frontier.
  for (int k = 0; k < count_; ++k) {
    if (thresholds_[k] == 0) return false;  // compared only for equality: not by a sum
  }
  const int part = kLevelOrder[level];
  const std::vector<int>& ids = candidates_[part];
  const std::vector<PartialBuild>& previous = current_;
  // The sum of what more of a system's points is worth, turned as the lanes are.
  auto weigh = [this](const int* points, bool bySystem) {
    long long sum = 0;
    for (int k = 0; k < count_; ++k) {
      const long long v = bySystem ? points[systems_[k]] : points[k];
      sum += thresholds_[k] > 0 ? v : -v;
    }
    return sum;
  };
  std::vector<long long> recordSums(previous.size());
  std::vector<uint32_t> order(previous.size());
  for (size_t r = 0; r < previous.size(); ++r) {
    recordSums[r] =
        weigh(previous[r].SkillPoints.data(), false) + kVisitSlotWeight * previous[r].SlotTotal;
    order[r] = static_cast<uint32_t>(r);
  }
  std::stable_sort(order.begin(), order.end(),
                   [&recordSums](uint32_t a, uint32_t b) { return recordSums[a] > recordSums[b]; });
  // Each candidate's offers come in the previous level's order, but for a body-doubling one,
  // whose points are each record's body's: those are ordered on their own.
  std::vector<long long> ownSums(ids.size());
  std::vector<uint8_t> doubles(ids.size());
  std::vector<std::vector<std::pair<long long, uint32_t>>> doubled(ids.size());
  std::priority_queue<Stream, std::vector<Stream>, Weaker> streams;
  for (size_t c = 0; c < ids.size(); ++c) {
    const long long slots = kVisitSlotWeight * Slots(part, ids[c]);
    Stream first{0, static_cast<uint32_t>(c), 0};
    doubles[c] = IsDoubler(part, ids[c]);
    if (doubles[c]) {
      auto& sums = doubled[c];
      for (size_t r = 0; r < previous.size(); ++r) {
        const int* body = PointsRow(kBody, previous[r].EquipIDs[kBody]);
        sums.emplace_back(recordSums[r] + weigh(body, true) + slots, static_cast<uint32_t>(r));
      }
      std::stable_sort(sums.begin(), sums.end(),
                       [](const auto& a, const auto& b) { return a.first > b.first; });
      if (sums.empty()) continue;
      first.Sum = sums.front().first;
    } else {
      ownSums[c] = weigh(PointsRow(part, ids[c]), true) + slots;
      if (order.empty()) continue;
      first.Sum = recordSums[order.front()] + ownSums[c];
    }
    streams.push(first);
  }

  FrontierIndex index(ParetoFrontier::IndexedLanes(count_), previous.size() * ids.size());
  std::array<int16_t, 16> key{};
  for (size_t taken = 1; !streams.empty(); ++taken) {
    if (taken % 256 == 0 && Stopped()) return true;
    Stream stream = streams.top();
    streams.pop();
    const size_t c = stream.Candidate;
    const bool doubler = doubles[c];
    const uint32_t r = doubler ? doubled[c][stream.At].second : order[stream.At];
    if (++stream.At < previous.size()) {
      stream.Sum =
          doubler ? doubled[c][stream.At].first : recordSums[order[stream.At]] + ownSums[c];
      streams.push(stream);
    }
    // The offer as the level makes it.
    const PartialBuild& base = previous[r];
    PartialBuild offer;
    offer.EquipIDs = base.EquipIDs;
    offer.EquipIDs[part] = ids[c];
    const int* added = PointsRow(doubler ? kBody : part, doubler ? base.EquipIDs[kBody] : ids[c]);
    for (int k = 0; k < count_; ++k)
      offer.SkillPoints[k] = base.SkillPoints[k] + added[systems_[k]];
    offer.SlotTotal = base.SlotTotal + Slots(part, ids[c]);
    if (filter_ && !filter_->Keeps(level, offer)) continue;
    if (!ParetoFrontier::PackLanes(count_, thresholds_, offer, key.data())) return false;
    if (index.FirstCovering(key.data()) != FrontierIndex::kNone) continue;
    if (!index.Add(key.data())) return false;
    if (!visit(offer)) return true;
  }
  return true;
}

}  // namespace vexa
