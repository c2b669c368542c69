#include "engine/search_run.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <string>
#include <thread>

#include "engine/build_judge.h"
#include "engine/search_inputs.h"
#include "engine/second_core.h"
#include "engine/skill_point_tables.h"

namespace vexa {
namespace {

void AddStats(EvaluationStats& sum, const EvaluationStats& more) {
  sum.Hopeless += more.Hopeless;
  sum.PlansCreated += more.PlansCreated;
  sum.Fitted += more.Fitted;
  sum.CacheHits += more.CacheHits;
  sum.RuledOut += more.RuledOut;
}

class SearchRun {
 public:
  SearchRun(const SkillPointTables& tables, const SearchInputs& inputs,
            const std::atomic<bool>& stop, const std::function<void(int)>& progress)
      : tables_(tables), inputs_(inputs), stop_(stop), progress_(progress) {}

  SearchOutcome Run() {
    CombinationSearch search(tables_, FoundSkills(), inputs_.Lists.PrunedCandidates, stop_,
                             [this](int examined) { Progress(examined); });
    const bool completed = search.Run(outcome_.Examined);
    outcome_.Stats.Levels = search.Levels();
    if (!completed) return std::move(outcome_);
    outcome_.Results = EvaluateBuilds(search);
    outcome_.Completed = !Stopped();
    return std::move(outcome_);
  }

 private:
  // Positions of the combination search: the requested skills that have a row, in order.
  std::vector<RequestedSkill> FoundSkills() const {
    std::vector<RequestedSkill> found;
    for (const RequestedSkill& skill : inputs_.Skills) {
      if (skill.Found) found.push_back(skill);
    }
    return found;
  }

  void Progress(int examined) const {
    if (progress_) progress_(examined);
  }
  bool Stopped() const { return stop_.load(std::memory_order_relaxed); }

  BuildJudge MakeJudge() const {
    return BuildJudge(tables_, inputs_.Skills, inputs_.Lists.RelevantDecos, inputs_.Lists.Stone,
                      inputs_.Condition.WeaponSlotNum, inputs_.Condition.AutoWeaponSlots,
                      &inputs_.Filter);
  }

  // Evaluates the complete builds in order until kMaxResults are accepted or the search stops.
  // With automatic weapon slots every build is looked at (not only the first kMaxResults), each
  // sorted by the fewest slots it works with; a full bucket of builds needing none ends the
  // work early.
  std::vector<MatchResult> EvaluateBuilds(const CombinationSearch& search) {
    const MatchCondition& condition = inputs_.Condition;
    BuildJudge judge = MakeJudge();
    std::optional<BuildJudge> helperJudge;  // made once a round is worth sharing
    std::array<std::vector<MatchResult>, kMaxSlots + 1> bySlots;
    const auto full = [&bySlots, &condition] {
      return static_cast<int>(
                 bySlots[condition.AutoWeaponSlots ? 0 : condition.WeaponSlotNum].size()) >=
             kMaxResults;
    };
    // The builds are judged in rounds, shared with a helper thread, and the
    // verdicts are then taken in build order exactly as if judged one by one: the same builds
    // counted, the same progress, the same list. A round may judge builds past the end of the
    // list; rounds start small so that a search that ends early wastes little.
    constexpr size_t kFirstRound = 256, kLargestRound = 16384;
#ifdef __EMSCRIPTEN__
    // A thread's turn costs far more in WebAssembly (a Web Worker, started through the thread
    // that owns it): only the largest rounds are worth sharing there.
    constexpr size_t kShareFrom = kLargestRound;
#else
    constexpr size_t kShareFrom = 512;
#endif
    const bool twoCores = HasSecondCore();
    const size_t count = search.BuildCount();
    std::vector<int8_t> verdicts;
    int& examined = outcome_.Examined;
    SearchStats& stats = outcome_.Stats;
    for (size_t begin = 0, round = kFirstRound; begin < count && !full();
         begin += round, round = std::min(round * 2, kLargestRound)) {
      const size_t end = std::min(count, begin + round);
      verdicts.assign(end - begin, BuildJudge::kRejected);
      // Both threads take the round's builds a block at a time, so that neither waits for
      // the other when the hard builds gather in one part of the round.
      std::atomic<size_t> next{begin};
      std::thread helper;
      if (twoCores && end - begin >= kShareFrom) {
        if (!helperJudge) helperJudge.emplace(MakeJudge());
        helper = std::thread([&, begin, end] {
          JudgeBlocks(*helperJudge, search, begin, end, next, verdicts.data());
        });
      }
      JudgeBlocks(judge, search, begin, end, next, verdicts.data());
      if (helper.joinable()) helper.join();

      for (size_t i = begin; i < end; ++i) {
        if (full()) break;
        ++examined;
        if (examined % 200 == 0) Progress(examined);
        ++stats.BuildsEvaluated;
        const int8_t slots = verdicts[i - begin];
        if (slots != BuildJudge::kRejected) {
          std::vector<MatchResult>& bucket = bySlots[slots];
          if (static_cast<int>(bucket.size()) < kMaxResults) {
            MatchResult result;
            const std::array<int, kPartCount> ids = search.Build(i);
            for (int part = 0; part < kPartCount; ++part) {
              result.EquipIDs[part] = std::to_string(ids[part]);
            }
            result.WeaponSlots = slots;
            bucket.push_back(std::move(result));
          }
        }
        if (Stopped()) break;
      }
      if (Stopped()) break;
    }
    stats.Evaluation = judge.Stats();
    if (helperJudge) AddStats(stats.Evaluation, helperJudge->Stats());
    std::vector<MatchResult> results;
    for (std::vector<MatchResult>& bucket : bySlots) {
      for (MatchResult& result : bucket) {
        if (static_cast<int>(results.size()) == kMaxResults) break;
        results.push_back(std::move(result));
      }
    }
    stats.Accepted = static_cast<long long>(results.size());
    return results;
  }

  // Puts the verdicts on the builds of begin..end-1 that it takes from `next`, a block at a
  // time, at their places in `verdicts` (which starts at `begin`); stops early when the search
  // stops.
  void JudgeBlocks(BuildJudge& judge, const CombinationSearch& search, size_t begin, size_t end,
                   std::atomic<size_t>& next, int8_t* verdicts) const {
    constexpr size_t kBlock = 128;
    for (size_t from = next.fetch_add(kBlock, std::memory_order_relaxed); from < end;
         from = next.fetch_add(kBlock, std::memory_order_relaxed)) {
      const size_t to = std::min(end, from + kBlock);
      for (size_t i = from; i < to; ++i) {
        if (Stopped()) return;
        verdicts[i - begin] = judge.Judge(search.Build(i));
      }
    }
  }

  const SkillPointTables& tables_;
  const SearchInputs& inputs_;
  const std::atomic<bool>& stop_;
  const std::function<void(int)>& progress_;
  SearchOutcome outcome_;
};

}  // namespace

SearchOutcome RunSearch(const SkillPointTables& tables, const SearchInputs& inputs,
                        const std::atomic<bool>& stop, const std::function<void(int)>& progress) {
  return SearchRun(tables, inputs, stop, progress).Run();
}

}  // namespace vexa
