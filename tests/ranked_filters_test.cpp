// The ranking keys of 最高防御 and the filters beside every search (skills to avoid, floors)
// against brute forces over small generated catalogues, and the filter's rules on a fixture.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "engine/build_filter.h"
#include "engine/candidates.h"
#include "engine/evaluation.h"
#include "engine/match_engine.h"
#include "engine/search_inputs.h"
#include "engine/search_run.h"
#include "engine/strongest_builds.h"
#include "engine_fixture.h"
#include "generated_catalogue.h"
#include "store/catalogue.h"

namespace vexa {
namespace {

using test::CatalogueBuilder;
using test::MessageRecorder;
using test::TempDir;

// ---- A brute force that shares nothing with the filter and the ranking but the evaluator ----

// A system's total over the pieces (body doubling), the charm and a plan, from the catalogue.
long long TotalIn(const GameCatalogue& catalogue, const std::array<int, kPartCount>& ids,
                  const StoneSpec& charm, const DecoPlanEntries& plan, int system) {
  long long total = 0;
  const ArmourPiece* body = catalogue.FindPiece(kBody, ids[kBody]);
  for (int part = 0; part < kPartCount; ++part) {
    const ArmourPiece* piece = catalogue.FindPiece(part, ids[part]);
    if (!piece) continue;
    // A doubling piece adds the body's points in place of its own, so body 1 with 会心 -3 and one
    // doubler gives -6. Without a body it adds nothing.
    if (part != kBody && piece->IsBodyDoubler()) {
      if (body) total += body->PointsIn(system);
    } else {
      total += piece->PointsIn(system);
    }
  }
  // The two charm skills are added independently, so a charm that names one system twice counts
  // with both values.
  if (charm.SkillRankID1 == system) total += charm.SkillRankPoint1;
  if (charm.SkillRankID2 == system) total += charm.SkillRankPoint2;
  for (const DecoPlanEntry& entry : plan) {
    const Decoration* deco = catalogue.FindDecoration(entry.Key % 1000);
    if (!deco) continue;
    // A key above 1000 carries a multiplier in its thousands: 2001 is decoration 1 counted twice,
    // while plain 1 counts once. With Count 3, key 2001 adds its points six times.
    const int times = entry.Count * (entry.Key > 1000 ? entry.Key / 1000 : 1);
    for (const SystemPoints& points : deco->Skills) {
      if (points.System == system) total += static_cast<long long>(times) * points.Points;
    }
  }
  return total;
}

// What the filter should do, kept apart from condition.Filters so that the brute force judges
// builds without asking the filter. The defaults avoid no skill and set no floor.
struct Wish {
  bool noNegative = false;
  std::vector<std::string> avoid;  // GBK names
  int minDefence = ResultFilters::kNoFloor;
  std::array<int, kResistanceCount> minResistance{ResultFilters::kNoFloor, ResultFilters::kNoFloor,
                                                  ResultFilters::kNoFloor, ResultFilters::kNoFloor,
                                                  ResultFilters::kNoFloor};
};

// A positive threshold is reached from below and a negative one from above, the bound included: 10
// is active at 10 but not at 9, and -5 at -5 but not at -4. A threshold of 0 never activates.
bool Activates(long long total, int threshold) {
  return (threshold > 0 && total >= threshold) || (threshold < 0 && total <= threshold);
}

// Whether the build with `plan` activates nothing the wish avoids.
bool AvoidsAll(const GameCatalogue& catalogue, const std::vector<std::string>& requested,
               const Wish& wish, const std::array<int, kPartCount>& ids, const StoneSpec& charm,
               const DecoPlanEntries& plan) {
  for (const Skill& skill : catalogue.Skills()) {
    bool avoided = std::find(wish.avoid.begin(), wish.avoid.end(), skill.Name) != wish.avoid.end();
    // The option spares the negative skills of a system that was asked for: with 耐火弱化 requested,
    // no negative skill of its system is avoided through it. A skill named in the avoid list stays
    // avoided even then.
    if (wish.noNegative && skill.Threshold < 0) {
      const bool requestedSystem =
          std::any_of(requested.begin(), requested.end(), [&](const std::string& name) {
            const Skill* r = catalogue.FindSkill(name);
            return r && r->System == skill.System;
          });
      avoided = avoided || !requestedSystem;
    }
    if (avoided && Activates(TotalIn(catalogue, ids, charm, plan, skill.System), skill.Threshold)) {
      return false;
    }
  }
  return true;
}

// A build with the values its rank may depend on. FreeSlots is the most and Decorations the fewest
// over the passing plans, so the two may come from different plans.
struct Measured {
  RankedBuild Build;
  long long FinalDefence = 0, FreeSlots = 0, Decorations = 0;
  std::array<long long, kResistanceCount> Each{};
};

// The weapon slots the build is listed with and its measures, or nothing when it is not listed.
std::optional<Measured> Judge(const GameCatalogue& catalogue, const SkillPointTables& tables,
                              const SearchInputs& inputs, const Wish& wish,
                              const std::array<int, kPartCount>& ids) {
  const MatchCondition& condition = inputs.Condition;
  Measured m;
  long long slots = 0;
  for (int part = 0; part < kPartCount; ++part) {
    m.Build.Result.EquipIDs[part] = std::to_string(ids[part]);
    if (const ArmourPiece* piece = catalogue.FindPiece(part, ids[part])) {
      // The defence floor and the tie-break use OriginDef; FinalDef counts only for the
      // FinalDefence key.
      m.Build.Defence += piece->OriginDef;
      m.FinalDefence += piece->FinalDef;
      slots += piece->SlotNum;
      for (int r = 0; r < kResistanceCount; ++r) {
        m.Build.Resistance += piece->Resistances[r];
        m.Each[r] += piece->Resistances[r];
      }
    }
  }
  // The floors depend on the pieces alone, so they are checked before any weapon or plan. A sum
  // equal to the floor passes.
  if (m.Build.Defence < wish.minDefence) return std::nullopt;
  for (int r = 0; r < kResistanceCount; ++r) {
    if (m.Each[r] < wish.minResistance[r]) return std::nullopt;
  }
  const StoneSpec& charm = inputs.Lists.Stone;
  std::vector<int> weapons;
  if (condition.AutoWeaponSlots) {
    // Tried in rising order, and the first count with a passing plan is returned, so a build is
    // listed with the fewest weapon slots that do. If 1 slot fits the skills but its plans all
    // activate something avoided, 2 is tried next.
    weapons = {0, 1, 2, 3};
  } else {
    weapons = {condition.WeaponSlotNum};
  }
  for (int weapon : weapons) {
    BuildEvaluator evaluator(tables, inputs.Skills, inputs.Lists.RelevantDecos, charm, weapon);
    if (!evaluator.Evaluate(ids)) continue;
    const std::vector<DecoPlanEntries> plans = evaluator.PlanDecorations(ids);
    std::vector<DecoPlanEntries> passing;
    // A build that fits without a listed plan is still judged once, with an empty plan; otherwise
    // its pieces and charm would go unchecked and the build would be dropped.
    for (const DecoPlanEntries& plan : plans.empty() ? std::vector<DecoPlanEntries>{{}} : plans) {
      if (AvoidsAll(catalogue, condition.SkillNames, wish, ids, charm, plan)) {
        passing.push_back(plan);
      }
    }
    if (passing.empty()) continue;
    const long long total = slots + charm.SlotNum + weapon;
    // Starting values that the first plan replaces, as passing is not empty here. With 5 slots in
    // total and plans that use 3 and 4 of them, FreeSlots becomes 2.
    m.FreeSlots = LLONG_MIN;
    m.Decorations = LLONG_MAX;
    for (const DecoPlanEntries& plan : passing) {
      long long used = 0, placed = 0;
      for (const DecoPlanEntry& entry : plan) {
        // Slots are counted by Count without the multiplier of the key, since a doubled decoration
        // still fills its slots once.
        used += static_cast<long long>(catalogue.FindDecoration(entry.Key % 1000)->SlotNum) *
                entry.Count;
        placed += entry.Count;
      }
      m.FreeSlots = std::max(m.FreeSlots, total - used);
      m.Decorations = std::min(m.Decorations, placed);
    }
    m.Build.Result.WeaponSlots = weapon;
    return m;
  }
  return std::nullopt;
}

// A larger value ranks higher for each key, so Decorations is negated: a build with 2 (-2) comes
// before one with 3 (-3). Defence returns 0 for all builds, which leaves the order to the next
// sort field, the defence itself.
long long PrimaryOf(const Measured& m, RankKey key) {
  switch (key) {
    case RankKey::Defence:
      return 0;
    case RankKey::FinalDefence:
      return m.FinalDefence;
    case RankKey::FreeSlots:
      return m.FreeSlots;
    case RankKey::Decorations:
      return -m.Decorations;
    default:
      return m.Each[ResistanceOfKey(key)];
  }
}

// Every combination of the pieces each part may take, listed or not, best first by `key`.
std::vector<RankedBuild> BruteForce(const GameCatalogue& catalogue, const SkillPointTables& tables,
                                    const SearchInputs& inputs, const Wish& wish, RankKey key) {
  std::vector<RankedBuild> builds;
  test::ForEachWearableBuild(catalogue, inputs, [&](const std::array<int, kPartCount>& ids) {
    if (std::optional<Measured> m = Judge(catalogue, tables, inputs, wish, ids)) {
      m->Build.Primary = PrimaryOf(*m, key);
      builds.push_back(m->Build);
    }
  });
  auto order = [](const RankedBuild& b) {
    // The negated fields make the ascending sort put large values first: defence 15 and 12 become
    // -15 and -12. Equal builds fall back to the piece IDs in ascending order, so the order is
    // fully determined and can be compared with the search's own.
    return std::make_tuple(-b.Primary, -b.Defence, -b.Resistance, EquipIdsOf(b.Result));
  };
  std::sort(builds.begin(), builds.end(),
            [&](const RankedBuild& a, const RankedBuild& b) { return order(a) < order(b); });
  return builds;
}

// Builds are compared as text so that a failed assertion prints them readably. The text holds the
// IDs, the weapon slots and the three ranking values, so a difference in any of these fails the
// test.
std::string Describe(const RankedBuild& b) {
  std::string text;
  for (const std::string& id : b.Result.EquipIDs) text += id + " ";
  return text + "w" + std::to_string(b.Result.WeaponSlots) + " p" + std::to_string(b.Primary) +
         " d" + std::to_string(b.Defence) + " r" + std::to_string(b.Resistance);
}

TEST(RankedFiltersTest, KeysAndFiltersMatchTheBruteForceOnGeneratedCatalogues) {
  const std::vector<std::vector<std::string>> requests = {
      {"攻三", "会三"}, {"攻击强化", "会三"}, {"攻三", "耐火弱化"}, {"攻三", "会三", "耐火"}};
  const std::vector<RankKey> keys = {RankKey::Defence,   RankKey::FinalDefence,
                                     RankKey::FreeSlots, RankKey::Decorations,
                                     RankKey::Fire,      RankKey::Dragon};
  // The fixed seed makes a failing round repeatable. The catalogue and the settings draw from the
  // same generator, so adding or removing one pick changes everything drawn after it.
  std::mt19937 random(2027);
  auto pick = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  int withBuilds = 0, filteredOut = 0, cut = 0;
  for (int round = 0; round < 400; ++round) {
    TempDir dir;
    test::MakeGeneratedCatalogue(random, dir.path(), {4, 6, true});
    MessageRecorder recorder;
    CMatchDatabase db(dir.path());
    auto tables = test::TablesOf(db);

    MatchCondition condition;
    condition.SkillNames = requests[pick(0, static_cast<int>(requests.size()) - 1)];
    condition.WeaponSlotNum = pick(0, 3);
    condition.AutoWeaponSlots = pick(0, 3) == 0;
    condition.RareLevelCap = pick(6, 8);
    condition.Occupation = pick(0, 1);
    condition.Sex = pick(0, 1);
    Wish wish;
    wish.noNegative = pick(0, 2) == 0;
    if (pick(0, 2) == 0) wish.avoid.push_back(pick(0, 1) ? "技能4初" : "技能4弱");
    if (pick(0, 3) == 0) wish.minDefence = pick(8, 20);
    if (pick(0, 3) == 0) wish.minResistance[pick(0, 4)] = pick(-1, 2);
    // The search gets the same wishes as the brute force, through its own filter settings. A wish
    // added to one side only would make the two disagree.
    condition.Filters.AvoidNegative = wish.noNegative;
    condition.Filters.AvoidSkillNames = wish.avoid;
    condition.Filters.MinDefence = wish.minDefence;
    condition.Filters.MinResistance = wish.minResistance;
    PlayerLists player;
    if (pick(0, 2) == 0) {
      player.Charm.SlotNum = pick(0, 3);
      player.Charm.SkillRankID1 = pick(1, 4);
      // Charm points may be negative, so a charm can push a build into an avoided skill as well as
      // lift it out of one.
      player.Charm.SkillRankPoint1 = pick(-3, 5);
    }
    const SearchInputs inputs = MakeSearchInputs(db.Catalogue(), *tables, condition, player);
    const RankKey key = keys[pick(0, static_cast<int>(keys.size()) - 1)];
    // Small limits make the search drop builds that rank too low, while 500 leaves room for long
    // lists.
    const int limit = std::vector<int>{1, 3, 10, 500}[pick(0, 3)];

    const std::vector<RankedBuild> reference =
        BruteForce(db.Catalogue(), *tables, inputs, wish, key);
    std::atomic<bool> stop{false};
    const StrongestOutcome outcome =
        RunStrongestSearch(db.Catalogue(), *tables, inputs, limit, stop, {}, key);
    // A search that was cut short has no final ranking, so comparing its builds would mean
    // nothing.
    ASSERT_TRUE(outcome.Completed);
    std::vector<std::string> expected, actual;
    // The reference holds every passing build, so only its first limit entries are expected; with
    // 12 builds and limit 10 the last two are left out.
    for (size_t i = 0; i < std::min<size_t>(reference.size(), limit); ++i) {
      expected.push_back(Describe(reference[i]));
    }
    for (const RankedBuild& b : outcome.Builds) actual.push_back(Describe(b));
    ASSERT_EQ(actual, expected) << "round " << round << " key " << static_cast<int>(key);
    // Counts the rounds in which the search did not report an exact count.
    cut += !outcome.CountExact;

    // The count leaves out what the filter refuses, whatever the key.
    const StrongestCount count =
        CountStrongestBuilds(db.Catalogue(), *tables, inputs, kCountJudgeBudget, nullptr, stop, {});
    EXPECT_TRUE(count.Exact) << "round " << round;
    // Compared with the whole reference, not with its part within the limit.
    EXPECT_EQ(count.Builds, static_cast<long long>(reference.size())) << "round " << round;

    // 搜索 lists what it lists without the filter, less what the filter refuses.
    if (!condition.AutoWeaponSlots) {
      // The same request with default filters gives the unfiltered listing, which Judge then thins
      // out by the wish.
      MatchCondition plain = condition;
      plain.Filters = {};
      const SearchInputs plainInputs = MakeSearchInputs(db.Catalogue(), *tables, plain, player);
      std::vector<std::vector<std::string>> kept;
      for (const MatchResult& r : RunSearch(*tables, plainInputs, stop, {}).Results) {
        // Judge takes the filtered inputs, whose weapon slots, charm and skills are those of the
        // plain ones; the wish alone decides what is refused.
        if (Judge(db.Catalogue(), *tables, inputs, wish, EquipIdsOf(r))) {
          kept.push_back({r.EquipIDs.begin(), r.EquipIDs.end()});
        } else {
          ++filteredOut;
        }
      }
      // The lists are compared in order, so the filter may remove entries but must not reorder the
      // rest.
      EXPECT_EQ(test::Ids(RunSearch(*tables, inputs, stop, {}).Results), kept) << "round " << round;
    }
    withBuilds += !reference.empty();
    EXPECT_TRUE(recorder.messages().empty());
  }
  // The table reaches builds, refusals and the bound on the kept builds.
  EXPECT_GT(withBuilds, 100);
  EXPECT_GT(filteredOut, 70);
  EXPECT_GT(cut, 50);
}

// ---- The filter's rules on a fixture ----

// Body 1 has 攻击 +4, 会心 -3, one slot; arm 1 repeats the body, arm 2 has 攻击 +6; head 1 has
// 耐火 -5; the decoration 攻珠 (one slot) gives 攻击 +1 and 会心 -1.
class BuildFilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    {
      // The inner block ends the builder's life before the database opens the same folder.
      CatalogueBuilder b(dir_.path());
      b.AddSkill("攻击", 1, 10, "gj").AddSkill("会心", 2, 5, "hx");
      b.AddSkill("会心弱化", 2, -5, "hxrh").AddSkill("会心严重弱化", 2, -10, "hxyz");
      b.AddSkill("耐火弱化", 3, -4, "nhrh");
      b.AddPiece(kBody, 1, 1, {{1, 4}, {2, -3}});
      b.AddPiece(kArm, 1, 0, {{BODY_DOUBLER_SYSTEM, 1}});
      b.AddPiece(kArm, 2, 0, {{1, 6}});
      b.AddPiece(kHead, 1, 0, {{3, -5}});
      b.AddDeco(1, "攻珠", 1, 1, 1, 2, -1);
    }
    db_ = std::make_unique<CMatchDatabase>(dir_.path());
    tables_ = test::TablesOf(*db_);
  }

