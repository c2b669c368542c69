// The records the reach filter drops from the combination search: never one from which some
// build could pass the fitting's first bound, and the waist level's frontier keeps every other
// record it had without the filter.
#include "engine/reach_filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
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

// The waist level's frontier records as VisitLastRanked hands them out, leg left out.
std::set<Ids> Visited(const SkillPointTables& tables, const std::vector<RequestedSkill>& found,
                      const SearchInputs& inputs, const ReachFilter& filter) {
  const std::atomic<bool> stop{false};
  CombinationSearch search(tables, found, inputs.Lists.PrunedCandidates, stop, {});
  std::set<Ids> visited;
  std::vector<Ids> order;
  EXPECT_TRUE(search.VisitLastRanked(
      [&](const PartialBuild& record) {
        order.push_back(record.EquipIDs);
        return visited.insert(record.EquipIDs).second;
      },
      filter));
  EXPECT_EQ(order.size(), visited.size()) << "a record was handed out twice";
  return visited;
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
    std::vector<RequestedSkill> found;
    for (const RequestedSkill& skill : inputs.Skills) {
      if (skill.Found) found.push_back(skill);
    }
    const std::vector<int>& legs = inputs.Lists.PrunedCandidates[kLevelOrder.back()];
    if (legs.empty()) continue;
    BuildEvaluator judge(*tables, inputs.Skills, inputs.Lists.RelevantDecos, inputs.Lists.Stone,
                         inputs.Condition.WeaponSlotNum);

    // The frontier without a filter, from the whole search.
    const std::atomic<bool> stop{false};
    CombinationSearch whole(*tables, found, inputs.Lists.PrunedCandidates, stop, {});
    int examined = 0;
    ASSERT_TRUE(whole.Run(examined));
    std::set<Ids> frontier;
    for (size_t r = 0; r < whole.BuildCount() / legs.size(); ++r) {
      Ids ids = whole.Build(r);
      ids[kLevelOrder.back()] = 0;
      frontier.insert(ids);
    }
    EXPECT_EQ(Visited(*tables, found, inputs, ReachFilter()), frontier) << "round " << round;

    const ReachFilter filter(*tables, judge, static_cast<int>(found.size()),
                             inputs.Lists.PrunedCandidates);
    const std::set<Ids> kept = Visited(*tables, found, inputs, filter);
    for (const Ids& ids : kept) {
      EXPECT_TRUE(frontier.count(ids)) << "round " << round << ": a record off the frontier";
    }
    for (Ids ids : frontier) {
      if (kept.count(ids)) continue;
      for (int leg : legs) {
        ids[kLevelOrder.back()] = leg;
        EXPECT_TRUE(judge.Hopeless(judge.ShapeOf(ids)))
            << "round " << round << ": dropped a record that a leg could complete";
        EXPECT_FALSE(judge.Evaluate(ids)) << "round " << round;
      }
    }
    dropping += kept.size() < frontier.size();
    keeping += !kept.empty();
    emptied += kept.empty() && !frontier.empty();
    EXPECT_TRUE(recorder.messages().empty());
  }
  // The rounds exercise the filter: it drops records, keeps others, and empties some searches.
  EXPECT_GT(dropping, 40);
  EXPECT_GT(keeping, 40);
  EXPECT_GT(emptied, 10);
}

}  // namespace
}  // namespace vexa
