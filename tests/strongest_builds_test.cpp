// The strongest builds against a brute force over small generated catalogues: every wearable
// combination judged, ranked by defence, resistance and IDs.
#include "engine/strongest_builds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/build_judge.h"
#include "engine/candidates.h"
#include "engine/explanation.h"
#include "engine/match_engine.h"
#include "engine/search_inputs.h"
#include "engine/search_run.h"
#include "engine/skill_point_tables.h"
#include "engine_fixture.h"
#include "generated_catalogue.h"
#include "store/catalogue.h"
#include "views/explanation_text.h"

namespace vexa {
namespace {

using test::CatalogueBuilder;
using test::MessageRecorder;
using test::TempDir;

struct Reference {
  std::vector<RankedBuild> Builds;  // every accepted build, best first
};

// Every combination of the pieces each part may take, judged one by one.
Reference BruteForce(const GameCatalogue& catalogue, const SkillPointTables& tables,
                     const SearchInputs& inputs) {
  BuildJudge judge(tables, inputs.Skills, inputs.Lists.RelevantDecos, inputs.Lists.Stone,
                   inputs.Condition.WeaponSlotNum, inputs.Condition.AutoWeaponSlots);
  Reference reference;
  test::ForEachWearableBuild(catalogue, inputs, [&](const std::array<int, kPartCount>& ids) {
    const int8_t verdict = judge.Judge(ids);
    if (verdict == BuildJudge::kRejected) return;
    RankedBuild build;
    for (int part = 0; part < kPartCount; ++part) {
      build.Result.EquipIDs[part] = std::to_string(ids[part]);
      if (const ArmourPiece* piece = catalogue.FindPiece(part, ids[part])) {
        build.Defence += piece->OriginDef;
        for (int r : piece->Resistances) build.Resistance += r;
      }
    }
    build.Result.WeaponSlots = verdict;
    reference.Builds.push_back(build);
  });
  auto key = [](const RankedBuild& b) {
    std::array<int, kPartCount> ids{};
    for (int part = 0; part < kPartCount; ++part) ids[part] = std::stoi(b.Result.EquipIDs[part]);
    return std::make_tuple(-b.Defence, -b.Resistance, ids);
  };
  std::sort(reference.Builds.begin(), reference.Builds.end(),
            [&](const RankedBuild& a, const RankedBuild& b) { return key(a) < key(b); });
  return reference;
}

// Puts everything the comparison covers into one line, such as "1 2 3 0 4 w1 d30 r-2", so a failed
// round prints readable builds.
std::string Describe(const RankedBuild& b) {
  std::string text;
  for (const std::string& id : b.Result.EquipIDs) text += id + " ";
  return text + "w" + std::to_string(b.Result.WeaponSlots) + " d" + std::to_string(b.Defence) +
         " r" + std::to_string(b.Resistance);
}

TEST(StrongestBuildsTest, MatchesTheBruteForceOnGeneratedCatalogues) {
  const std::vector<std::vector<std::string>> requests = {{"攻三", "会三"},
                                                          {"攻击强化", "会三"},
                                                          {"攻三", "耐火弱化"},
                                                          {"攻击强化", "会心强化", "耐火"},
                                                          {"攻三", "会三", "耐火"}};
  // A fixed seed repeats the same rounds on each run with one standard library. All draws share
  // this generator, so adding or moving a pick changes every later catalogue and condition.
  std::mt19937 random(2026);
  auto pick = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  // How many rounds reached each conditional branch below. The minimums at the end of the test
  // fail when the generated cases stop reaching them; otherwise those checks could pass without
  // ever running.
  int withBuilds = 0, cut = 0, shortCounts = 0, explainedWithBuilds = 0;
  for (int round = 0; round < 200; ++round) {
    TempDir dir;
    test::MakeGeneratedCatalogue(random, dir.path());
    MessageRecorder recorder;
    CMatchDatabase db(dir.path());
    auto tables = test::TablesOf(db);

    MatchCondition condition;
    condition.SkillNames = requests[pick(0, static_cast<int>(requests.size()) - 1)];
    condition.WeaponSlotNum = pick(0, 3);
    condition.AutoWeaponSlots = pick(0, 3) == 0;
    condition.NoDecorations = pick(0, 5) == 0;
    condition.RareLevelCap = pick(4, 8);
    condition.Occupation = pick(0, 1);
    condition.Sex = pick(0, 1);
    PlayerLists player;
    if (pick(0, 2) == 0) {
      player.Charm.SlotNum = pick(0, 3);
      player.Charm.SkillRankID1 = pick(1, 3);
      player.Charm.SkillRankPoint1 = pick(-2, 5);
    }
    if (pick(0, 3) == 0) {  // one part fixed, sometimes to a piece listed twice
      const int part = pick(0, kPartCount - 1);
      player.FixedParts[part] = 1;
      // Two draws from 1 to 3: they agree in about a third of these rounds, which gives the
      // duplicate, and otherwise leave the part two pieces to choose from.
      player.Fixed.push_back({part, pick(1, 3)});
      player.Fixed.push_back({part, pick(1, 3)});
    }
    for (int e = pick(0, 3); e > 0; --e) player.Excluded.push_back({pick(0, 4), pick(1, 5)});
    // The brute force and each search below read these same inputs, so a difference between them
    // lies in how they walk and rank the combinations.
    const SearchInputs inputs = MakeSearchInputs(db.Catalogue(), *tables, condition, player);

    const Reference reference = BruteForce(db.Catalogue(), *tables, inputs);
    // Small limits force the ranking to cut, while 500 often leaves room for every build.
    const int limit = std::vector<int>{1, 2, 5, 20, 500}[pick(0, 4)];
    std::atomic<bool> stop{false};
    const StrongestOutcome outcome =
        RunStrongestSearch(db.Catalogue(), *tables, inputs, limit, stop, {});
    ASSERT_TRUE(outcome.Completed);

    // Only the first builds up to the limit are compared, order and ties included.
    const size_t expectedCount = std::min<size_t>(reference.Builds.size(), limit);
    std::vector<std::string> expected, actual;
    for (size_t i = 0; i < expectedCount; ++i) expected.push_back(Describe(reference.Builds[i]));
    for (const RankedBuild& b : outcome.Builds) actual.push_back(Describe(b));
    EXPECT_EQ(actual, expected) << "round " << round;
    // With 9 true builds and a limit of 2, an exact count must be 9, and an inexact one may be
    // anything from 2 to 9.
    if (outcome.CountExact) {
      EXPECT_EQ(outcome.Accepted, static_cast<long long>(reference.Builds.size()))
          << "round " << round;
    } else {
      // "At least" the listed builds: a full list whose rank cut off other branches.
      EXPECT_GE(outcome.Accepted, limit) << "round " << round;
      EXPECT_GE(reference.Builds.size(), static_cast<size_t>(outcome.Accepted))
          << "round " << round;
      ++cut;
    }
    // The count walks without the ranking: every accepted build, whatever the limit.
    const StrongestCount count =
        CountStrongestBuilds(db.Catalogue(), *tables, inputs, kCountJudgeBudget, nullptr, stop, {});
    EXPECT_TRUE(count.Completed);
    EXPECT_TRUE(count.Exact) << "round " << round;
    EXPECT_EQ(count.Builds, static_cast<long long>(reference.Builds.size())) << "round " << round;
    // A walk too short to finish falls back on the ranked search: exact when that cut nothing,
    // otherwise a lower bound that is the same on every run. (These catalogues rarely hold more
    // than kMaxResults builds, so a ranked search at 2 stands in for it.)
    const StrongestOutcome atTwo = RunStrongestSearch(db.Catalogue(), *tables, inputs, 2, stop, {});
    // The 3 takes the place of kCountJudgeBudget, so most walks run out of judgements and have to
    // use the ranked outcome passed in.
    const StrongestCount shortCount =
        CountStrongestBuilds(db.Catalogue(), *tables, inputs, 3, &atTwo, stop, {});
    EXPECT_TRUE(shortCount.Completed);
    if (shortCount.Exact) {
      EXPECT_EQ(shortCount.Builds, count.Builds) << "round " << round;
    } else {
      EXPECT_LE(shortCount.Builds, count.Builds) << "round " << round;
      EXPECT_GE(shortCount.Builds, atTwo.Accepted) << "round " << round;
      // The same call again: the lower bound must not vary between runs.
      EXPECT_EQ(CountStrongestBuilds(db.Catalogue(), *tables, inputs, 3, &atTwo, stop, {}).Builds,
                shortCount.Builds);
      ++shortCounts;
    }
    // Without a ranked outcome in hand, the count runs its own.
    const StrongestCount ownRanked =
        CountStrongestBuilds(db.Catalogue(), *tables, inputs, 3, nullptr, stop, {});
    EXPECT_LE(ownRanked.Builds, count.Builds) << "round " << round;
    // When all builds fit into kMaxResults the fallback has nothing to cut, so its count must be
    // exact.
    if (reference.Builds.size() <= kMaxResults) {
      EXPECT_TRUE(ownRanked.Exact) << "round " << round;
    }
    // When the search of the combination levels finds nothing, the explanation says whether
    // builds of every wearable piece exist, and never that none does when some do.
    if (RunSearch(*tables, inputs, stop, {}).Results.empty()) {
      const NoBuildExplanation why = ExplainNoBuilds(db.Catalogue(), *tables, inputs, stop);
      EXPECT_TRUE(why.AllPiecesExact) << "round " << round;
      EXPECT_EQ(why.AllPiecesBuilds, static_cast<long long>(reference.Builds.size()))
          << "round " << round;
      const std::string text = ExplanationText(why, "hint");
      // The hint must appear exactly when builds exist, and the sentence saying that no build can
      // meet the request must then be absent.
      EXPECT_EQ(text.find("hint") != std::string::npos, !reference.Builds.empty())
          << "round " << round;
      if (!reference.Builds.empty()) {
        EXPECT_EQ(text.find("没有配装能同时满足"), std::string::npos) << "round " << round;
        ++explainedWithBuilds;
      }
    }
    withBuilds += !reference.Builds.empty();
    EXPECT_TRUE(recorder.messages().empty());
  }
  // The table exercises both outcomes and the bound on the kept builds.
  EXPECT_GT(withBuilds, 30);
  EXPECT_GT(cut, 5);
  EXPECT_GT(shortCounts, 5);
  EXPECT_GT(explainedWithBuilds, 5);
}

TEST(StrongestBuildsTest, StopEndsTheSearchUnfinished) {
  TempDir dir;
  {
    CatalogueBuilder b(dir.path());
    b.AddSkill("攻三", 1, 3, "gs").AddSkill("会三", 2, 3, "hs");
    // Each piece has id points in one system and 21 - id in the other, so none is better than
    // another in both. Five pieces give at least 5 points in each system, above the threshold of
    // 3, so accepted builds turn up before the stop.
    for (int part = 0; part < kPartCount; ++part) {
      // Every piece different to the judge, so that each combination is judged.
      for (int id = 1; id <= 20; ++id) b.AddPiece(part, id, 1, {{1, id}, {2, 21 - id}});
    }
  }
  MessageRecorder recorder;
  CMatchDatabase db(dir.path());
  auto tables = test::TablesOf(db);
  MatchCondition condition = test::Condition({"攻三", "会三"});
  const SearchInputs inputs = MakeSearchInputs(db.Catalogue(), *tables, condition, {});
  std::atomic<bool> stop{false};
  long long lastProgress = 0;
  // The limit is far above the 2000 judgements that trigger the stop, so the list cannot fill up
  // and start cutting first.
  const StrongestOutcome outcome =
      RunStrongestSearch(db.Catalogue(), *tables, inputs, 1000000, stop, [&](long long judged) {
        lastProgress = judged;
        if (judged >= 2000) stop = true;
      });
  EXPECT_FALSE(outcome.Completed);
  EXPECT_GE(lastProgress, 2000);
  // The search may judge some more combinations after the flag is raised, so the test only asks
  // that it ended short of all 3,200,000.
  EXPECT_LT(outcome.Judged, 20LL * 20 * 20 * 20 * 20);
  // What it had met by then stays, best first, for the player to look at.
  ASSERT_FALSE(outcome.Builds.empty());
  for (size_t i = 1; i < outcome.Builds.size(); ++i) {
    EXPECT_GE(outcome.Builds[i - 1].Defence, outcome.Builds[i].Defence);
  }

  // Through the engine: a stopped 最高防御 posts nothing, and keeps what it found for the page.
  CMatchEngine engine(db);
  test::RecordingListener listener;
  listener.onProgress = [&engine](int judged) {
    if (judged >= 2000) engine.Stop();
  };
  engine.Start(condition, &listener, EmptyResult::Explain, {SearchRanking::Defence, 1000000});
  // The worker must be done before its results are read, and before the local listener goes out of
  // scope.
  engine.WaitForWorker();
  EXPECT_EQ(listener.finishedCount, 0);
  EXPECT_TRUE(engine.Ranked().Stopped);
  const std::vector<MatchResult> kept = engine.TakeStoppedResults();
  EXPECT_FALSE(kept.empty());
  EXPECT_TRUE(engine.TakeStoppedResults().empty());  // taken once
  EXPECT_TRUE(recorder.messages().empty());
}

TEST(StrongestBuildsTest, TheCountDoesNotDependOnTheLimit) {
  TempDir dir;
  {
    CatalogueBuilder b(dir.path());
    b.AddSkill("攻三", 1, 3, "gs").AddSkill("会三", 2, 3, "hs");
    // Six pieces in each of five parts make 7776 combinations, so the limit of 100000 can hold
    // every build while the smaller limits cannot.
    for (int part = 0; part < kPartCount; ++part) {
      for (int id = 1; id <= 6; ++id) b.AddPiece(part, id, id % 3, {{1, id % 2}, {2, id % 3}});
    }
    b.AddDeco(1, "攻珠", 1, 1, 1);
  }
  MessageRecorder recorder;
  CMatchDatabase db(dir.path());
  CMatchEngine engine(db);
  std::vector<long long> counts;
  for (int limit : {1, 7, 50, 500, 100000}) {
    // The engine is reused but each run gets its own listener, which has to outlive the worker;
    // hence the wait inside the loop.
    test::RecordingListener listener;
    engine.Start(test::Condition({"攻三", "会三"}), &listener, EmptyResult::Explain,
                 {SearchRanking::Defence, limit});
    engine.WaitForWorker();
    EXPECT_TRUE(engine.Ranked().CountExact) << limit;
    counts.push_back(engine.Ranked().Accepted);
  }
  // More than 500 builds means that the first four limits all have to drop some, so equal counts
  // are not just the result of lists that were never full.
  EXPECT_GT(counts.front(), 500);
  // A set merges equal values: a size of 1 means that all five limits gave the same count.
  EXPECT_EQ(std::set<long long>(counts.begin(), counts.end()).size(), 1u);
  EXPECT_TRUE(recorder.messages().empty());
}

}  // namespace
}  // namespace vexa
