// The whole search: candidates, the level-by-level combination, evaluation and the worker.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <random>
#include <set>

#include "engine/candidates.h"
#include "engine/combination_search.h"
#include "engine/evaluation.h"
#include "engine/explanation.h"
#include "engine/pareto_frontier.h"
#include "engine/skill_point_tables.h"
#include "engine/sorted_frontier.h"
#include "engine_fixture.h"
#include "reference_dominance_tree.h"
#include "views/explanation_text.h"
#include "views/results.h"

namespace vexa {
namespace {

using test::CatalogueBuilder;
using test::Condition;
using test::Ids;
using test::MessageRecorder;
using test::TempDir;

using IdList = std::vector<std::vector<std::string>>;

// A small level, offered in order: the frontier keeps the first of equal records and drops
// what a later record dominates; the plain tree puts both below the records that cover them.
TEST(DominanceTest, FrontierKeepsTheFirstOfEqualsAndDropsWhatIsDominated) {
  auto make = [](int id, int a, int b, int slots) {
    PartialBuild p;
    p.EquipIDs[1] = id;
    p.SkillPoints[0] = a;
    p.SkillPoints[1] = b;
    p.SlotTotal = slots;
    return p;
  };
  const std::vector<PartialBuild> level = {
      make(1, 5, 0, 1),  make(2, 5, 0, 1),  // equal to 1
      make(3, 4, -2, 1),                    // incomparable with 1
      make(4, 6, -2, 2),                    // dominates 1 and 3
      make(5, 7, 3, 0),                     // incomparable with 4
  };
  auto ids = [](const std::vector<PartialBuild>& records) {
    std::vector<int> out;
    for (const PartialBuild& p : records) out.push_back(p.EquipIDs[1]);
    return out;
  };
  struct Case {
    const char* label;
    std::array<int, kMaxRequestedSkills> thresholds;
    std::vector<int> frontier;
  };
  const Case cases[] = {
      {"more of the first, less of the second", {10, -10}, {4, 5}},
      // Only equal points count on a zero threshold: 4 still dominates 3, which has its -2
      // there, but no longer 1.
      {"a zero threshold", {10, 0}, {1, 4, 5}},
  };
  for (const Case& c : cases) {
    ParetoFrontier frontier(2, c.thresholds);
    test::ReferenceDominanceTree plain(2, c.thresholds);
    for (const PartialBuild& p : level) {
      frontier.Offer(p);
      plain.Insert(p);
    }
    EXPECT_EQ(frontier.Offered(), 5) << c.label;
    EXPECT_EQ(ids(frontier.TakeRecords()), c.frontier) << c.label;
    EXPECT_EQ(ids(plain.Frontier()), c.frontier) << c.label;
  }
  // In the plain tree 2 sits below 1, and 1 and 3 below 4.
  test::ReferenceDominanceTree plain(2, {10, -10});
  for (const PartialBuild& p : level) plain.Insert(p);
  EXPECT_EQ(plain.Below(0), (std::vector<size_t>{1}));
  EXPECT_EQ(plain.Below(3), (std::vector<size_t>{0, 2}));
}

// The frontier compares packed points, with an index once it is wide; it must be the top level
// of the plain tree, record for record, whatever the mix of ties, dominance and value ranges.
TEST(DominanceTest, FrontierIsTheTopLevelOfThePlainInsertion) {
  struct Case {
    const char* label;
    std::array<int, kMaxRequestedSkills> thresholds;
    int count;
    int spread;     // points drawn from -spread..spread
    int hugeEvery;  // every n-th record gets points beyond 16 bits (0: never)
    size_t minTop;  // the widest the frontier must end up: over 128 uses the index
  };
  const Case cases[] = {
      {"two skills, many ties", {10, -10}, 2, 3, 0, 2},
      {"six skills", {10, 15, -10, 20, 10, 15}, 6, 6, 0, 129},
      {"eight skills", {10, 10, 10, 10, 10, 10, 10, 10}, 8, 2, 0, 129},
      {"a zero threshold", {10, 0, -10}, 3, 3, 0, 2},
      {"a zero threshold, wide", {10, 10, 0, 10, -10}, 5, 3, 0, 129},
      {"points beyond 16 bits", {10, -10, 15}, 3, 4, 97, 2},
      // Wide: most records trade points against slots, as on a catalogue where nothing
      // dominates; the index answers from the 128th frontier record on.
      {"six skills, wide", {10, 10, 10, 10, 10, -10}, 6, 3, 0, 300},
      // Points that spread over more values than the index keeps: it gives up midway and the
      // scan goes on.
      {"spread past the index", {10, 10, 10}, 3, 900, 0, 129},
      {"beyond 16 bits once wide", {10, 10, 10, 10}, 4, 5, 1500, 129},
  };
  std::mt19937 random(12345);
  for (const Case& c : cases) {
    std::uniform_int_distribution<int> points(-c.spread, c.spread);
    std::uniform_int_distribution<int> slots(0, 4);
    test::ReferenceDominanceTree plain(c.count, c.thresholds);
    ParetoFrontier frontier(c.count, c.thresholds);
    std::vector<PartialBuild> offered;
    for (int i = 0; i < 3000; ++i) {
      PartialBuild p;
      p.EquipIDs[0] = i;
      for (int k = 0; k < c.count; ++k) p.SkillPoints[k] = points(random);
      if (c.hugeEvery && i % c.hugeEvery == c.hugeEvery - 1) p.SkillPoints[0] = 40000 + i;
      p.SlotTotal = slots(random);
      if (i % 2 == 0) {
        // Trade slots against points, so that many records are incomparable.
        int better = 0;
        for (int k = 0; k < c.count; ++k) {
          better += c.thresholds[k] < 0 ? -p.SkillPoints[k] : p.SkillPoints[k];
        }
        p.SlotTotal = c.count * c.spread - better;
      }
      plain.Insert(p);
      frontier.Offer(p);
      offered.push_back(p);
      // Now and then an equal of an earlier record, which must not take its place.
      if (i % 7 == 6) {
        PartialBuild again = offered[static_cast<size_t>(i) / 2];
        again.EquipIDs[0] = 10000 + i;
        plain.Insert(again);
        frontier.Offer(again);
        offered.push_back(again);
      }
    }
    EXPECT_EQ(frontier.Offered(), static_cast<long long>(plain.Size())) << c.label;
    const std::vector<PartialBuild> expected = plain.Frontier();
    auto differing = [&expected](const std::vector<PartialBuild>& actual) {
      if (actual.size() != expected.size()) return expected.size();
      size_t count = 0;
      for (size_t r = 0; r < expected.size(); ++r) {
        const PartialBuild& a = expected[r];
        const PartialBuild& b = actual[r];
        count += a.EquipIDs != b.EquipIDs || a.SkillPoints != b.SkillPoints ||
                 a.SlotTotal != b.SlotTotal;
      }
      return count;
    };
    const std::vector<PartialBuild> actual = frontier.TakeRecords();
    EXPECT_EQ(differing(actual), 0u) << c.label;
    // The whole level at once, strongest first, keeps the same records in the same order.
    EXPECT_EQ(differing(FrontierOf(c.count, c.thresholds, offered)), 0u) << c.label;
    EXPECT_GE(actual.size(), c.minTop) << c.label;  // the cases exercise a real frontier
    EXPECT_TRUE(frontier.TakeRecords().empty()) << c.label;
  }
}

class SearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    builder_ = std::make_unique<CatalogueBuilder>(dir_.path());
    builder_->AddSkill("攻击强化", 1, 10, "gjqh")
        .AddSkill("会心强化", 2, 10, "hxqh")
        .AddSkill("攻三", 1, 3, "gs")
        .AddSkill("会三", 2, 3, "hs")
        .AddSkill("攻一", 1, 1, "gy")
        .AddSkill("会一", 2, 1, "hy")
        .AddSkill("耐火弱化", 3, -10, "nhrh");
  }
  CMatchEngine& Open() {
    builder_.reset();
    db_ = std::make_unique<CMatchDatabase>(dir_.path());
    engine_ = std::make_unique<CMatchEngine>(*db_);
    return *engine_;
  }

