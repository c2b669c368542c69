// The charms that would make a request work, against a brute force over small generated
// catalogues: every charm of each slot count searched, the working ones kept when no other
// working one is weaker in every way, in the listed order.
#include "engine/charm_needed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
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

// Puts charm `c` in place of whatever charm the inputs hold and runs a real search on a copy, so
// the caller's inputs stay as they were. The charm works when at least one build comes out.
bool Works(const SkillPointTables& tables, const SearchInputs& inputs, const NeededCharm& c) {
  SearchInputs trial = inputs;
  // Cleared first, so that a charm with one skill or none keeps no points from the charm it
  // replaces.
  trial.Lists.Stone = StoneSpec{};
  // Grade "0" would mean no charm at all, whatever values stand beside it.
  trial.Lists.Stone.StoneLevel = "1";
  trial.Lists.Stone.SlotNum = c.Slots;
  if (!c.Skills.empty()) {
    trial.Lists.Stone.SkillRankID1 = c.Skills[0].System;
    trial.Lists.Stone.SkillRankPoint1 = c.Skills[0].Points;
  }
  if (c.Skills.size() > 1) {
    trial.Lists.Stone.SkillRankID2 = c.Skills[1].System;
    trial.Lists.Stone.SkillRankPoint2 = c.Skills[1].Points;
  }
  std::atomic<bool> stop{false};
  return !RunSearch(tables, trial, stop, {}).Results.empty();
}

// Whether `a` is no stronger than `b` in any way (the same slots; a's systems among b's, with
// no more points).
bool NoStronger(const NeededCharm& a, const NeededCharm& b) {
  // A charm without skills passes against every other one. Slots are not compared, so both charms
  // must come from the same slot count.
  for (const CharmPoints& s : a.Skills) {
    auto in = std::find_if(b.Skills.begin(), b.Skills.end(),
                           [&s](const CharmPoints& t) { return t.System == s.System; });
    if (in == b.Skills.end() || in->Points < s.Points) return false;
  }
  return true;
}

// Tries every candidate with its own search: if two systems allow 6 points each, that is 1 + 6 + 6
// + 36 = 49 searches per slot count.
std::array<std::vector<NeededCharm>, kMaxSlots + 1> BruteForce(const GameCatalogue& catalogue,
                                                               const SkillPointTables& tables,
                                                               const SearchInputs& inputs) {
  std::vector<int> systems;
  for (const RequestedSkill& skill : inputs.Skills) {
    // Skills that activate at negative totals add no system, as candidates carry positive points
    // only.
    if (skill.Found && skill.Threshold > 0) systems.push_back(skill.System);
  }
  std::array<std::vector<NeededCharm>, kMaxSlots + 1> listed;
  for (int slots = 0; slots <= kMaxSlots; ++slots) {
    // The charm with slots alone comes first; if it works, it is weaker than all the others and
    // ends up the only one listed.
    std::vector<NeededCharm> all{{slots, {}}};
    for (size_t i = 0; i < systems.size(); ++i) {
      const int mostI = MostCharmPoints(catalogue, systems[i]);
      for (int a = 1; a <= mostI; ++a) {
        all.push_back({slots, {{systems[i], a}}});
        // Starting after `i` gives each pair once, its skills in request order.
        for (size_t j = i + 1; j < systems.size(); ++j) {
          const int mostJ = MostCharmPoints(catalogue, systems[j]);
          for (int b = 1; b <= mostJ; ++b)
            all.push_back({slots, {{systems[i], a}, {systems[j], b}}});
        }
      }
    }
    std::vector<NeededCharm> working;
    for (const NeededCharm& c : all) {
      if (Works(tables, inputs, c)) working.push_back(c);
    }
    std::vector<NeededCharm> weakest;
    for (const NeededCharm& c : working) {
      const bool weaker = std::any_of(working.begin(), working.end(), [&c](const NeededCharm& o) {
        // Every charm is no stronger than itself, so without the inequality nothing would be left.
        // Of 1:4, 1:5 and 1:4 with 2:1, only 1:4 stays.
        return !(o == c) && NoStronger(o, c);
      });
      if (!weaker) weakest.push_back(c);
    }
    auto place = [&systems](int system) {
      return std::find(systems.begin(), systems.end(), system) - systems.begin();
    };
    // Fewest total points first, then fewer skills, then the order of the systems in the request.
    // The first skill's points settle what remains: 2+3 comes before 3+2.
    auto key = [&place](const NeededCharm& c) {
      return std::make_tuple(
          c.TotalPoints(), c.Skills.size(),
          c.Skills.empty() ? -1L : static_cast<long>(place(c.Skills[0].System)),
          c.Skills.size() < 2 ? -1L : static_cast<long>(place(c.Skills[1].System)),
          c.Skills.empty() ? 0 : c.Skills[0].Points);
    };
    std::stable_sort(
        weakest.begin(), weakest.end(),
        [&key](const NeededCharm& a, const NeededCharm& b) { return key(a) < key(b); });
    // Cut only after sorting, so the five kept are the first in the listed order.
    if (weakest.size() > 5) weakest.resize(5);
    listed[slots] = weakest;
  }
  return listed;
}

