// The second of a search's two steps: the combination search and the evaluation of every
// complete build, over read-only inputs. It reads no database and writes nothing shared, so it
// runs on any thread, and several may run at once over the same inputs.
#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <vector>

#include "engine/combination_search.h"
#include "engine/evaluation.h"
#include "store/shared_types.h"

namespace vexa {

struct SearchInputs;
struct SkillPointTables;

// A search ends after this many accepted builds.
constexpr int kMaxResults = 500;

struct SearchStats {
  std::array<LevelStats, kPartCount> Levels{};
  long long BuildsEvaluated = 0;
  long long Accepted = 0;
  EvaluationStats Evaluation;
};

struct SearchOutcome {
  bool Completed = false;  // false when stopped: the results are then not to be used
  // The accepted builds in the order they were accepted. With automatic weapon slots: the
  // kMaxResults builds that need the fewest, each with the fewest it works with, fewest first.
  std::vector<MatchResult> Results;
  int Examined = 0;  // extension steps and evaluated builds
  SearchStats Stats;
};

// Runs the search of `inputs`. `progress` (may be empty) is called on this thread with the
// examined count so far. Ends early, not Completed, once `stop` is true.
SearchOutcome RunSearch(const SkillPointTables& tables, const SearchInputs& inputs,
                        const std::atomic<bool>& stop, const std::function<void(int)>& progress);

// The last requested skill of `inputs` tried at each of `thresholds` (ascending, all of the
// sign of its own threshold): the index of the highest for which RunSearch would accept at
// least one build, -1 for none (or when stopped). The combination levels compare points by
// the thresholds' signs only, so they are built once; each build is then judged as RunSearch
// judges it, on this thread alone, the higher thresholds first, up to the highest met.
int HighestThresholdFound(const SkillPointTables& tables, const SearchInputs& inputs,
                          const std::vector<int>& thresholds, const std::atomic<bool>& stop);

}  // namespace vexa