  TempDir dir_;
  MessageRecorder recorder_;
  std::unique_ptr<CatalogueBuilder> builder_;
  std::unique_ptr<CMatchDatabase> db_;
  std::unique_ptr<CMatchEngine> engine_;
};

TEST_F(SearchTest, ResultsFollowLegCandidatesThenTheFrontier) {
  // Two incomparable bodies give a frontier of two all the way; the second leg makes a build
  // equal to one of the first leg's, which is still evaluated.
  builder_->AddPiece(1, 1, 0, {{1, 1}}).AddPiece(1, 2, 0, {{2, 1}});
  builder_->AddPiece(0, 1, 0, {{1, 1}});
  builder_->AddPiece(2, 1, 0, {{2, 1}});
  builder_->AddPiece(3, 1, 0, {{1, 1}});
  builder_->AddPiece(4, 1, 0, {{1, 1}}).AddPiece(4, 2, 0, {{2, 1}});
  builder_->AddDeco(1, "攻珠", 1, 1, 1).AddDeco(2, "会珠", 1, 2, 1);
  CMatchEngine& engine = Open();
  auto listener = test::RunSearch(engine, Condition({"攻三", "会三"}, 3));
  EXPECT_EQ(listener->finishedCount, 1);
  EXPECT_EQ(Ids(listener->results), (IdList{{"1", "1", "1", "1", "1"},
                                            {"1", "2", "1", "1", "1"},
                                            {"1", "1", "1", "1", "2"},
                                            {"1", "2", "1", "1", "2"}}));
  // Extension steps: 2 (head) + 2 (arm) + 2 (waist) + 4 (leg), then 4 evaluated builds.
  EXPECT_EQ(engine.ExaminedCount(), 14);
  EXPECT_TRUE(listener->progress.empty());
  const auto& levels = engine.Stats().Levels;
  EXPECT_EQ(levels[0].Frontier, 2);
  EXPECT_EQ(levels[3].Frontier, 2);
  EXPECT_EQ(levels[4].Records, 4);
}

TEST_F(SearchTest, StopsAtFiveHundredAcceptedBuildsAndReportsProgress) {
  for (int id = 1; id <= 30; ++id) builder_->AddPiece(1, id, 0, {{1, id}, {2, 30 - id}});
  builder_->AddPiece(0, 1, 0, {{1, 1}}).AddPiece(2, 1, 0, {{1, 1}}).AddPiece(3, 1, 0, {{1, 1}});
  for (int id = 1; id <= 20; ++id) builder_->AddPiece(4, id, 0, {{2, 1}});
  CMatchEngine& engine = Open();
  auto listener = test::RunSearch(engine, Condition({"攻一", "会一"}));
  ASSERT_EQ(listener->results.size(), 500u);
  // 30 + 30 + 30 + 600 extension steps, then 500 evaluations.
  EXPECT_EQ(engine.ExaminedCount(), 1190);
  // Every 500th extension step, then every 200th examined build.
  EXPECT_EQ(listener->progress, (std::vector<int>{500, 800, 1000}));
  EXPECT_EQ(ResultsCaption(static_cast<int>(listener->results.size())),
            "搜索结果：>500  （下面最多显示500条，右击表格中的装备可查看详情）");
}