  // Makes the filter directly from a condition, without running a search, so that each test can
  // call its rules on chosen pieces. It needs db_ and tables_ from SetUp.
  BuildFilter FilterOf(const MatchCondition& condition) {
    const std::vector<RequestedSkill> requested =
        ResolveSkills(db_->Catalogue(), condition.SkillNames);
    return BuildFilter(db_->Catalogue(), *tables_, condition, requested, {1});
  }

  // Members are destroyed in reverse order, so the folder outlives the database that was opened on
  // it.
  TempDir dir_;
  MessageRecorder recorder_;
  std::unique_ptr<CMatchDatabase> db_;
  std::unique_ptr<SkillPointTables> tables_;
};

TEST_F(BuildFilterTest, JudgesTheTotalsOfPiecesCharmAndPlan) {
  const std::array<int, kPartCount> ids = {0, 1, 1, 0, 0};  // 会心 -3 twice: -6
  MatchCondition condition = test::Condition({"攻击", "耐火弱化"});
  condition.Filters.AvoidSkillNames = {"会心弱化"};
  const BuildFilter filter = FilterOf(condition);
  ASSERT_TRUE(filter.ChecksSkills());
  // 攻珠 takes 会心 down by 1, so the choice of decorations can decide whether 会心弱化 is active.
  EXPECT_TRUE(filter.DecorationsMatter());
  const StoneSpec none;
  StoneSpec charm;
  // Only the second skill of the charm is set, which checks that it is counted and not just the
  // first.
  charm.SkillRankID2 = 2;
  charm.SkillRankPoint2 = 3;
  struct Case {
    const char* what;
    StoneSpec stone;
    DecoPlanEntries plan;
    bool avoids;
  };
  // 会心弱化 is active at -5 and below. The rows give -6, -6 + 3 = -3, -3 - 2 = -5 and -3 - 1 = -4, so
  // the last two lie on either side of the bound.
  const Case cases[] = {
      {"the body doubled reaches -6", none, {}, false},
      {"a charm lifts it to -3", charm, {}, true},
      // One decoration in the body counts twice (one doubler): -3 - 2 = -5.
      {"a body decoration doubled", charm, {{2001, 1}}, false},
      {"one outside the body", charm, {{1, 1}}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(filter.Avoids(*tables_, ids, c.stone, c.plan), c.avoids) << c.what;
  }
  // Only the plans that pass are shown.
  const std::vector<DecoPlanEntries> plans = {{{2001, 1}}, {{1, 1}}};
  EXPECT_EQ(filter.AvoidingPlans(*tables_, ids, charm, plans),
            (std::vector<DecoPlanEntries>{{{1, 1}}}));
}

TEST_F(BuildFilterTest, NegativeSkillsOfARequestedSystemAreNotAvoided) {
  const std::array<int, kPartCount> ids = {1, 1, 0, 0, 0};  // 会心 -3, 耐火 -5
  MatchCondition condition = test::Condition({"攻击", "耐火弱化"});
  condition.Filters.AvoidNegative = true;
  // 耐火弱化 was asked for; 会心 at -3 activates no negative skill.
  EXPECT_TRUE(FilterOf(condition).Avoids(*tables_, ids, {}, {}));
  // Only system 2 is limited: 攻击 has no negative skill here, and 耐火 is left out because its
  // negative skill was requested.
  EXPECT_EQ(FilterOf(condition).LimitedSystems(), std::vector<int>{2});
  // Doubled, 会心 reaches -6: 会心弱化 is active (会心严重弱化 is not, nor needed).
  EXPECT_FALSE(FilterOf(condition).Avoids(*tables_, {1, 1, 1, 0, 0}, {}, {}));
  // Without the option, and with no skill named, every build passes.
  EXPECT_TRUE(FilterOf(test::Condition({"攻击", "耐火弱化"})).LetsEverythingPass());
}

TEST_F(BuildFilterTest, FloorsReadTheSummedPieces) {
  MatchCondition condition = test::Condition({"攻击", "会心"});
  condition.Filters.MinDefence = 1;  // AddPiece gives every piece 0 defence and resistance
  EXPECT_FALSE(FilterOf(condition).ReachesFloors({1, 1, 1, 0, 0}));
  // A floor of 0 is still a floor and differs from kNoFloor: the sums of 0 reach it, and
  // ChecksFloors stays true.
  condition.Filters.MinDefence = 0;
  condition.Filters.MinResistance[4] = 0;
  EXPECT_TRUE(FilterOf(condition).ReachesFloors({1, 1, 1, 0, 0}));
  EXPECT_TRUE(FilterOf(condition).ChecksFloors());
}

TEST(RankedFiltersTest, AnEmptySearchSaysWhenTheFiltersAloneLeaveNothing) {
  TempDir dir;
  {
    CatalogueBuilder b(dir.path());
    b.AddSkill("攻击", 1, 10, "gj").AddSkill("会心", 2, 5, "hx");
    // The body brings 攻击 10 and the head 会心 5, each enough for its skill. With one piece for each
    // part, exactly one build exists.
    b.AddPiece(kBody, 1, 0, {{1, 10}});
    b.AddPiece(kHead, 1, 0, {{2, 5}});
    // A search combines a piece of every part.
    for (int part : {kArm, kWaist, kLeg}) b.AddPiece(part, 1, 0, {{1, 1}});
  }
  MessageRecorder recorder;
  CMatchDatabase db(dir.path());
  CMatchEngine engine(db);
  MatchCondition condition = test::Condition({"攻击", "会心"});
  // Shows that the build is found without a floor, so the empty result below can come only from
  // the filter.
  EXPECT_EQ(test::RunSearch(engine, condition)->results.size(), 1u);
  condition.Filters.MinDefence = 1;  // the pieces have none
  const auto listener = test::RunSearch(engine, condition, EmptyResult::Explain);
  EXPECT_TRUE(listener->results.empty());
  // Stops the test here when there is no explanation, as the next lines read from it.
  ASSERT_TRUE(listener->explanation.has_value());
  // Exactly one lever is expected: dropping the filters brings back the single build found above,
  // hence a count of 1.
  ASSERT_EQ(listener->explanation->Levers.size(), 1u);
  EXPECT_EQ(listener->explanation->Levers[0].Kind, Lever::WithoutFilters);
  EXPECT_EQ(listener->explanation->Levers[0].Builds, 1);
  EXPECT_TRUE(recorder.messages().empty());
}

}  // namespace
}  // namespace vexa
