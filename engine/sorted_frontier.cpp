#include "engine/sorted_frontier.h"

#include <algorithm>
#include <cstdint>

#include "engine/frontier_index.h"

namespace vexa {
namespace {

// The lanes of the frontier index: the points turned so that more is always better, then the
// slot total at lane kMaxRequestedSkills, as ParetoFrontier packs them.
using Key = std::array<int16_t, 16>;

std::vector<PartialBuild> OneByOne(int count,
                                   const std::array<int, kMaxRequestedSkills>& thresholds,
                                   const std::vector<PartialBuild>& records) {
  ParetoFrontier frontier(count, thresholds, records.size());
  for (const PartialBuild& record : records) frontier.Offer(record);
  return frontier.TakeRecords();
}

// The positions of `sums`, highest sum first, equal sums in position order.
std::vector<uint32_t> StrongestFirst(const std::vector<int>& sums) {
  std::vector<uint32_t> order(sums.size());
  if (sums.empty()) return order;
  const auto [low, high] = std::minmax_element(sums.begin(), sums.end());
  const size_t range = static_cast<size_t>(*high - *low) + 1;
  if (range > sums.size() * 4 + 1024) {
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint32_t>(i);
    std::stable_sort(order.begin(), order.end(),
                     [&sums](uint32_t a, uint32_t b) { return sums[a] > sums[b]; });
    return order;
  }
  // A counting sort: the sums span few values.
  std::vector<uint32_t> start(range + 1, 0);
  for (int sum : sums) ++start[static_cast<size_t>(*high - sum) + 1];
  for (size_t v = 1; v <= range; ++v) start[v] += start[v - 1];
  for (size_t i = 0; i < sums.size(); ++i) {
    order[start[static_cast<size_t>(*high - sums[i])]++] = static_cast<uint32_t>(i);
  }
  return order;
}

}  // namespace

std::vector<PartialBuild> FrontierOf(int count,
                                     const std::array<int, kMaxRequestedSkills>& thresholds,
                                     const std::vector<PartialBuild>& records) {
  for (int k = 0; k < count; ++k) {
    if (thresholds[k] == 0) return OneByOne(count, thresholds, records);
  }
  std::vector<Key> keys(records.size());
  std::vector<int> sums(records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    if (!ParetoFrontier::PackLanes(count, thresholds, records[i], keys[i].data())) {
      return OneByOne(count, thresholds, records);
    }
    int sum = keys[i][kMaxRequestedSkills];
    for (int k = 0; k < count; ++k) sum += keys[i][k];
    sums[i] = sum;
  }
  FrontierIndex index(ParetoFrontier::IndexedLanes(count), records.size());
  std::vector<uint8_t> kept(records.size(), 0);
  for (uint32_t i : StrongestFirst(sums)) {
    // A record that beats another has the higher sum, so it was looked at first.
    if (index.FirstCovering(keys[i].data()) != FrontierIndex::kNone) continue;
    if (!index.Add(keys[i].data())) return OneByOne(count, thresholds, records);
    kept[i] = 1;
  }
  std::vector<PartialBuild> frontier;
  for (size_t i = 0; i < records.size(); ++i) {
    if (kept[i]) frontier.push_back(records[i]);
  }
  return frontier;
}

}  // namespace vexa