// Long lists are judged in rounds shared with a helper thread; the list must still be the
// first 500 accepted builds in build order (leg candidates outer, the frontier inner), with the
// count and progress of builds judged one by one.
TEST_F(SearchTest, BuildsJudgedOnTwoThreadsKeepTheirOrder) {
  for (int id = 1; id <= 40; ++id) builder_->AddPiece(1, id, 0, {{1, id}, {2, 40 - id}});
  builder_->AddPiece(0, 1, 0, {{1, 1}}).AddPiece(2, 1, 0, {{1, 1}}).AddPiece(3, 1, 0, {{1, 1}});
  // Leg L trades L points of 攻击 for 会心: bodies from L on take it, so that acceptance thins
  // out along the list.
  for (int id = 1; id <= 60; ++id) builder_->AddPiece(4, id, 0, {{1, -id}, {2, id}});
  CMatchEngine& engine = Open();
  const MatchCondition condition = Condition({"攻三", "会三"});
  auto listener = test::RunSearch(engine, condition);

  std::vector<std::vector<std::string>> expected;
  int walked = 0;
  for (int leg = 1; leg <= 60 && expected.size() < 500; ++leg) {
    for (int body = 1; body <= 40 && expected.size() < 500; ++body) {
      MatchResult build;
      build.EquipIDs = {"1", std::to_string(body), "1", "1", std::to_string(leg)};
      ++walked;
      if (engine.EvaluateBuild(build, StoneSpec{}, 0, condition.SkillNames)) {
        expected.push_back({build.EquipIDs.begin(), build.EquipIDs.end()});
      }
    }
  }
  ASSERT_EQ(expected.size(), 500u);
  ASSERT_GT(walked, 512);  // past the middle of the first round the helper shares
  EXPECT_EQ(Ids(listener->results), expected);
  // 40 + 40 + 40 + 2400 extension steps, then the builds walked.
  EXPECT_EQ(engine.ExaminedCount(), 2520 + walked);
  // Every 500th extension step, then every 200th examined build.
  std::vector<int> progress = {500, 1000, 1500, 2000, 2500};
  for (int at = 2600; at <= 2520 + walked; at += 200) progress.push_back(at);
  EXPECT_EQ(listener->progress, progress);
}

TEST_F(SearchTest, StopDuringBuildingOrEvaluationPostsNothing) {
  for (int id = 1; id <= 30; ++id) builder_->AddPiece(1, id, 0, {{1, id}, {2, 30 - id}});
  builder_->AddPiece(0, 1, 0, {{1, 1}}).AddPiece(2, 1, 0, {{1, 1}}).AddPiece(3, 1, 0, {{1, 1}});
  for (int id = 1; id <= 20; ++id) builder_->AddPiece(4, id, 0, {{2, 1}});
  CMatchEngine& engine = Open();
  for (int stopAt : {500, 800}) {
    test::RecordingListener listener;
    listener.onProgress = [&engine, stopAt](int examined) {
      if (examined >= stopAt) engine.Stop();
    };
    engine.Start(Condition({"攻一", "会一"}), &listener);
    engine.WaitForWorker();
    EXPECT_TRUE(engine.IsStopped());
    EXPECT_EQ(listener.finishedCount, 0) << stopAt;
    EXPECT_LE(engine.ExaminedCount(), stopAt + 1) << stopAt;
  }
  // The engine is reusable after a stop.
  auto listener = test::RunSearch(engine, Condition({"攻一", "会一"}));
  EXPECT_EQ(listener->finishedCount, 1);
  EXPECT_FALSE(engine.IsStopped());
}

TEST_F(SearchTest, PartWithoutCandidatesIsLeftFree) {
  builder_->AddPiece(1, 1, 0, {{1, 1}});
  builder_->AddPiece(0, 1, 0, {{1, 1}});
  builder_->AddPiece(3, 1, 0, {{4, 5}});  // helps no requested skill
  builder_->AddPiece(4, 7, 0, {{1, 4}, {2, 4}});
  CMatchEngine& engine = Open();
  auto listener = test::RunSearch(engine, Condition({"攻三", "会三"}));
  // The waist level is empty, so the leg level starts afresh with the leg alone.
  EXPECT_EQ(Ids(listener->results), (IdList{{"0", "0", "0", "0", "7"}}));
  const ResultRow row = MakeResultRow(db_->Catalogue(), listener->results[0]);
  EXPECT_EQ(row.Names[kBody], "任意");
  EXPECT_EQ(row.Names[kHead], "任意");
}

// A search whose inputs could not all be read says so, instead of passing for "no builds".
TEST_F(SearchTest, FailedReadOfTheListsMarksTheSearchIncomplete) {
  builder_->AddPiece(4, 7, 0, {{1, 4}, {2, 4}});
  CMatchEngine& engine = Open();
  auto listener = test::RunSearch(engine, Condition({"攻三", "会三"}));
  EXPECT_EQ(listener->results.size(), 1u);
  EXPECT_FALSE(engine.InputsIncomplete());

  ASSERT_EQ(db_->Execute(Connection::UserData, "drop table ExceptList"), 0);
  listener = test::RunSearch(engine, Condition({"攻三", "会三"}));
  EXPECT_TRUE(listener->results.empty());  // every piece counts as excluded then
  EXPECT_TRUE(engine.InputsIncomplete());
  EXPECT_EQ(recorder_.messages(),
            (std::vector<std::string>{"sqlite3 exec:no such table: ExceptList\r\n文件：" +
                                      dir_.path() + "user.db"}));
}

TEST_F(SearchTest, EmptyCatalogueFinishesWithNoResults) {
  CMatchEngine& engine = Open();
  auto listener = test::RunSearch(engine, Condition({"攻三", "会三"}));
  EXPECT_EQ(listener->finishedCount, 1);
  EXPECT_TRUE(listener->results.empty());
  EXPECT_EQ(engine.ExaminedCount(), 0);
  EXPECT_EQ(ResultsCaption(0), "搜索结果：0  （右击表格中的装备可查看详情）");
  EXPECT_TRUE(recorder_.messages().empty());
}

TEST_F(SearchTest, AcceptedBuildWithNegativeSkillSurplusKeepsItsPlans) {
  // 耐火 ends at -12 against a threshold of -10; 攻击 needs one decoration in the body.
  builder_->AddPiece(1, 1, 1, {{1, 5}, {3, -12}});
  for (int part : {0, 2, 3, 4}) builder_->AddPiece(part, 1, 0, {{1, 1}});
  builder_->AddDeco(4, "攻击珠", 1, 1, 1);
  CMatchEngine& engine = Open();
  auto listener = test::RunSearch(engine, Condition({"攻击强化", "耐火弱化"}));
  ASSERT_EQ(Ids(listener->results), (IdList{{"1", "1", "1", "1", "1"}}));
  std::vector<std::string> chosen{"攻击强化", "耐火弱化"};
  const auto plans = PlansForSelection(db_->Catalogue(), engine, listener->results[0], StoneSpec{},
                                       0, chosen, {"攻击强化", "耐火弱化"});
  EXPECT_EQ(plans, (std::vector<DecoPlanEntries>{{{1004, 1}}}));
}

