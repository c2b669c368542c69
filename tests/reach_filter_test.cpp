// What the combination search hands out when asked only whether some build will do: the waist
// level's frontier, each record once, less the records the reach filter drops, which are never
// ones from which some build could pass the fitting's first bound.
#include "engine/reach_filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/combination_search.h"
#include "engine/evaluation.h"
#include "engine/search_inputs.h"
#include "engine/skill_point_tables.h"
#include "engine_fixture.h"
#include "generated_catalogue.h"

namespace vexa {
namespace {

using Ids = std::array<int, kPartCount>;

std::vector<RequestedSkill> FoundSkills(const SearchInputs& inputs) {
  std::vector<RequestedSkill> found;
  for (const RequestedSkill& skill : inputs.Skills) {
    if (skill.Found) found.push_back(skill);
  }
  return found;
}

// The waist level's frontier records as VisitLastRanked hands them out, leg left out, until
// `most` have been handed out.
std::vector<Ids> Visited(const SkillPointTables& tables, const SearchInputs& inputs,
                         const ReachFilter& filter, size_t most = SIZE_MAX) {
  const std::atomic<bool> stop{false};
  const std::vector<RequestedSkill> found = FoundSkills(inputs);
  CombinationSearch search(tables, found, inputs.Lists.PrunedCandidates, stop, {});
  std::vector<Ids> visited;
  EXPECT_TRUE(search.VisitLastRanked(
      [&](const PartialBuild& record) {
        visited.push_back(record.EquipIDs);
        return visited.size() < most;
      },
      filter));
  return visited;
}

// The frontier the whole search ranks, and how many records its waist level made.
std::set<Ids> Frontier(const SkillPointTables& tables, const SearchInputs& inputs,
                       long long* offered = nullptr) {
  const std::atomic<bool> stop{false};
  const std::vector<RequestedSkill> found = FoundSkills(inputs);
  CombinationSearch whole(tables, found, inputs.Lists.PrunedCandidates, stop, {});
  int examined = 0;
  EXPECT_TRUE(whole.Run(examined));
  const size_t legs = inputs.Lists.PrunedCandidates[kLevelOrder.back()].size();
  std::set<Ids> frontier;
  for (size_t r = 0; legs && r < whole.BuildCount() / legs; ++r) {
    Ids ids = whole.Build(r);
    ids[kLevelOrder.back()] = 0;
    frontier.insert(ids);
  }
  if (offered) *offered = whole.Levels()[kLevelOrder.size() - 2].Records;
  return frontier;
}

struct Filtering {
  bool Dropped = false;  // some frontier record was dropped
  bool Kept = false;     // and some kept
};

// Every record handed out is on the frontier and handed out once; without a filter, all of
// it is; with one, what is missing has no leg that passes the bound.
Filtering CheckVisits(const SkillPointTables& tables, const SearchInputs& inputs,
                      const std::string& label) {
  const std::set<Ids> frontier = Frontier(tables, inputs);
  const std::vector<Ids> all = Visited(tables, inputs, ReachFilter());
  EXPECT_EQ(std::set<Ids>(all.begin(), all.end()), frontier) << label;
  EXPECT_EQ(all.size(), frontier.size()) << label << ": a record handed out twice";
  // Stopped early: the first records handed out, each on the frontier.
  const std::vector<Ids> first = Visited(tables, inputs, ReachFilter(), 3);
  EXPECT_EQ(first.size(), std::min<size_t>(3, frontier.size())) << label;
  for (const Ids& ids : first) EXPECT_TRUE(frontier.count(ids)) << label;

  BuildEvaluator judge(tables, inputs.Skills, inputs.Lists.RelevantDecos, inputs.Lists.Stone,
                       inputs.Condition.WeaponSlotNum);
  const ReachFilter filter(tables, judge, static_cast<int>(FoundSkills(inputs).size()),
                           inputs.Lists.PrunedCandidates);
  const std::vector<Ids> visited = Visited(tables, inputs, filter);
  const std::set<Ids> kept(visited.begin(), visited.end());
  EXPECT_EQ(kept.size(), visited.size()) << label << ": a record handed out twice";
  for (const Ids& ids : kept) EXPECT_TRUE(frontier.count(ids)) << label << ": off the frontier";
  const std::vector<int>& legs = inputs.Lists.PrunedCandidates[kLevelOrder.back()];
  for (Ids ids : frontier) {
    if (kept.count(ids)) continue;
    for (int leg : legs) {
      ids[kLevelOrder.back()] = leg;
      EXPECT_TRUE(judge.Hopeless(judge.ShapeOf(ids)))
          << label << ": dropped a record that a leg could complete";
      EXPECT_FALSE(judge.Evaluate(ids)) << label;
    }
  }
  return {kept.size() < frontier.size(), !kept.empty()};
}

TEST(ReachFilterTest, DropsOnlyHopelessRecordsAndKeepsTheRestOfTheFrontier) {
  std::mt19937 random(2027);
  auto pick = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  int dropping = 0, keeping = 0, emptied = 0;
  for (int round = 0; round < 200; ++round) {
    test::TempDir dir;
    constexpr int kSystems = 6;
    test::MakeGeneratedCatalogue(random, dir.path(), {kSystems, 9, true});
    test::MessageRecorder recorder;
    CMatchDatabase db(dir.path());
    auto tables = test::TablesOf(db);
    const std::vector<Skill>& skills = db.Catalogue().Skills();

    MatchCondition condition;
    std::set<int> used;
    // Two to four skills, mostly of the lower tiers, so that many requests find builds.
    for (int want = pick(2, 4); static_cast<int>(condition.SkillNames.size()) < want;) {
      const Skill& skill = skills[pick(0, static_cast<int>(skills.size()) - 1)];
      if (std::abs(skill.Threshold) > 8 && pick(0, 3) != 0) continue;
      if (skill.System != BODY_DOUBLER_SYSTEM && used.insert(skill.System).second)
        condition.SkillNames.push_back(skill.Name);
    }
    condition.WeaponSlotNum = pick(0, 3);
    condition.NoDecorations = pick(0, 5) == 0;
    PlayerLists player;
    if (pick(0, 2) == 0) {
      player.Charm.SlotNum = pick(0, 3);
      player.Charm.SkillRankID1 = pick(1, kSystems);
      player.Charm.SkillRankPoint1 = pick(-2, 5);
    }
    const SearchInputs inputs = MakeSearchInputs(db.Catalogue(), *tables, condition, player);
    if (inputs.Lists.PrunedCandidates[kLevelOrder.back()].empty()) continue;
    const Filtering filtering = CheckVisits(*tables, inputs, "round " + std::to_string(round));
    dropping += filtering.Dropped;
    keeping += filtering.Kept;
    emptied += !filtering.Kept && filtering.Dropped;
    EXPECT_TRUE(recorder.messages().empty());
  }
  // The rounds exercise the filter: it drops records, keeps others, and empties some searches.
  EXPECT_GT(dropping, 40);
  EXPECT_GT(keeping, 40);
  EXPECT_GT(emptied, 10);
}

// Waist levels of thousands of records, body-doubling pieces among them, are made strongest
// first an offer at a time: the same frontier, and the same records dropped.
TEST(ReachFilterTest, WideLevelsMadeStrongestFirstHandOutTheSameFrontier) {
  test::TempDir dir;
  std::filesystem::copy_file(std::string(VEXA_BIN_DIR) + "test.db", dir.path() + "test.db");
  test::MessageRecorder recorder;
  CMatchDatabase db(dir.path());
  auto tables = test::TablesOf(db);
  const std::vector<std::vector<std::string>> requests = {
      {"防御极限强化", "耐火极限强化", "剑气极限强化", "耐雷强化", "潜伏强化", "广域强化"},
      {"火属性攻击极限强化", "广域高级强化", "剑气高级强化", "爆破属性极限强化", "耐水高级强化",
       "状态攻击极限强化"},
      {"达人极限强化", "痛击极限强化", "会心极限强化", "攻击极限强化", "体力极限强化",
       "耐力极限强化"},
      {"攻击强化", "会心强化", "体力强化", "耐力强化", "斩味强化", "达人强化"},
  };
  // Then six skills of different systems drawn at random, until enough of them are wide.
  std::mt19937 random(6);
  const std::vector<Skill>& skills = db.Catalogue().Skills();
  int wide = 0, dropping = 0;
  for (size_t at = 0; at < requests.size() + 80 && wide < 8; ++at) {
    std::vector<std::string> names;
    if (at < requests.size()) {
      names = requests[at];
    } else {
      std::set<int> used;
      while (names.size() < 6) {
        const Skill& skill = skills[random() % skills.size()];
        if (skill.Threshold > 0 && skill.System != BODY_DOUBLER_SYSTEM &&
            used.insert(skill.System).second) {
          names.push_back(skill.Name);
        }
      }
    }
    MatchCondition condition;
    condition.SkillNames = names;
    condition.WeaponSlotNum = 3;
    const SearchInputs inputs = MakeSearchInputs(db.Catalogue(), *tables, condition, {});
    long long offered = 0;
    Frontier(*tables, inputs, &offered);
    if (offered < 4096) continue;
    ++wide;
    dropping += CheckVisits(*tables, inputs, names.front()).Dropped;
  }
  EXPECT_GE(wide, 8);
  EXPECT_GE(dropping, 2);
  EXPECT_TRUE(recorder.messages().empty());
}

}  // namespace
}  // namespace vexa
