#include "engine/match_engine.h"

#include <algorithm>
#include <optional>

#include "engine/build_judge.h"
#include "engine/skill_point_tables.h"
#include "store/match_database.h"

namespace vexa {
namespace {

void AddStats(EvaluationStats& sum, const EvaluationStats& more) {
  sum.Hopeless += more.Hopeless;
  sum.PlansCreated += more.PlansCreated;
  sum.Fitted += more.Fitted;
  sum.CacheHits += more.CacheHits;
}

}  // namespace

CMatchEngine::CMatchEngine(CMatchDatabase& db)
    : db_(db), tables_(std::make_unique<SkillPointTables>()) {
  LoadSkillPointTables(db_.Catalogue(), *tables_);
}

CMatchEngine::~CMatchEngine() {
  Stop();
  WaitForWorker();
}

int CMatchEngine::Start(const MatchCondition& condition, MatchListener* page) {
  WaitForWorker();
  condition_ = condition;
  // With automatic weapon slots the search runs with the most a weapon has: every build that
  // works with fewer works with more. Without decorations the weapon's slots hold nothing.
  if (condition_.AutoWeaponSlots) condition_.WeaponSlotNum = kMaxSlots;
  if (condition_.NoDecorations) condition_.WeaponSlotNum = 0;
  const int failuresBefore = db_.FailureCount();
  BuildCandidates(db_, condition_, lists_);
  skills_ = ResolveSkills(db_.Catalogue(), condition_.SkillNames);
  PruneCandidates(db_, *tables_, skills_, lists_);
  inputsIncomplete_ = db_.FailureCount() != failuresBefore;
  if (condition_.NoDecorations) lists_.RelevantDecos.clear();
  stop_.store(false);
  examinedCount_ = 0;
  stats_ = SearchStats{};
  thread_ = std::thread(&CMatchEngine::SearchWorker, this, page);
  return 0;
}

void CMatchEngine::Stop() { stop_.store(true); }

void CMatchEngine::WaitForWorker() {
  if (thread_.joinable()) thread_.join();
}

void CMatchEngine::SearchWorker(MatchListener* page) {
  // Positions of the combination search: the requested skills that have a row, in order.
  std::vector<RequestedSkill> found;
  for (const RequestedSkill& skill : skills_) {
    if (skill.Found) found.push_back(skill);
  }
  CombinationSearch search(*tables_, found, lists_.PrunedCandidates, stop_, [page](int examined) {
    if (page) page->OnMatchProgress(examined);
  });
  const bool completed = search.Run(examinedCount_);
  stats_.Levels = search.Levels();
  if (!completed) return;  // stopped: nothing is posted

  std::vector<MatchResult> results = EvaluateBuilds(search, page);
  if (stop_.load()) return;
  if (page) page->OnMatchFinished(std::move(results));
}

std::vector<MatchResult> CMatchEngine::EvaluateBuilds(const CombinationSearch& search,
                                                      MatchListener* page) {
  auto makeJudge = [this] {
    return BuildJudge(*tables_, skills_, lists_.RelevantDecos, lists_.Stone,
                      condition_.WeaponSlotNum, condition_.AutoWeaponSlots);
  };
  BuildJudge judge = makeJudge();
  std::optional<BuildJudge> helperJudge;  // made once a round is worth sharing
  // With automatic weapon slots the list is the builds that need the fewest, so every build is
  // looked at (not only the first kMaxResults), each sorted by the fewest slots it works with;
  // a full bucket of builds needing none ends the work early.
  std::array<std::vector<MatchResult>, kMaxSlots + 1> bySlots;
  const auto full = [&bySlots, this] {
    return static_cast<int>(
               bySlots[condition_.AutoWeaponSlots ? 0 : condition_.WeaponSlotNum].size()) >=
           kMaxResults;
  };
  // The builds are judged in rounds, the second half of a round on a helper thread, and the
  // verdicts are then taken in build order exactly as if judged one by one: the same builds
  // counted, the same progress, the same list. A round may judge builds past the end of the
  // list; rounds start small so that a search that ends early wastes little.
  constexpr size_t kFirstRound = 256, kLargestRound = 16384, kShareFrom = 512;
  const bool twoCores = std::thread::hardware_concurrency() > 1;
  const size_t count = search.BuildCount();
  std::vector<int8_t> verdicts;
  for (size_t begin = 0, round = kFirstRound; begin < count && !full();
       begin += round, round = std::min(round * 2, kLargestRound)) {
    const size_t end = std::min(count, begin + round);
    verdicts.assign(end - begin, BuildJudge::kRejected);
    const size_t split = twoCores && end - begin >= kShareFrom ? begin + (end - begin) / 2 : end;
    std::thread helper;
    if (split < end) {
      if (!helperJudge) helperJudge.emplace(makeJudge());
      helper = std::thread([&, split, end] {
        JudgeBuilds(*helperJudge, search, split, end, verdicts.data() + (split - begin));
      });
    }
    JudgeBuilds(judge, search, begin, split, verdicts.data());
    if (helper.joinable()) helper.join();

    for (size_t i = begin; i < end; ++i) {
      if (full()) break;
      ++examinedCount_;
      if (examinedCount_ % 200 == 0 && page) page->OnMatchProgress(examinedCount_);
      ++stats_.BuildsEvaluated;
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
      if (stop_.load(std::memory_order_relaxed)) break;
    }
    if (stop_.load(std::memory_order_relaxed)) break;
  }
  stats_.Evaluation = judge.Stats();
  if (helperJudge) AddStats(stats_.Evaluation, helperJudge->Stats());
  std::vector<MatchResult> results;
  for (std::vector<MatchResult>& bucket : bySlots) {
    for (MatchResult& result : bucket) {
      if (static_cast<int>(results.size()) == kMaxResults) break;
      results.push_back(std::move(result));
    }
  }
  stats_.Accepted = static_cast<long long>(results.size());
  return results;
}

void CMatchEngine::JudgeBuilds(BuildJudge& judge, const CombinationSearch& search, size_t begin,
                               size_t end, int8_t* verdicts) const {
  for (size_t i = begin; i < end; ++i) {
    if (stop_.load(std::memory_order_relaxed)) return;
    verdicts[i - begin] = judge.Judge(search.Build(i));
  }
}

BuildEvaluator CMatchEngine::MakeEvaluator(const StoneSpec& stone, int weaponSlotNum,
                                           const std::vector<std::string>& skillNames) {
  return BuildEvaluator(*tables_, ResolveSkills(db_.Catalogue(), skillNames), lists_.RelevantDecos,
                        stone, weaponSlotNum);
}

bool CMatchEngine::EvaluateBuild(const MatchResult& result, const StoneSpec& stone,
                                 int weaponSlotNum, const std::vector<std::string>& skillNames) {
  return MakeEvaluator(stone, weaponSlotNum, skillNames).Evaluate(EquipIdsOf(result));
}

std::vector<DecoPlanEntries> CMatchEngine::PlanDecorations(
    const MatchResult& result, const StoneSpec& stone, int weaponSlotNum,
    const std::vector<std::string>& skillNames) {
  return MakeEvaluator(stone, weaponSlotNum, skillNames).PlanDecorations(EquipIdsOf(result));
}

}  // namespace vexa