TEST_F(SearchTest, PlansFallBackToTheSearchOrderWhenTheReorderedSkillsFindNone) {
  // 攻击 is 8 (shortfall 2), 会心 9 (shortfall 1): the selection reorders to 会心, 攻击. Filling
  // 会心 first and then 攻击 costs 会心 a point again; the search's own order works.
  builder_->AddPiece(1, 1, 0, {{1, 4}, {2, 5}});
  for (int part : {0, 2, 3, 4}) builder_->AddPiece(part, 1, 0, {{1, 1}, {2, 1}});
  builder_->AddDeco(1, "攻击珠", 1, 1, 2, 2, -1).AddDeco(2, "会心珠", 1, 2, 1);
  CMatchEngine& engine = Open();
  auto listener = test::RunSearch(engine, Condition({"攻击强化", "会心强化"}, 3));
  ASSERT_EQ(Ids(listener->results), (IdList{{"1", "1", "1", "1", "1"}}));
  const MatchResult& build = listener->results[0];
  EXPECT_TRUE(engine.PlanDecorations(build, StoneSpec{}, 3, {"会心强化", "攻击强化"}).empty());
  std::vector<std::string> chosen{"攻击强化", "会心强化"};
  const auto plans = PlansForSelection(db_->Catalogue(), engine, build, StoneSpec{}, 3, chosen,
                                       {"攻击强化", "会心强化"});
  EXPECT_EQ(chosen, (std::vector<std::string>{"会心强化", "攻击强化"}));  // keeps the new order
  EXPECT_EQ(plans, (std::vector<DecoPlanEntries>{{{1, 1}, {2, 2}}}));
}

// Points, defence and resistances near the int limits, in the catalogue and in a charm, give
// exactly what the largest values the system works with give: no sum overflows.
TEST(ValueRangeTest, ExtremeValuesSearchLikeTheLargestTheSystemTakes) {
  struct Outcome {
    IdList ids;
    std::vector<std::string> rows;
    int examined = 0;
    std::vector<DecoPlanEntries> plans;
  };
  // `high` and `low` stand for the largest and smallest points, defence and resistances.
  auto run = [](int high, int low, int defence) {
    TempDir dir;
    {
      CatalogueBuilder b(dir.path());
      b.AddSkill("攻击强化", 1, 10, "gjqh").AddSkill("会心强化", 2, 10, "hxqh");
      auto piece = [&](int part, int id, test::Points points, bool extremes) {
        CatalogueBuilder::Armour a;
        a.part = part;
        a.id = id;
        a.slotCount = 1;
        a.points = std::move(points);
        a.originDef = extremes ? defence : 5;
        a.res[0] = extremes ? low : 1;
        a.res[4] = extremes ? high : 1;
        b.AddArmour(a);
      };
      piece(0, 1, {{1, high}, {2, 1}}, true);
      piece(0, 2, {{1, 3}, {2, 3}}, false);
      piece(0, 3, {{1, 5}, {2, low}}, false);
      piece(1, 1, {{2, high}}, true);
      piece(1, 2, {{BODY_DOUBLER_SYSTEM, 1}}, true);
      for (int part : {2, 3, 4}) piece(part, 1, {{1, 2}, {2, 2}}, true);
      b.AddDeco(1, "攻击珠", 1, 1, high, 2, low).AddDeco(2, "会心珠", 1, 2, 1);
    }
    MessageRecorder recorder;
    CMatchDatabase db(dir.path());
    EXPECT_EQ(db.Execute(Connection::UserData, "insert into DefStone values(1, 'c', 1, 3, 1, " +
                                                   std::to_string(high) + ", 2, " +
                                                   std::to_string(low) + ", 1)"),
              0);
    CMatchEngine engine(db);
    MatchCondition condition = Condition({"攻击强化", "会心强化"}, 2);
    condition.UseStone = 1;
    auto listener = test::RunSearch(engine, condition);
    Outcome out;
    out.ids = Ids(listener->results);
    for (const MatchResult& result : listener->results) {
      const ResultRow row = MakeResultRow(db.Catalogue(), result);
      std::string text = std::to_string(row.OriginDef);
      for (int r : row.Resistances) text += " " + std::to_string(r);
      out.rows.push_back(text);
    }
    out.examined = engine.ExaminedCount();
    if (!listener->results.empty()) {
      out.plans = engine.PlanDecorations(listener->results[0], engine.Lists().Stone, 2,
                                         {"攻击强化", "会心强化"});
    }
    EXPECT_TRUE(recorder.messages().empty());
    return out;
  };
  const Outcome largest = run(999, -999, 99999);
  ASSERT_FALSE(largest.ids.empty());
  EXPECT_EQ(largest.rows.front(), "499995 -4995 0 0 0 4995");
  const Outcome extreme = run(INT_MAX, INT_MIN, INT_MAX);
  EXPECT_EQ(extreme.ids, largest.ids);
  EXPECT_EQ(extreme.rows, largest.rows);
  EXPECT_EQ(extreme.examined, largest.examined);
  EXPECT_EQ(extreme.plans, largest.plans);
}

