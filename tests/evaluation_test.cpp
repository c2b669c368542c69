// Build evaluation and decoration fitting.
#include "engine/evaluation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "engine/candidates.h"
#include "engine/skill_point_tables.h"
#include "engine_fixture.h"
#include "store/atoi.h"
#include "store/catalogue.h"

namespace vexa {
namespace {

using test::CatalogueBuilder;
using test::MessageRecorder;
using test::TempDir;

TEST(TakeHolderTest, SmallestHolderThatFits) {
  struct Case {
    std::array<int, 4> before;
    int size;
    std::array<int, 4> after;
    int result;
  };
  const Case cases[] = {
      {{0, 1, 1, 1}, 1, {0, 0, 1, 1}, 5},
      {{0, 0, 1, 1}, 1, {0, 1, 0, 1}, 4},  // a 2-slot holder keeps one slot free
      {{0, 0, 0, 1}, 1, {0, 0, 1, 0}, 2},  // a 3-slot holder keeps two
      {{0, 0, 0, 0}, 1, {0, 0, 0, 0}, -1},
      {{0, 1, 1, 1}, 2, {0, 1, 0, 1}, 4},
      {{0, 1, 0, 1}, 2, {0, 2, 0, 0}, 2},
      {{0, 2, 0, 0}, 2, {0, 2, 0, 0}, -1},  // two 1-slot holders do not make a 2-slot one
      {{0, 0, 2, 0}, 3, {0, 0, 2, 0}, -1},
      {{0, 0, 0, 1}, 3, {0, 0, 0, 0}, 0},
      {{0, 1, 0, 0}, 0, {0, 1, 0, 0}, 1},  // other sizes take no holder
  };
  for (const Case& c : cases) {
    auto h = c.before;
    EXPECT_EQ(TakeHolder(h, c.size), c.result) << c.size;
    EXPECT_EQ(h, c.after) << c.size;
  }
  std::array<int, 4> weapon{0, 0, 0, 1};
  EXPECT_GE(TakeHolder(weapon, 1), 0);
  EXPECT_GE(TakeHolder(weapon, 1), 0);
  EXPECT_GE(TakeHolder(weapon, 1), 0);  // three 1-slot decorations fit one 3-slot weapon
  EXPECT_EQ(TakeHolder(weapon, 1), -1);
}

class EvaluationTest : public ::testing::Test {
 protected:
  // Systems: 1 攻击, 2 会心, 3 耐火 (with a negative skill), 4 体力.
  void SetUp() override {
    builder_ = std::make_unique<CatalogueBuilder>(dir_.path());
    builder_->AddSkill("攻击强化", 1, 10, "gjqh")
        .AddSkill("会心强化", 2, 10, "hxqh")
        .AddSkill("耐火弱化", 3, -10, "nhrh")
        .AddSkill("体力强化", 4, 10, "tlqh");
  }
  void Open() {
    builder_.reset();
    db_ = std::make_unique<CMatchDatabase>(dir_.path());
    tables_ = test::TablesOf(*db_);
  }
  BuildEvaluator Evaluator(std::vector<std::string> names, int weapon = 0,
                           StoneSpec stone = StoneSpec{}) {
    const auto skills = ResolveSkills(db_->Catalogue(), names);
    return BuildEvaluator(*tables_, skills, FindRelevantDecos(*tables_, skills), stone, weapon);
  }
  void OrderByShortfall(const std::array<int, 5>& build, std::vector<std::string>& names) {
    OrderSkillsByShortfall(*tables_, ResolveSkills(db_->Catalogue(), names), build, names);
  }

