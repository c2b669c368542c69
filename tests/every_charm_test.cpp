// A search with every stored charm at once (全部护石) lists what searching once per charm lists:
// 搜索 takes the charms in the storage's order, each search's builds in its own order, at most
// 500 in all; 最高防御 ranks every charm's builds together. Checked on the shipped catalogue by
// running the search with each charm marked in use in turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <tuple>

#include "engine/match_engine.h"
#include "engine_fixture.h"
#include "store/match_database.h"
#include "test_support.h"
#include "views/results.h"

namespace vexa {
namespace {

struct Found {
  std::vector<std::string> Ids;
  int WeaponSlots = 0;
  StoneSpec Charm;

  bool operator==(const Found&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Found& found) {
  for (const std::string& id : found.Ids) out << id << ' ';
  return out << "weapon " << found.WeaponSlots << " charm " << found.Charm.SkillRankID1 << ':'
             << found.Charm.SkillRankPoint1 << '/' << found.Charm.SlotNum;
}

class EveryCharmTest : public ::testing::Test {
 protected:
  // A copy of the shipped catalogue with a user.db of its own in `dir`.
  static std::unique_ptr<CMatchDatabase> OpenCopy(const test::TempDir& dir) {
    std::filesystem::copy_file(std::string(VEXA_BIN_DIR) + "test.db", dir.path() + "test.db");
    return std::make_unique<CMatchDatabase>(dir.path());
  }

  void AddCharms() {
    ASSERT_EQ(db_->AddDefStone("a", "城塞护石", "2", "攻击", "5", "无", "0"), 0);
    ASSERT_EQ(db_->AddDefStone("b", "城塞护石", "1", "会心", "4", "无", "0"), 0);
    ASSERT_EQ(db_->AddDefStone("c", "城塞护石", "3", "无", "0", "无", "0"), 0);
    ASSERT_EQ(db_->ReadCharms(charms_), 0);
    ASSERT_EQ(charms_.size(), 3u);
  }

  std::vector<Found> Run(const MatchCondition& condition, SearchMode mode,
                         const StoneSpec& searchCharm = {}) {
    test::RecordingListener listener;
    engine_.Start(condition, &listener, EmptyResult::JustFinish, mode);
    engine_.WaitForWorker();
    EXPECT_EQ(listener.finishedCount, 1);
    std::vector<Found> found;
    for (const MatchResult& result : listener.results) {
      found.push_back({{result.EquipIDs.begin(), result.EquipIDs.end()},
                       result.WeaponSlots,
                       CharmOf(result, searchCharm)});
    }
    return found;
  }

  // The search once with each stored charm marked in use, the lists one after the other.
  std::vector<Found> OncePerCharm(MatchCondition condition, SearchMode mode,
                                  long long* accepted = nullptr) {
    condition.AllCharms = false;
    condition.UseStone = 1;
    std::vector<Found> all;
    for (const StoredCharm& charm : charms_) {
      EXPECT_EQ(db_->SetUsedDefStone(charm.Id), 0);
      const std::vector<Found> found = Run(condition, mode, charm.Stone);
      EXPECT_EQ(engine_.Lists().Stone, charm.Stone);
      if (accepted) *accepted += engine_.Ranked().Accepted;
      all.insert(all.end(), found.begin(), found.end());
    }
    return all;
  }

  // 最高防御's order over builds of any charm: defence, then the resistances summed, highest
  // first, then the IDs; equal builds keep the order they come in (the storage's).
  void RankByDefence(std::vector<Found>& builds) {
    auto key = [this](const Found& found) {
      MatchResult result;
      std::copy(found.Ids.begin(), found.Ids.end(), result.EquipIDs.begin());
      const ResultRow row = MakeResultRow(db_->Catalogue(), result);
      long long resistance = 0;
      for (int r : row.Resistances) resistance += r;
      std::vector<int> ids;
      for (const std::string& id : found.Ids) ids.push_back(std::stoi(id));
      return std::make_tuple(-static_cast<long long>(row.OriginDef), -resistance, ids);
    };
    std::stable_sort(builds.begin(), builds.end(),
                     [&key](const Found& a, const Found& b) { return key(a) < key(b); });
  }

  test::TempDir dir_;
  test::MessageRecorder recorder_;
  std::unique_ptr<CMatchDatabase> db_ = OpenCopy(dir_);
  CMatchEngine engine_{*db_};
  std::vector<StoredCharm> charms_;
};

struct Request {
  std::vector<std::string> skills;
  int weaponSlots;
  bool automatic;
};

// Few builds with each charm, a different number with each, more than 500 in all, and automatic
// weapon slots.
const Request kRequests[] = {
    {{"攻击强化", "会心强化"}, 1, false},
    {{"攻击强化", "会心强化", "斩味强化", "达人强化"}, 3, false},
    {{"霸体强化", "耳塞强化"}, 2, false},
    {{"攻击强化", "会心强化", "达人强化"}, 0, true},
};

MatchCondition ConditionOf(const Request& request) {
  MatchCondition condition = test::Condition(request.skills, request.weaponSlots);
  condition.AutoWeaponSlots = request.automatic;
  condition.AllCharms = true;
  return condition;
}

TEST_F(EveryCharmTest, SearchListsEachCharmsBuildsInTheStoragesOrderUpToFiveHundred) {
  AddCharms();
  for (const Request& request : kRequests) {
    SCOPED_TRACE(request.skills.size() * 10 + request.weaponSlots);
    const MatchCondition condition = ConditionOf(request);
    const std::vector<Found> together = Run(condition, {});
    std::vector<Found> expected = OncePerCharm(condition, {});
    if (expected.size() > size_t{kMaxResults}) expected.resize(kMaxResults);
    EXPECT_FALSE(together.empty());
    EXPECT_EQ(together, expected);
  }
}

TEST_F(EveryCharmTest, StrongestBuildsRankEveryCharmsBuildsTogether) {
  AddCharms();
  for (const int limit : {kMaxResults, 7}) {
    for (const Request& request : kRequests) {
      SCOPED_TRACE(request.skills.size() * 10 + request.weaponSlots);
      const MatchCondition condition = ConditionOf(request);
      const SearchMode mode{SearchRanking::Defence, limit};
      const std::vector<Found> together = Run(condition, mode);
      const long long acceptedTogether = engine_.Ranked().Accepted;
      long long accepted = 0;
      std::vector<Found> expected = OncePerCharm(condition, mode, &accepted);
      RankByDefence(expected);
      if (expected.size() > static_cast<size_t>(limit)) expected.resize(limit);
      EXPECT_FALSE(together.empty());
      EXPECT_EQ(together, expected);
      EXPECT_EQ(acceptedTogether, accepted);
    }
  }
}

TEST_F(EveryCharmTest, WithNoCharmStoredItIsTheSearchWithoutACharm) {
  MatchCondition condition = ConditionOf(kRequests[0]);
  const std::vector<Found> together = Run(condition, {});
  condition.AllCharms = false;
  condition.UseStone = 0;
  EXPECT_EQ(together, Run(condition, {}));
  EXPECT_FALSE(together.empty());
}

}  // namespace
}  // namespace vexa