// One text per list, such as "[2 1:4 3:2]" for two slots and two skills, so a mismatch prints
// readably.
std::string Describe(const std::vector<NeededCharm>& charms) {
  std::string text;
  for (const NeededCharm& c : charms) {
    text += "[" + std::to_string(c.Slots);
    for (const CharmPoints& s : c.Skills) {
      text += " " + std::to_string(s.System) + ":" + std::to_string(s.Points);
    }
    text += "]";
  }
  return text;
}

TEST(CharmNeededTest, MatchesTheBruteForceOnGeneratedCatalogues) {
  const std::vector<std::vector<std::string>> requests = {
      {"攻三", "会三"},         {"攻击强化", "会三"},     {"攻三", "耐火"},
      {"攻三", "会三", "耐火"}, {"攻击强化", "会心强化"}, {"攻三", "耐火弱化"}};
  // The catalogues and the conditions draw from this one generator, so adding or moving a draw
  // changes every later round and the counts checked at the end.
  std::mt19937 random(4711);
  auto pick = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  int some = 0, none = 0, withoutSkills = 0, twoSkills = 0;
  for (int round = 0; round < 36; ++round) {
    TempDir dir;
    test::MakeGeneratedCatalogue(random, dir.path(), {3, 5, true});
    MessageRecorder recorder;
    CMatchDatabase db(dir.path());
    auto tables = test::TablesOf(db);
    MatchCondition condition;
    // 36 rounds over six requests use each request six times.
    condition.SkillNames = requests[round % requests.size()];
    condition.WeaponSlotNum = pick(0, 3);
    condition.AutoWeaponSlots = pick(0, 4) == 0;
    condition.NoDecorations = pick(0, 6) == 0;
    const SearchInputs inputs = MakeSearchInputs(db.Catalogue(), *tables, condition, {});

    std::atomic<bool> stop{false};
    const CharmNeededOutcome outcome = FindNeededCharms(db.Catalogue(), *tables, inputs, stop);
    ASSERT_TRUE(outcome.Completed);
    const auto expected = BruteForce(db.Catalogue(), *tables, inputs);
    for (int slots = 0; slots <= kMaxSlots; ++slots) {
      ASSERT_EQ(Describe(outcome.BySlots[slots]), Describe(expected[slots]))
          << "round " << round << " slots " << slots;
      for (const NeededCharm& c : expected[slots]) {
        // Counted from the expected lists, which the assertion above has just shown equal to the
        // outcome's.
        withoutSkills += c.Skills.empty();
        twoSkills += c.Skills.size() == 2;
      }
      (expected[slots].empty() ? none : some) += 1;
    }
    EXPECT_TRUE(recorder.messages().empty());
  }
  // The rounds reach every kind of answer.
  EXPECT_GT(some, 20);
  // Counts slot counts with an empty list, not rounds.
  EXPECT_GT(none, 10);
  EXPECT_GT(withoutSkills, 3);
  EXPECT_GT(twoSkills, 10);
}

}  // namespace
}  // namespace vexa