  TempDir dir_;
  MessageRecorder recorder_;
  std::unique_ptr<CatalogueBuilder> builder_;
  std::unique_ptr<CMatchDatabase> db_;
  std::unique_ptr<SkillPointTables> tables_;
};

TEST_F(EvaluationTest, BuildActiveWithoutDecorationsNeedsNoPlan) {
  builder_->AddPiece(0, 1, 3, {{1, 6}}).AddPiece(1, 1, 3, {{1, 4}, {2, 10}});
  Open();
  auto evaluator = Evaluator({"攻击强化", "会心强化"}, 3);
  EXPECT_TRUE(evaluator.Evaluate({1, 1, 0, 0, 0}));
  EXPECT_TRUE(evaluator.PlanDecorations({1, 1, 0, 0, 0}).empty());
  EXPECT_TRUE(recorder_.messages().empty());
}

TEST_F(EvaluationTest, CharmPointsAndSlotsCount) {
  builder_->AddPiece(0, 1, 0, {{1, 7}}).AddPiece(1, 1, 0, {{2, 10}});
  builder_->AddDeco(5, "攻击珠", 1, 1, 1);
  Open();
  // The charm's first skill brings 攻击 to 9; its one slot takes the missing point.
  auto evaluator = Evaluator({"攻击强化", "会心强化"}, 0, StoneSpec{"3", 1, 1, 2, 0, 0});
  EXPECT_TRUE(evaluator.Evaluate({1, 1, 0, 0, 0}));
  EXPECT_EQ(evaluator.PlanDecorations({1, 1, 0, 0, 0}), (std::vector<DecoPlanEntries>{{{5, 1}}}));
  // Without slots on charm and weapon there is nowhere to put it.
  auto noSlots = Evaluator({"攻击强化", "会心强化"}, 0, StoneSpec{"3", 0, 1, 2, 0, 0});
  EXPECT_FALSE(noSlots.Evaluate({1, 1, 0, 0, 0}));
  EXPECT_TRUE(noSlots.PlanDecorations({1, 1, 0, 0, 0}).empty());
}

TEST_F(EvaluationTest, HolderSizesDecideWhatFits) {
  builder_->AddPiece(1, 1, 0, {{2, 10}});
  builder_->AddPiece(0, 1, 1, {{1, 6}}).AddPiece(2, 1, 1, {{1, 0}});
  builder_->AddDeco(7, "攻击珠【2】", 2, 1, 4);
  Open();
  // Two 1-slot holders cannot take a size-2 decoration; a 2-slot weapon can.
  EXPECT_FALSE(Evaluator({"攻击强化", "会心强化"}).Evaluate({1, 1, 1, 0, 0}));
  EXPECT_TRUE(Evaluator({"攻击强化", "会心强化"}, 2).Evaluate({1, 1, 1, 0, 0}));
}

TEST_F(EvaluationTest, BodyDecorationsCountOncePerDoublerIncludingTheirCost) {
  // Body with 2 slots; arm and waist double it. A body decoration counts three times, for both
  // of its systems.
  builder_->AddPiece(1, 1, 2, {{1, 2}, {2, 10}});
  builder_->AddPiece(2, 1, 0, {{BODY_DOUBLER_SYSTEM, 1}});
  builder_->AddPiece(3, 1, 0, {{BODY_DOUBLER_SYSTEM, 1}});
  builder_->AddDeco(9, "攻击珠", 1, 1, 1, 2, -1);
  Open();
  auto evaluator = Evaluator({"攻击强化", "会心强化"});
  const std::array<int, 5> build{0, 1, 1, 1, 0};
  const BuildShape shape = evaluator.ShapeOf(build);
  EXPECT_EQ(shape.Doublers, 2);
  EXPECT_EQ(shape.Have[0], 6);  // the body's 2 points, three times
  EXPECT_EQ(shape.Have[1], 30);
  EXPECT_EQ(shape.BodySlots, 2);
  EXPECT_TRUE(evaluator.Evaluate(build));
  // 6 + 2 * 3 = 12 for 攻击; 会心 loses 6 and keeps 24.
  EXPECT_EQ(evaluator.PlanDecorations(build), (std::vector<DecoPlanEntries>{{{3009, 2}}}));
}

TEST_F(EvaluationTest, SecondSystemCostCanFailTheFinalCheck) {
  builder_->AddPiece(1, 1, 0, {{1, 8}, {2, 10}});
  builder_->AddDeco(3, "攻击珠", 1, 1, 2, 2, -1);
  Open();
  // Every pass succeeds, but the decoration for 攻击 takes 会心 below its threshold.
  auto evaluator = Evaluator({"会心强化", "攻击强化"}, 1);
  EXPECT_FALSE(evaluator.Evaluate({0, 1, 0, 0, 0}));
  EXPECT_TRUE(evaluator.PlanDecorations({0, 1, 0, 0, 0}).empty());
}

TEST_F(EvaluationTest, NegativeSkillWithRoomToSpareDoesNotRejectTheBuild) {
  // 耐火 is at -12 (threshold -10): active with room to spare. 攻击 needs one decoration.
  builder_->AddPiece(1, 1, 0, {{1, 8}, {3, -12}});
  builder_->AddPiece(0, 2, 0, {{1, 10}, {3, -8}});
  builder_->AddDeco(4, "攻击珠", 1, 1, 2);
  Open();
  auto evaluator = Evaluator({"攻击强化", "耐火弱化"}, 1);
  EXPECT_TRUE(evaluator.Evaluate({0, 1, 0, 0, 0}));
  EXPECT_EQ(evaluator.PlanDecorations({0, 1, 0, 0, 0}), (std::vector<DecoPlanEntries>{{{4, 1}}}));
  // The same with the negative skill first: still no decoration "for" it.
  auto reversed = Evaluator({"耐火弱化", "攻击强化"}, 1);
  EXPECT_EQ(reversed.PlanDecorations({0, 1, 0, 0, 0}), (std::vector<DecoPlanEntries>{{{4, 1}}}));
  // A negative skill the armour misses is never reached with decorations.
  auto missed = Evaluator({"攻击强化", "耐火弱化"}, 3);
  EXPECT_FALSE(missed.Evaluate({2, 0, 0, 0, 0}));
}

TEST_F(EvaluationTest, SlotsShortForAllSkillsTogetherRejectTheBuild) {
  // Each skill alone is two points short and one 1-slot decoration covers it.
  builder_->AddPiece(1, 1, 0, {{1, 8}, {2, 8}});
  builder_->AddDeco(5, "攻击珠", 1, 1, 2).AddDeco(6, "会心珠", 1, 2, 2);
  Open();
  const std::array<int, 5> build{0, 1, 0, 0, 0};
  EXPECT_FALSE(Evaluator({"攻击强化", "会心强化"}, 1).Evaluate(build));
  auto twoSlots = Evaluator({"攻击强化", "会心强化"}, 2);
  EXPECT_TRUE(twoSlots.Evaluate(build));
  EXPECT_EQ(twoSlots.PlanDecorations(build), (std::vector<DecoPlanEntries>{{{5, 1}, {6, 1}}}));
}

TEST_F(EvaluationTest, OneDecorationRaisingTwoSkillsFitsOneSlot) {
  builder_->AddPiece(1, 1, 0, {{1, 8}, {2, 8}});
  builder_->AddDeco(5, "攻击珠", 1, 1, 2).AddDeco(6, "会心珠", 1, 2, 2);
  builder_->AddDeco(7, "攻会珠", 1, 1, 2, 2, 2);
  Open();
  const std::array<int, 5> build{0, 1, 0, 0, 0};
  auto evaluator = Evaluator({"攻击强化", "会心强化"}, 1);
  EXPECT_TRUE(evaluator.Evaluate(build));
  EXPECT_EQ(evaluator.PlanDecorations(build), (std::vector<DecoPlanEntries>{{{7, 1}}}));
}

TEST_F(EvaluationTest, ShortfallOrderIsTheExchangeSort) {
  builder_->AddSkill("a", 11, 10, "a").AddSkill("b", 12, 10, "b").AddSkill("c", 13, 10, "c");
  builder_->AddPiece(0, 1, 0, {{11, 5}, {12, 7}, {13, 7}});
  builder_->AddPiece(1, 1, 0, {{11, 8}, {12, 8}, {13, 9}});
  Open();
  // Shortfalls 5, 3, 3: the second, the third, the first.
  std::vector<std::string> names{"a", "b", "c"};
  OrderByShortfall({1, 0, 0, 0, 0}, names);
  EXPECT_EQ(names, (std::vector<std::string>{"b", "c", "a"}));
  // Shortfalls 2, 2, 1: the third, the second, the first.
  names = {"a", "b", "c"};
  OrderByShortfall({0, 1, 0, 0, 0}, names);
  EXPECT_EQ(names, (std::vector<std::string>{"c", "b", "a"}));
}

// The shipped catalogue, with every one of its skills to draw requests from.
class ShippedCatalogueEvaluationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy_file(std::string(VEXA_BIN_DIR) + "test.db", dir_.path() + "test.db");
    db_ = std::make_unique<CMatchDatabase>(dir_.path());
    tables_ = test::TablesOf(*db_);
    for (const Skill& skill : db_->Catalogue().Skills()) {
      all_.push_back({skill.System, skill.Threshold, true});
    }
  }
  // `n` skills drawn at random (a skill may come twice).
  std::vector<RequestedSkill> Draw(std::mt19937& rng, int n) const {
    std::vector<RequestedSkill> requested;
    while (static_cast<int>(requested.size()) < n) requested.push_back(all_[rng() % all_.size()]);
    return requested;
  }

