// The requests the search benchmarks time, shared by search_bench (Google Benchmark, native)
// and core_timing (the same searches timed natively and on the WebAssembly core, side by side).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/match_condition.h"

namespace vexa {

class CMatchDatabase;

constexpr int kAutoSlots = -1;  // 自动: each build with the fewest weapon slots it needs

struct Search {
  const char* label;
  std::vector<std::string> skills;
  int weaponSlots;  // or kAutoSlots
  bool charm;
  bool wide = false;  // on the catalogue where nothing dominates
};

// Every request, the shipped catalogue's first, then the wide ones.
const std::vector<Search>& Searches();

MatchCondition ConditionOf(const Search& search);

// A database in a scratch directory of its own, with a copy of the catalogue `catalogue`.
std::unique_ptr<CMatchDatabase> OpenCopyOf(const std::string& catalogue);

// Stores the benchmark's charm in `db` and puts it in use: three slots, points in 攻击 and 会心.
void UseBenchCharm(CMatchDatabase& db);

}  // namespace vexa