TEST(CandidatesTest, FiltersFixedPiecesArenaAndCharm) {
  TempDir dir;
  {
    CatalogueBuilder b(dir.path());
    b.AddSkill("攻击强化", 1, 10, "gjqh").AddSkill("耐火弱化", 3, -10, "nhrh");
    auto piece = [&b](int part, int id, std::string occ, std::string sex, int rarity,
                      test::Points points) {
      CatalogueBuilder::Armour a;
      a.part = part;
      a.id = id;
      a.occupatant = std::move(occ);
      a.useSex = std::move(sex);
      a.rarity = rarity;
      a.points = std::move(points);
      b.AddArmour(a);
    };
    piece(0, 1, "1", "0", 1, {{1, 1}});     // blade only
    piece(0, 2, "2", "0", 1, {{1, 1}});     // gunner only
    piece(0, 3, "0", "2", 1, {{1, 1}});     // female only
    piece(0, 4, "0", "NULL", 8, {{1, 1}});  // rarity 8
    piece(0, 230, "0", "0", 1, {{1, 1}});
    piece(0, 231, "0", "0", 1, {{1, 1}});  // arena head
    piece(0, 5, "0", "0", 1, {{3, 2}});    // positive points toward a negative skill
    piece(0, 6, "0", "0", 1, {{3, -2}});
    piece(0, 7, "0", "0", 1, {{9, 3}});  // helps nothing requested
    piece(2, 250, "0", "0", 1, {{1, 1}});
    piece(2, 251, "0", "0", 1, {{1, 1}});  // excluded
    piece(3, 1, "0", "0", 1, {{1, 1}});
    piece(3, 2, "2", "2", 7, {{9, 1}});  // fixed: passes no test
    piece(4, 1, "0", "0", 1, {{BODY_DOUBLER_SYSTEM, 1}});
    b.AddDeco(1, "攻珠", 1, 1, 1).AddDeco(2, "耐火珠", 1, 3, 1).AddDeco(3, "减耐火珠", 1, 3, -1);
  }
  MessageRecorder recorder;
  CMatchDatabase db(dir.path());
  db.AddToExceptList(2, 251);
  db.AddToFixedList(3, 2);
  db.AddToExceptList(0, 2);
  db.AddToFixedList(3, 2);
  CMatchEngine engine(db);
  MatchCondition condition = Condition({"攻击强化", "耐火弱化"});
  condition.RareLevelCap = 8;
  test::RunSearch(engine, condition);
  const CandidateLists& lists = engine.Lists();
  EXPECT_EQ(lists.Candidates[0], (std::vector<int>{1, 4, 230, 5, 6, 7}));
  EXPECT_EQ(lists.PrunedCandidates[0], (std::vector<int>{1, 4, 230, 6}));
  EXPECT_EQ(lists.PrunedCandidates[2], (std::vector<int>{250}));
  EXPECT_EQ(lists.FixedParts, (std::array<int, kPartCount>{0, 0, 0, 1, 0}));
  EXPECT_EQ(lists.PrunedCandidates[3], (std::vector<int>{2}));
  EXPECT_EQ(lists.PrunedCandidates[4], (std::vector<int>{1}));  // the doubler stays
  EXPECT_EQ(lists.RelevantDecos, (std::vector<int>{1, 3}));
  EXPECT_EQ(lists.Stone, StoneSpec{});  // UseStone 1 but no charm in use

  condition.Occupation = 1;
  condition.Sex = 0;
  condition.RareLevelCap = 1;
  condition.ExcludeArena = 0;
  test::RunSearch(engine, condition);
  EXPECT_EQ(engine.Lists().Candidates[0], (std::vector<int>{3, 230, 231, 5, 6, 7}));
  EXPECT_TRUE(recorder.messages().empty());

  // An unreadable excluded list is reported once and leaves every piece out.
  test::RunSql(dir.path() + "user.db", "drop table ExceptList");
  test::RunSearch(engine, condition);
  ASSERT_EQ(recorder.messages().size(), 1u);
  EXPECT_NE(recorder.messages()[0].find("ExceptList"), std::string::npos);
  for (int part = 0; part < kPartCount; ++part) {
    EXPECT_TRUE(engine.Lists().Candidates[part].empty()) << part;
  }
}

TEST(CandidatesTest, CharmInUseTakesPartOnlyWhenAsked) {
  TempDir dir;
  {
    CatalogueBuilder b(dir.path());
    b.AddSkill("攻击强化", 1, 10, "gjqh").AddSkill("会心强化", 2, 10, "hxqh");
    b.AddGrade(5, "王者护石").AddSystem(1, "攻击", "gj").AddSystem(2, "会心", "hx");
    b.AddPiece(1, 1, 0, {{1, 6}, {2, 6}});
    for (int part : {0, 2, 3, 4}) b.AddPiece(part, 1, 0, {{2, 1}});
  }
  MessageRecorder recorder;
  CMatchDatabase db(dir.path());
  ASSERT_EQ(db.AddDefStone("x", "王者护石", "2", "攻击", "4", "无", "0"), 0);
  ASSERT_EQ(db.SetUsedDefStone(1), 0);
  CMatchEngine engine(db);
  auto withCharm = test::RunSearch(engine, Condition({"攻击强化", "会心强化"}));
  EXPECT_EQ(engine.Lists().Stone, (StoneSpec{"5", 2, 1, 4, 0, 0}));
  EXPECT_EQ(withCharm->results.size(), 1u);
  EXPECT_EQ(CharmText(db.Catalogue(), engine.Lists().Stone), "王者护石(2,攻击:4,无:0)");
  MatchCondition noCharm = Condition({"攻击强化", "会心强化"});
  noCharm.UseStone = 0;
  auto without = test::RunSearch(engine, noCharm);
  EXPECT_EQ(engine.Lists().Stone, StoneSpec{});
  EXPECT_TRUE(without->results.empty());
  EXPECT_EQ(CharmText(db.Catalogue(), StoneSpec{}), "无");
}

}  // namespace
}  // namespace vexa

namespace vexa {
namespace {

// The two meanings of the weapon-slot list beyond a slot count, against the plain search on the
// shipped catalogue.
class WeaponSlotChoiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy_file(std::string(VEXA_BIN_DIR) + "test.db", dir_.path() + "test.db");
    db_ = std::make_unique<CMatchDatabase>(dir_.path());
  }
  std::vector<MatchResult> Search(MatchCondition condition) {
    CMatchEngine engine(*db_);
    return test::RunSearch(engine, condition)->results;
  }
  static std::set<std::array<std::string, kPartCount>> Builds(
      const std::vector<MatchResult>& results) {
    std::set<std::array<std::string, kPartCount>> builds;
    for (const MatchResult& result : results) builds.insert(result.EquipIDs);
    return builds;
  }