  TempDir dir_;
  MessageRecorder recorder_;
  std::unique_ptr<CMatchDatabase> db_;
  std::unique_ptr<SkillPointTables> tables_;
  std::vector<RequestedSkill> all_;
};

// A search that changes one piece at a time builds the shape from the rest of the build, and
// asks the first bound of the fitting with what the slots can add worked out once: both must
// be what Evaluate itself reads and decides.
TEST_F(ShippedCatalogueEvaluationTest, ShapesBuiltAPieceAtATimeAndTheirBoundAreEvaluates) {
  std::mt19937 rng(11);
  int hopeless = 0, checked = 0;
  for (int round = 0; round < 40; ++round) {
    const std::vector<RequestedSkill> requested = Draw(rng, 1 + round % 3);
    BuildEvaluator evaluator(*tables_, requested, FindRelevantDecos(*tables_, requested),
                             StoneSpec{"1", 1, requested[0].System, 3, 0, 0},
                             static_cast<int>(rng() % 4));
    for (int b = 0; b < 80; ++b) {
      std::array<int, 5> ids{};
      for (int& id : ids) id = static_cast<int>(rng() % 232);  // a few past the tables' rows
      const int part = std::array{kHead, kArm, kWaist, kLeg}[rng() % 4];
      std::array<int, 5> without = ids;
      without[part] = -1;
      const BuildShape whole = evaluator.ShapeOf(ids);
      const BuildShape built =
          evaluator.ShapeWith(evaluator.ShapeOf(without), ids[kBody], part, ids[part]);
      EXPECT_EQ(built.Have, whole.Have) << "round " << round << " build " << b;
      EXPECT_EQ(built.Holders, whole.Holders) << "round " << round << " build " << b;
      EXPECT_EQ(built.BodySlots, whole.BodySlots);
      EXPECT_EQ(built.Doublers, whole.Doublers);
      EXPECT_EQ(built.AllActive, whole.AllActive);
      const long long before = evaluator.Stats().Hopeless;
      evaluator.Evaluate(ids);
      const bool rejectedByTheBound = evaluator.Stats().Hopeless > before;
      EXPECT_EQ(evaluator.Hopeless(built), rejectedByTheBound)
          << "round " << round << " build " << b;
      hopeless += rejectedByTheBound;
      ++checked;
    }
  }
  EXPECT_GT(hopeless, checked / 10);
  EXPECT_LT(hopeless, checked * 9 / 10);
  EXPECT_TRUE(recorder_.messages().empty());
}

