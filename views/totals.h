// Sums of points or counts keyed by an ID (a skill system, a material), as the build details
// and the share request add them up. Saved builds may hold any count and key an int holds, so
// sums and products saturate at +-LLONG_MAX instead of overflowing (which keeps llabs defined).
#pragma once

#include <utility>
#include <vector>

namespace vexa {

long long SaturatedAdd(long long a, long long b);
long long SaturatedProduct(long long a, long long b);

// Totals in the order their IDs first appeared.
class Totals {
 public:
  using Entry = std::pair<int, long long>;
  void Add(int id, long long amount);
  const std::vector<std::pair<int, long long>>& Entries() const { return entries_; }

 private:
  std::vector<std::pair<int, long long>> entries_;
};

}  // namespace vexa