  TempDir dir_;
  MessageRecorder recorder_;
  std::unique_ptr<CMatchDatabase> db_;
};

const std::vector<std::vector<std::string>> kSkillSets = {
    {"攻击强化", "会心强化"},
    {"攻击强化", "会心强化", "体力强化"},
    {"防御强化", "耐火强化", "回避性能强化"},
};

TEST_F(WeaponSlotChoiceTest, AutomaticSlotsListTheBuildsThatNeedTheFewest) {
  CMatchEngine checker(*db_);
  size_t beyondTheFirstPage = 0;  // builds listed that the plain search with 3 slots cut off
  for (const auto& skills : kSkillSets) {
    MatchCondition automatic = Condition(skills);
    automatic.AutoWeaponSlots = true;
    const std::vector<MatchResult> chosen = Search(automatic);
    ASSERT_FALSE(chosen.empty()) << skills[0];
    ASSERT_LE(chosen.size(), static_cast<size_t>(kMaxResults));
    test::RunSearch(checker, Condition(skills, 3));  // the checker's relevant decorations
    const auto fewest = [&](const MatchResult& build) {
      int slots = 0;
      while (slots < 3 && !checker.EvaluateBuild(build, StoneSpec{}, slots, skills)) ++slots;
      return slots;
    };
    int previous = 0;
    for (const MatchResult& result : chosen) {
      EXPECT_GE(result.WeaponSlots, previous) << "fewest first";
      previous = result.WeaponSlots;
      EXPECT_TRUE(checker.EvaluateBuild(result, StoneSpec{}, result.WeaponSlots, skills));
      EXPECT_EQ(result.WeaponSlots, fewest(result));
    }
    // Every build a plain search finds is listed, unless the list is full of builds that need
    // no more weapon slots than it does.
    const auto listed = Builds(chosen);
    for (int slots = 0; slots <= 3; ++slots) {
      for (const MatchResult& build : Search(Condition(skills, slots))) {
        if (listed.count(build.EquipIDs)) continue;
        ASSERT_EQ(chosen.size(), static_cast<size_t>(kMaxResults)) << skills[0];
        EXPECT_LE(chosen.back().WeaponSlots, fewest(build)) << skills[0];
      }
    }
    const auto firstPage = Builds(Search(Condition(skills, 3)));
    for (const auto& build : listed) beyondTheFirstPage += firstPage.count(build) == 0;
  }
  EXPECT_GT(beyondTheFirstPage, 0u) << "no set where the fewest lie past the first 500";
}

TEST_F(WeaponSlotChoiceTest, WithoutDecorationsArmourAndCharmAloneMustDo) {
  // Sets some of whose builds need no decoration, with all builds of the plain search shown.
  const std::vector<std::vector<std::string>> sets = {
      {"蓄力强化", "弱点特效强化"}, {"巧手高级强化", "逆境强化"}, {"攻击强化", "会心强化"}};
  for (const auto& skills : sets) {
    MatchCondition bare = Condition(skills);
    bare.NoDecorations = true;
    const std::vector<MatchResult> alone = Search(bare);
    const std::vector<MatchResult> plain = Search(Condition(skills, 0));
    ASSERT_LT(plain.size(), static_cast<size_t>(kMaxResults)) << "the comparison needs them all";
    // Exactly the builds of the plain search that need no decoration.
    const auto tables = test::TablesOf(*db_);
    const auto requested = ResolveSkills(db_->Catalogue(), skills);
    const BuildEvaluator evaluator(*tables, requested, {}, StoneSpec{}, 0);
    std::set<std::array<std::string, kPartCount>> expected;
    for (const MatchResult& result : plain) {
      if (evaluator.ShapeOf(EquipIdsOf(result)).AllActive) expected.insert(result.EquipIDs);
    }
    EXPECT_EQ(Builds(alone), expected) << skills[0];
    for (const MatchResult& result : alone) EXPECT_EQ(result.WeaponSlots, 0);
  }
  EXPECT_TRUE(recorder_.messages().empty());
}

}  // namespace
}  // namespace vexa