// The depth-first evaluation must accept exactly the builds for which the list form of the
// fitting leaves a plan. Checked on the shipped catalogue over many builds and skill sets.
TEST_F(ShippedCatalogueEvaluationTest, DepthFirstAndListFormsAgree) {
  std::mt19937 rng(7);
  int accepted = 0, checked = 0;
  for (int round = 0; round < 40; ++round) {
    const std::vector<RequestedSkill> requested = Draw(rng, 2 + round % 4);
    const std::vector<int> relevant = FindRelevantDecos(*tables_, requested);
    BuildEvaluator evaluator(*tables_, requested, relevant,
                             StoneSpec{"1", 2, requested[0].System, 4, 0, 0},
                             static_cast<int>(rng() % 4));
    for (int b = 0; b < 60; ++b) {
      std::array<int, 5> ids{};
      for (int& id : ids) id = 1 + static_cast<int>(rng() % 229);
      const bool fast = evaluator.Evaluate(ids);
      const bool listed =
          evaluator.ShapeOf(ids).AllActive || !evaluator.PlanDecorations(ids).empty();
      EXPECT_EQ(fast, listed) << "round " << round << " build " << b;
      accepted += fast;
      ++checked;
    }
  }
  EXPECT_GT(accepted, 0);
  EXPECT_LT(accepted, checked);
  EXPECT_TRUE(recorder_.messages().empty());
}

