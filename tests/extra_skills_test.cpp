// What else still fits, against its definition taken literally: every tier of every system the
// request does not name, appended and searched in full.
#include "engine/extra_skills.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/search_inputs.h"
#include "engine/search_run.h"
#include "engine/skill_point_tables.h"
#include "engine_fixture.h"
#include "generated_catalogue.h"
#include "store/catalogue.h"

namespace vexa {
namespace {

using test::MessageRecorder;
using test::TempDir;

std::vector<std::string> Describe(const std::vector<ExtraSkill>& skills) {
  std::vector<std::string> texts;
  for (const ExtraSkill& s : skills) {
    texts.push_back(s.Name + " " + std::to_string(s.System) + " " + std::to_string(s.Threshold));
  }
  return texts;
}

// Each system the request does not name, with the highest positive tier that the full search
// finds builds for when it is appended; every tier is searched.
std::vector<ExtraSkill> Reference(const GameCatalogue& catalogue, const SkillPointTables& tables,
                                  const MatchCondition& condition, const PlayerLists& player) {
  std::set<int> named;
  for (const std::string& name : condition.SkillNames)
    named.insert(catalogue.FindSkill(name)->System);
  std::vector<ExtraSkill> extra;
  std::set<int> systems;
  for (const Skill& skill : catalogue.Skills()) systems.insert(skill.System);
  const std::atomic<bool> stop{false};
  for (int system : systems) {
    if (named.count(system) || system == BODY_DOUBLER_SYSTEM) continue;
    std::optional<ExtraSkill> best;
    for (const Skill& skill : catalogue.Skills()) {
      if (skill.System != system || skill.Threshold <= 0) continue;
      MatchCondition trial = condition;
      trial.SkillNames.push_back(skill.Name);
      const SearchInputs inputs = MakeSearchInputs(catalogue, tables, trial, player);
      if (RunSearch(tables, inputs, stop, {}).Results.empty()) continue;
      if (!best || skill.Threshold > best->Threshold)
        best = ExtraSkill{skill.Name, system, skill.Threshold};
    }
    if (best) extra.push_back(*best);
  }
  return extra;
}

TEST(ExtraSkillsTest, MatchesEveryTierSearchedInFull) {
  std::mt19937 random(7);
  auto pick = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  int someFit = 0, someDoNot = 0;
  for (int round = 0; round < 100; ++round) {
    TempDir dir;
    constexpr int kSystems = 6;
    test::MakeGeneratedCatalogue(random, dir.path(), {kSystems, 9, true});
    MessageRecorder recorder;
    CMatchDatabase db(dir.path());
    auto tables = test::TablesOf(db);

    // Two or three skills of different systems, of the lower tiers (higher ones seldom leave
    // room for more).
    MatchCondition condition;
    std::set<int> used;
    std::vector<Skill> lower;
    for (const Skill& skill : db.Catalogue().Skills()) {
      if (std::abs(skill.Threshold) <= 6) lower.push_back(skill);
    }
    for (int want = pick(2, 3); static_cast<int>(condition.SkillNames.size()) < want;) {
      const Skill& skill = lower[pick(0, static_cast<int>(lower.size()) - 1)];
      if (used.insert(skill.System).second) condition.SkillNames.push_back(skill.Name);
    }
    condition.WeaponSlotNum = pick(0, 3);
    condition.AutoWeaponSlots = pick(0, 3) == 0;
    condition.NoDecorations = pick(0, 5) == 0;
    condition.Occupation = pick(0, 1);
    condition.Sex = pick(0, 1);
    PlayerLists player;
    if (pick(0, 2) == 0) {
      player.Charm.SlotNum = pick(0, 3);
      player.Charm.SkillRankID1 = pick(1, kSystems);
      player.Charm.SkillRankPoint1 = pick(-2, 5);
    }
    if (pick(0, 3) == 0) {
      const int part = pick(0, kPartCount - 1);
      player.FixedParts[part] = 1;
      player.Fixed.push_back({part, pick(1, 3)});
    }

    const std::vector<ExtraSkill> expected = Reference(db.Catalogue(), *tables, condition, player);
    std::atomic<bool> stop{false};
    int lastDone = 0, calls = 0;
    std::vector<ExtraSkill> reported;  // as each system was done
    const ExtraSkillsOutcome outcome = FindExtraSkills(
        db.Catalogue(), *tables, condition, player, stop,
        [&](int done, int total, const ExtraSkill* found) {
          EXPECT_EQ(done, lastDone + 1);
          EXPECT_EQ(total, kSystems - static_cast<int>(condition.SkillNames.size()));
          lastDone = done;
          ++calls;
          if (found) reported.push_back(*found);
        });
    ASSERT_TRUE(outcome.Completed);
    EXPECT_EQ(Describe(outcome.Skills), Describe(expected)) << "round " << round;
    EXPECT_EQ(calls, outcome.Systems);
    // The skills reported on the way are the list, in the order their systems were done.
    std::sort(reported.begin(), reported.end(),
              [](const ExtraSkill& a, const ExtraSkill& b) { return a.System < b.System; });
    EXPECT_EQ(Describe(reported), Describe(expected)) << "round " << round;
    someFit += !expected.empty();
    someDoNot += static_cast<int>(expected.size()) < outcome.Systems;
    EXPECT_TRUE(recorder.messages().empty());
  }
  EXPECT_GT(someFit, 15);
  EXPECT_GT(someDoNot, 10);
}

// The decoration that the higher tier needs is what brings the requested negative skill about:
// the lower tier, reached by the armour alone, places none and the build fails.
TEST(ExtraSkillsTest, AHigherTierCanFitWhereALowerOneDoesNot) {
  TempDir dir;
  {
    test::CatalogueBuilder b(dir.path());
    b.AddSkill("技能1", 1, 1, "j1").AddSkill("技能2弱", 2, -2, "j2r");
    b.AddSkill("技能3初", 3, 2, "j3c").AddSkill("技能3中", 3, 4, "j3z");
    b.AddDeco(1, "三珠", 1, 3, 2, 2, -2);
    for (int part = 0; part < kPartCount; ++part) b.AddPiece(part, 1, 0, {{1, 1}});
    b.AddPiece(kHead, 2, 1, {{3, 2}});
  }
  MessageRecorder recorder;
  CMatchDatabase db(dir.path());
  auto tables = test::TablesOf(db);
  const MatchCondition condition = test::Condition({"技能1", "技能2弱"});
  std::atomic<bool> stop{false};
  const ExtraSkillsOutcome outcome =
      FindExtraSkills(db.Catalogue(), *tables, condition, {}, stop, {});
  const std::vector<std::string> expected = {"技能3中 3 4"};
  EXPECT_EQ(Describe(outcome.Skills), expected);
  EXPECT_EQ(Describe(Reference(db.Catalogue(), *tables, condition, {})), expected);
  EXPECT_TRUE(recorder.messages().empty());
}

TEST(ExtraSkillsTest, AnEmptyListSaysWhetherTheRequestItselfFindsBuilds) {
  TempDir dir;
  {
    test::CatalogueBuilder b(dir.path());
    b.AddSkill("技能1", 1, 1, "j1").AddSkill("技能2", 2, 1, "j2").AddSkill("技能3", 3, 1, "j3");
    // Points in 1 everywhere, in 2 on one head; none in 3.
    for (int part = 0; part < kPartCount; ++part) b.AddPiece(part, 1, 0, {{1, 1}});
    b.AddPiece(kHead, 2, 0, {{2, 1}});
  }
  MessageRecorder recorder;
  CMatchDatabase db(dir.path());
  auto tables = test::TablesOf(db);
  std::atomic<bool> stop{false};
  struct Case {
    std::vector<std::string> skills;
    bool fits;
  };
  for (const Case& c : {Case{{"技能1", "技能2"}, true}, Case{{"技能1", "技能3"}, false}}) {
    const MatchCondition condition = test::Condition(c.skills);
    const ExtraSkillsOutcome outcome =
        FindExtraSkills(db.Catalogue(), *tables, condition, {}, stop, {});
    ASSERT_TRUE(outcome.Completed);
    EXPECT_TRUE(outcome.Skills.empty()) << c.skills.back();
    EXPECT_EQ(outcome.RequestFits, c.fits) << c.skills.back();
    const SearchInputs inputs = MakeSearchInputs(db.Catalogue(), *tables, condition, {});
    EXPECT_EQ(!RunSearch(*tables, inputs, stop, {}).Results.empty(), c.fits);
  }
  EXPECT_TRUE(recorder.messages().empty());
}

TEST(ExtraSkillsTest, SixSkillsAreTriedWithSevenAndAStopEndsUnfinished) {
  TempDir dir;
  {
    test::CatalogueBuilder b(dir.path());
    for (int s = 1; s <= 8; ++s) {
      b.AddSkill("技能" + std::to_string(s), s, s <= 6 ? 1 : 2, "j" + std::to_string(s));
    }
    b.AddSkill("技能8高", 8, 4, "j8g");
    // Every part has a piece with a point in systems 1..5 and one with a point in 6 and 7; a
    // leg has a point in 6 and two in 8.
    for (int part = 0; part < kPartCount; ++part) {
      b.AddPiece(part, 1, 0, {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}});
      b.AddPiece(part, 2, 0, {{6, 1}, {7, 1}});
    }
    b.AddPiece(kLeg, 3, 0, {{6, 1}, {8, 2}});
  }
  MessageRecorder recorder;
  CMatchDatabase db(dir.path());
  auto tables = test::TablesOf(db);
  MatchCondition condition =
      test::Condition({"技能1", "技能2", "技能3", "技能4", "技能5", "技能6"});
  std::atomic<bool> stop{false};
  const ExtraSkillsOutcome outcome =
      FindExtraSkills(db.Catalogue(), *tables, condition, {}, stop, {});
  ASSERT_TRUE(outcome.Completed);
  // 技能8高 would need four points in 8, and the catalogue has two.
  const std::vector<std::string> expected = {"技能7 7 2", "技能8 8 2"};
  EXPECT_EQ(Describe(outcome.Skills), expected);
  EXPECT_EQ(Describe(Reference(db.Catalogue(), *tables, condition, {})), expected);

  stop = true;
  const ExtraSkillsOutcome stopped =
      FindExtraSkills(db.Catalogue(), *tables, condition, {}, stop, {});
  EXPECT_FALSE(stopped.Completed);
}

}  // namespace
}  // namespace vexa