namespace vexa {
namespace {

TEST(ExplanationTest, ANegativeSkillWithinReachIsSaidToBe) {
  TempDir dir;
  {
    CatalogueBuilder b(dir.path());
    b.AddSkill("攻击强化", 1, 20, "gjqh").AddSkill("耐火弱化", 3, -3, "nhrh");
    b.AddPiece(kBody, 1, 0, {{1, 4}, {3, -4}});
    for (int part : {kHead, kArm, kWaist, kLeg}) b.AddPiece(part, 1, 0, {{1, 1}});
  }
  MessageRecorder recorder;
  CMatchDatabase db(dir.path());
  CMatchEngine engine(db);
  auto found = test::RunSearch(engine, Condition({"攻击强化", "耐火弱化"}), EmptyResult::Explain);
  ASSERT_TRUE(found->explanation);
  const std::vector<SkillReach>& skills = found->explanation->Skills;
  ASSERT_EQ(skills.size(), 2u);
  EXPECT_EQ(skills[0].Best, 8);
  EXPECT_FALSE(skills[0].Reachable);
  EXPECT_EQ(skills[1].Best, -4);  // at most -3 asked for
  EXPECT_TRUE(skills[1].Reachable);
  EXPECT_EQ(ExplanationText(*found->explanation, "").find("-3点，无法达到"), std::string::npos);
}

TEST(ExplanationTest, SaysHowFarEachSkillGetsAndWhatACharmWouldDo) {
  TempDir dir;
  {
    CatalogueBuilder b(dir.path());
    b.AddSkill("攻击强化", 1, 10, "gjqh").AddSkill("会心强化", 2, 10, "hxqh");
    b.AddSkill("耐火弱化", 3, -10, "nhrh");
    b.AddPiece(kHead, 1, 0, {{1, 5}, {2, 5}});
    b.AddPiece(kBody, 1, 0, {{1, 4}, {2, 10}, {3, -4}});
    // Every part needs a piece: a level without candidates starts the build afresh.
    for (int part : {kArm, kWaist, kLeg}) b.AddPiece(part, 1, 0, {{2, 1}});
    b.AddDeco(1, "攻击珠", 1, 1, 1);
  }
  MessageRecorder recorder;
  CMatchDatabase db(dir.path());
  CMatchEngine engine(db);
  MatchCondition condition = Condition({"攻击强化", "会心强化", "耐火弱化"});
  auto three = test::RunSearch(engine, condition, EmptyResult::Explain);
  ASSERT_TRUE(three->results.empty());
  ASSERT_TRUE(three->explanation);
  const NoBuildExplanation explanation = *three->explanation;
  ASSERT_EQ(explanation.Skills.size(), 3u);
  EXPECT_EQ(explanation.Skills[0].Best, 9);  // 5 + 4, and no slot for a decoration
  EXPECT_FALSE(explanation.Skills[0].Reachable);
  EXPECT_EQ(explanation.Skills[1].Best, 18);
  EXPECT_TRUE(explanation.Skills[1].Reachable);
  EXPECT_EQ(explanation.Skills[2].Best, -4);  // the fewest a negative skill can have
  EXPECT_FALSE(explanation.Skills[2].Reachable);
  // One more point of 攻击 on a charm is not enough while 耐火弱化 stays out of reach.
  EXPECT_TRUE(explanation.CharmPointFinds.empty());

  condition = Condition({"攻击强化", "会心强化"});
  ASSERT_TRUE(test::RunSearch(engine, condition)->results.empty());
  EXPECT_FALSE(test::RunSearch(engine, condition)->explanation);  // not asked for
  const NoBuildExplanation two =
      ExplainNoBuilds(db.Catalogue(), engine.Tables(), engine.Inputs(), std::atomic<bool>{false});
  EXPECT_EQ(two.CharmPointFinds, std::vector<std::string>{"攻击强化"});
  EXPECT_TRUE(two.CharmSlotFinds);  // one slot for 攻击珠
  // Not even every wearable piece reaches 攻击强化: no build exists, as counted to the end.
  EXPECT_EQ(two.AllPiecesBuilds, 0);
  EXPECT_TRUE(two.AllPiecesExact);
  const std::string text = ExplanationText(two, "hint");
  EXPECT_EQ(
      text,
      "没有找到配装。\r\n攻击强化：最多9点，需要10点，无法达到\r\n会心强化：最多18点，需要10点"
      "\r\n武器孔增加到1个，能找到1套配装。"
      "\r\n守护石在攻击强化的技能系统上多1点，就能找到配装。\r\n守护石多1个孔，就能找到配装。");
  EXPECT_TRUE(recorder.messages().empty());
}

}  // namespace
}  // namespace vexa