// The bounds that cut the depth-first search short must never cut off a plan. On a small
// random catalogue whose decorations come in every size, cost or add points in a second skill,
// with body doublers and skills set just within what the slots can hold, both forms accept
// the same builds.
TEST(EvaluationAgreementTest, DepthFirstAndListFormsAgreeNearWhatTheSlotsHold) {
  TempDir dir;
  MessageRecorder recorder;
  std::mt19937 rng(2026);
  {
    CatalogueBuilder b(dir.path());
    const char* systems[] = {"甲", "乙", "丙", "丁"};
    for (int s = 1; s <= 4; ++s) {
      b.AddSystem(s, systems[s - 1], "s" + std::to_string(s));
      // Two skills per system; the last system's second skill is a negative one.
      b.AddSkill(std::string(systems[s - 1]) + "一", s, 6, "a" + std::to_string(s));
      b.AddSkill(std::string(systems[s - 1]) + "二", s, s == 4 ? -4 : 11, "b" + std::to_string(s));
    }
    b.AddSystem(BODY_DOUBLER_SYSTEM, "躯干倍化", "qg");
    auto uniform = [&rng](int low, int high) {
      return std::uniform_int_distribution<int>(low, high)(rng);
    };
    int deco = 0;
    auto addDeco = [&](int size, int system, int points, int other, int otherPoints) {
      ++deco;
      b.AddDeco(deco, "珠" + std::to_string(deco), size, system, points, other, otherPoints);
    };
    for (int s = 1; s <= 4; ++s) {
      const int other = s % 4 + 1;
      const int one = uniform(1, 2);
      addDeco(1, s, one, 0, 0);
      const int two = uniform(2, 4);
      addDeco(2, s, two, other, uniform(-2, 0));
      const int three = uniform(3, 6);
      addDeco(3, s, three, other, uniform(-1, 2));
    }
    for (int part = 0; part < kPartCount; ++part) {
      for (int id = 1; id <= 8; ++id) {
        const int system = uniform(1, 4);
        test::Points points = {{system, uniform(-1, 4)}};
        if (id % 2) {
          const int second = system % 4 + 1;
          points.push_back({second, uniform(0, 3)});
        }
        const int slots = uniform(0, 3);
        b.AddPiece(part, id, slots, points);
      }
      if (part != kBody) b.AddPiece(part, 9, uniform(0, 2), {{BODY_DOUBLER_SYSTEM, 1}});
    }
  }
  CMatchDatabase db(dir.path());
  const auto tables = test::TablesOf(db);
  const std::vector<std::vector<std::string>> skillSets = {{"甲一", "乙一"},
                                                           {"甲二", "乙一", "丙一"},
                                                           {"甲二", "乙二"},
                                                           {"丙二", "丁二"},
                                                           {"甲一", "乙一", "丙一", "丁一"},
                                                           {"甲二", "丙一", "丁二"},
                                                           {"乙二", "丙二", "甲一", "丁一"}};
  int accepted = 0, fitted = 0, checked = 0;
  long long ruledOut = 0;
  for (const auto& names : skillSets) {
    const auto skills = ResolveSkills(db.Catalogue(), names);
    for (int weapon = 0; weapon <= 3; ++weapon) {
      const StoneSpec charm{"1", weapon % 3, skills[0].System, 2, skills[1].System, -1};
      BuildEvaluator evaluator(*tables, skills, FindRelevantDecos(*tables, skills), charm, weapon);
      for (int b = 0; b < 150; ++b) {
        std::array<int, 5> ids{};
        for (int& id : ids) id = 1 + static_cast<int>(rng() % 9);
        const bool fast = evaluator.Evaluate(ids);
        const bool active = evaluator.ShapeOf(ids).AllActive;
        const bool listed = active || !evaluator.PlanDecorations(ids).empty();
        EXPECT_EQ(fast, listed) << names.size() << " skills, weapon " << weapon << ", build " << b;
        accepted += fast;
        fitted += fast && !active;
        ++checked;
      }
      ruledOut += evaluator.Stats().RuledOut;
    }
  }
  // The cases reach both sides of the line, and many builds need decorations to get there;
  // the weighted bound answered for over fifty of those rejected.
  EXPECT_GT(fitted, checked / 10);
  EXPECT_GT(ruledOut, 50);
  EXPECT_LT(accepted, checked * 9 / 10);
  EXPECT_TRUE(recorder.messages().empty());
}

}  // namespace
}  // namespace vexa