namespace vexa {
namespace {

// Each single change of the conditions that finds builds is named, with how many it finds; a
// change that finds nothing, or does not apply, is not.
TEST(ExplanationTest, NamesTheSingleChangeThatFindsBuilds) {
  struct Case {
    const char* label;
    std::function<void(CatalogueBuilder&)> catalogue;
    std::function<void(CMatchDatabase&)> lists;
    int rarityCap;
    std::vector<LeverFinding> levers;
  };
  const auto none = [](CMatchDatabase&) {};
  const Case cases[] = {
      {"a piece above the rarity cap",
       [](CatalogueBuilder& b) {
         CatalogueBuilder::Armour head;
         head.id = 2;
         head.rarity = 5;
         head.points = {{1, 10}, {2, 2}};
         b.AddArmour(head);
       },
       none,
       3,
       {{Lever::RarityCap, 5, 1}}},
      {"an arena head",
       [](CatalogueBuilder& b) {
         b.AddPiece(kHead, 231, 0, {{1, 10}, {2, 2}});
       },
       none,
       8,
       {{Lever::ArenaArmour, 0, 1}}},
      {"a decoration with nowhere to go",
       [](CatalogueBuilder& b) {
         b.AddPiece(kBody, 2, 0, {{1, 5}, {2, 2}});
         b.AddDeco(1, "攻击珠", 1, 1, 5);
       },
       none,
       8,
       {{Lever::WeaponSlots, 1, 1}}},
      {"the fixed list holds the wrong body",
       [](CatalogueBuilder& b) {
         b.AddPiece(kBody, 2, 0, {{1, 10}, {2, 2}});
       },
       [](CMatchDatabase& db) { ASSERT_EQ(db.AddToFixedList(kBody, 1), 0); },
       8,
       {{Lever::WithoutFixedList, 0, 1}}},
      {"the excluded list holds the right leg",
       [](CatalogueBuilder& b) {
         b.AddPiece(kLeg, 3, 0, {{1, 10}, {2, 2}});
       },
       [](CMatchDatabase& db) { ASSERT_EQ(db.AddToExceptList(kLeg, 3), 0); },
       8,
       {{Lever::WithoutExcludedList, 0, 1}}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    {
      CatalogueBuilder b(dir.path());
      b.AddSkill("攻击强化", 1, 10, "gjqh").AddSkill("会心强化", 2, 10, "hxqh");
      // Five pieces of 会心 +2: each special piece below brings its own 2 as well.
      for (int part = 0; part < kPartCount; ++part) b.AddPiece(part, 1, 0, {{2, 2}});
      c.catalogue(b);
    }
    MessageRecorder recorder;
    CMatchDatabase db(dir.path());
    c.lists(db);
    CMatchEngine engine(db);
    MatchCondition condition = Condition({"攻击强化", "会心强化"});
    condition.RareLevelCap = c.rarityCap;
    const auto listener = test::RunSearch(engine, condition, EmptyResult::Explain);
    ASSERT_TRUE(listener->results.empty()) << c.label;
    ASSERT_TRUE(listener->explanation) << c.label;
    const std::vector<LeverFinding>& levers = listener->explanation->Levers;
    ASSERT_EQ(levers.size(), c.levers.size()) << c.label;
    for (size_t i = 0; i < levers.size(); ++i) {
      EXPECT_EQ(levers[i].Kind, c.levers[i].Kind) << c.label;
      EXPECT_EQ(levers[i].Value, c.levers[i].Value) << c.label;
      EXPECT_EQ(levers[i].Builds, c.levers[i].Builds) << c.label;
    }
    EXPECT_TRUE(recorder.messages().empty()) << c.label;
  }
  // How the changes read.
  NoBuildExplanation explanation;
  explanation.AllPiecesExact = true;  // and no build among every wearable piece
  explanation.Levers = {{Lever::RarityCap, 8, 10},
                        {Lever::WeaponSlots, 2, kMaxResults},
                        {Lever::ArenaArmour, 0, 1},
                        {Lever::WithoutFixedList, 0, 3},
                        {Lever::WithoutExcludedList, 0, 4}};
  EXPECT_EQ(ExplanationText(explanation, "hint"),
            "没有找到配装。\r\n每个技能单独都能达到，但没有配装能同时满足全部技能。"
            "\r\n珍稀度放宽到8星，能找到10套配装。\r\n武器孔增加到2个，能找到500套以上的配装。"
            "\r\n不排除竞技场装备，能找到1套配装。\r\n不使用固定列表，能找到3套配装。"
            "\r\n不使用排除列表，能找到4套配装。");
}

}  // namespace
}  // namespace vexa

namespace vexa {
namespace {

// The search combines only pieces with points in the requested skills; a build that needs a
// piece for its slots alone is outside it. The explanation must not then say that none exists.
TEST(ExplanationTest, SaysThatBuildsExistWhenOnlySlotPiecesAreMissing) {
  TempDir dir;
  {
    CatalogueBuilder b(dir.path());
    b.AddSkill("攻击强化", 1, 10, "gjqh").AddSkill("会心强化", 2, 10, "hxqh");
    b.AddPiece(kHead, 1, 0, {{1, 5}, {2, 5}});
    b.AddPiece(kBody, 1, 0, {{1, 5}, {2, 4}});
    // Slots and nothing else: two arms and three legs that the search leaves out.
    b.AddPiece(kArm, 2, 1, {}).AddPiece(kArm, 3, 2, {});
    for (int id = 1; id <= 3; ++id) b.AddPiece(kLeg, id, 0, {});
    b.AddDeco(1, "会心珠", 1, 2, 1);
  }
  MessageRecorder recorder;
  CMatchDatabase db(dir.path());
  CMatchEngine engine(db);
  const auto listener =
      test::RunSearch(engine, Condition({"攻击强化", "会心强化"}), EmptyResult::Explain);
  ASSERT_TRUE(listener->results.empty());
  ASSERT_TRUE(listener->explanation);
  const NoBuildExplanation& explanation = *listener->explanation;
  // Either arm holds the decoration, with any of the three legs: six builds.
  EXPECT_EQ(explanation.AllPiecesBuilds, 6);
  EXPECT_TRUE(explanation.AllPiecesExact);
  EXPECT_TRUE(BuildsMayExist(explanation));
  const std::string text = ExplanationText(explanation, "hint");
  EXPECT_EQ(
      text.rfind(
          "搜索只组合带有这些技能点数的装备，所以没有找到配装。\r\n但加上只为镶嵌装饰品而选的装备，"
          "有6套配装能满足全部技能：hint\r\n",
          0),
      0u)
      << text;
  EXPECT_EQ(text.find("没有配装能同时满足"), std::string::npos) << text;

  // 最高防御 on the same request lists them, and counts them the same at every limit.
  for (int limit : {1, 2, 500}) {
    auto strongest = std::make_unique<test::RecordingListener>();
    engine.Start(Condition({"攻击强化", "会心强化"}), strongest.get(), EmptyResult::Explain,
                 {SearchRanking::Defence, limit});
    engine.WaitForWorker();
    EXPECT_EQ(strongest->results.size(), static_cast<size_t>(std::min(limit, 6)));
    EXPECT_EQ(engine.Ranked().Accepted, 6) << limit;
    EXPECT_TRUE(engine.Ranked().CountExact) << limit;
  }
  EXPECT_TRUE(recorder.messages().empty());
}

// Leaving out one requested skill is weighed too, once at least two skills remain.
TEST(ExplanationTest, NamesTheSkillWhoseLeavingOutFindsBuilds) {
  TempDir dir;
  {
    CatalogueBuilder b(dir.path());
    b.AddSkill("攻击强化", 1, 10, "gjqh").AddSkill("会心强化", 2, 10, "hxqh");
    b.AddSkill("耐火", 3, 10, "nh");
    b.AddPiece(kHead, 1, 0, {{1, 5}, {2, 5}});
    b.AddPiece(kBody, 1, 0, {{1, 5}, {2, 5}, {3, 3}});
    // Every part needs a piece with points: a level without candidates starts afresh.
    b.AddPiece(kArm, 1, 0, {{1, 1}, {3, 3}});
    b.AddPiece(kWaist, 1, 0, {{1, 1}}).AddPiece(kLeg, 1, 0, {{1, 1}});
  }
  MessageRecorder recorder;
  CMatchDatabase db(dir.path());
  CMatchEngine engine(db);
  const auto three =
      test::RunSearch(engine, Condition({"攻击强化", "耐火", "会心强化"}), EmptyResult::Explain);
  ASSERT_TRUE(three->explanation);
  const std::vector<SkillDrop>& drops = three->explanation->Drops;
  ASSERT_EQ(drops.size(), 1u);
  EXPECT_EQ(drops[0].Name, "耐火");
  EXPECT_EQ(drops[0].Builds, 1);
  EXPECT_EQ(three->explanation->AllPiecesBuilds, 0);
  EXPECT_NE(ExplanationText(*three->explanation, "").find("\r\n去掉技能耐火，能找到1套配装。"),
            std::string::npos);
  // Two skills: leaving one out is no search.
  const auto two = test::RunSearch(engine, Condition({"耐火", "会心强化"}), EmptyResult::Explain);
  ASSERT_TRUE(two->explanation);
  EXPECT_TRUE(two->explanation->Drops.empty());
  EXPECT_TRUE(recorder.messages().empty());
}

}  // namespace
}  // namespace vexa
