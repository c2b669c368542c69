// The catalogue that ships with the program, as built beside the programs: it must load without
// a message and keep the shape the search relies on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>

#include "engine/skill_point_tables.h"
#include "store/atoi.h"
#include "store/match_database.h"
#include "test_support.h"
#include "views/skill_finder.h"

namespace vexa {
namespace {

class ShippedCatalogueTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // A scratch directory with a copy of the shipped test.db, so no user.db lands in bin/.
    dir_ = new test::TempDir();
    std::filesystem::copy_file(std::string(VEXA_BIN_DIR) + "test.db", dir_->path() + "test.db");
    recorder_ = new test::MessageRecorder();
    db_ = new CMatchDatabase(dir_->path());
  }
  static void TearDownTestSuite() {
    delete db_;
    delete recorder_;
    delete dir_;
  }
  static test::TempDir* dir_;
  static test::MessageRecorder* recorder_;
  static CMatchDatabase* db_;
};
test::TempDir* ShippedCatalogueTest::dir_ = nullptr;
test::MessageRecorder* ShippedCatalogueTest::recorder_ = nullptr;
CMatchDatabase* ShippedCatalogueTest::db_ = nullptr;

bool IsLowerLetters(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!std::islower(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

TEST_F(ShippedCatalogueTest, LoadsWithoutAnyMessage) { EXPECT_TRUE(recorder_->messages().empty()); }

TEST_F(ShippedCatalogueTest, ArmourHasTheSizeAndVarietyOfARealGame) {
  for (int part = 0; part < kPartCount; ++part) {
    CQueryResult rows;
    ASSERT_EQ(db_->GetEquipTable(part, rows), 0);
    EXPECT_GE(rows.RowCount(), 250u) << part;
    EXPECT_LE(rows.RowCount(), 300u) << part;
    std::set<std::string> occupations, sexes;
    std::set<int> rarities;
    int doublers = 0, arena = 0;
    while (rows.MoveNext()) {
      const int id = AtoI(rows.GetField("ID"));
      EXPECT_GT(id, 0);
      EXPECT_LT(id, 300);
      const int slots = AtoI(rows.GetField("SlotNum"));
      EXPECT_TRUE(slots >= 0 && slots <= 3);
      rarities.insert(AtoI(rows.GetField("RareLevel")));
      occupations.insert(rows.GetField("Occupatant"));
      sexes.insert(rows.GetField("UseSex"));
      const bool doubler = db_->Catalogue().FindPiece(part, id)->IsBodyDoubler();
      if (doubler) ++doublers;
      if (id > 230) ++arena;
      int systems = 0;
      for (int j = 1; j <= 5; ++j) {
        const int system = AtoI(rows.GetField("SkillRankID" + std::to_string(j)));
        const int points = AtoI(rows.GetField("SkillRankPoint" + std::to_string(j)));
        if (system == 0) continue;
        ++systems;
        EXPECT_TRUE(points >= -3 && points <= 6) << rows.GetField("ID");
      }
      if (!doubler) {
        EXPECT_TRUE(systems >= 2 && systems <= 5) << part << " " << id;
      }
    }
    EXPECT_EQ(rarities, (std::set<int>{1, 2, 3, 4, 5, 6, 7})) << part;
    EXPECT_EQ(occupations, (std::set<std::string>{"0", "1", "2"})) << part;
    EXPECT_EQ(sexes, (std::set<std::string>{"0", "1", "2"})) << part;
    if (part == kBody) {
      EXPECT_EQ(doublers, 0);
    } else {
      EXPECT_GE(doublers, 2) << part;
    }
    EXPECT_GT(arena, 0) << part;
  }
}

TEST_F(ShippedCatalogueTest, SkillsSystemsAndDecorationsFitTogether) {
  CQueryResult systems;
  ASSERT_EQ(db_->GetAllSkillRanks(systems), 0);
  std::set<int> systemIds;
  while (systems.MoveNext()) {
    systemIds.insert(AtoI(systems.GetField("ID")));
    EXPECT_TRUE(IsLowerLetters(systems.GetField("KeyWord")));
  }
  EXPECT_GE(systemIds.size(), 100u);
  EXPECT_LT(*systemIds.rbegin(), 150);
  EXPECT_TRUE(systemIds.count(BODY_DOUBLER_SYSTEM));

  CQueryResult skills;
  ASSERT_EQ(db_->GetAllSkills(skills), 0);
  EXPECT_GE(skills.RowCount(), 350u);
  std::set<int> thresholds;
  std::set<std::string> names;
  while (skills.MoveNext()) {
    EXPECT_TRUE(systemIds.count(AtoI(skills.GetField("SkillRankID"))));
    EXPECT_TRUE(IsLowerLetters(skills.GetField("KeyWord")));
    EXPECT_TRUE(names.insert(skills.GetField("Name")).second) << "skill names are unique";
    thresholds.insert(AtoI(skills.GetField("SkillRankPoint")));
  }
  EXPECT_EQ(thresholds, (std::set<int>{-15, -10, 10, 15, 20}));

  CQueryResult decos;
  ASSERT_EQ(db_->GetAllDecos(decos), 0);
  EXPECT_GE(decos.RowCount(), 150u);
  int withNegative = 0;
  while (decos.MoveNext()) {
    EXPECT_LT(AtoI(decos.GetField("ID")), kSearchDecoLimit);
    const int size = AtoI(decos.GetField("SlotNum"));
    EXPECT_TRUE(size >= 1 && size <= 3);
    EXPECT_TRUE(systemIds.count(AtoI(decos.GetField("SkillRankID1"))));
    if (AtoI(decos.GetField("SkillRankPoint2")) < 0) ++withNegative;
  }
  EXPECT_GT(withNegative * 2, static_cast<int>(decos.RowCount()));

  CQueryResult grades;
  ASSERT_EQ(db_->GetAllDefStoneLevels(grades), 0);
  EXPECT_GE(grades.RowCount(), 8u);
  EXPECT_LE(grades.RowCount(), 12u);
  EXPECT_NE(db_->GetMaterialName("200"), "未知");
}

}  // namespace
}  // namespace vexa

namespace vexa {
namespace {

// What Enter takes after a text typed in the finder: the exact name or initials, then the
// shortest positive skill that starts with the text, then one that holds it.
TEST(SkillFinderTest, TheBestAnswerToATypedTextComesFirst) {
  test::TempDir dir;
  std::filesystem::copy_file(std::string(VEXA_BIN_DIR) + "test.db", dir.path() + "test.db");
  test::MessageRecorder recorder;
  CMatchDatabase db(dir.path());
  const struct {
    std::string typed, chosen;
  } cases[] = {
      {"攻击强化", "攻击强化"},      // eight other names hold it
      {"潜伏", "潜伏强化"},          // not the longer 潜伏高级强化 or 潜伏极限强化
      {"攻击", "攻击强化"},          // of two four-character names the positive skill
      {"耐火", "耐火强化"},          //
      {"属性攻击", "属性攻击强化"},  // starts with it, before the elements that hold it
      {"火属性攻击强", "火属性攻击强化"},  //
      {"gjqh", "攻击强化"},                // initials
      {"GJQH", "攻击强化"},                // in either case
      {"qf", "潜伏强化"},                  // the quick jump's answer to initials
      {"性攻击强化", "属性攻击强化"},      // held only: the shortest
  };
  for (const auto& c : cases) {
    const std::vector<const Skill*> found = FindSkillsTyped(db, c.typed);
    ASSERT_FALSE(found.empty()) << c.typed;
    EXPECT_EQ(found.front()->Name, c.chosen) << c.typed;
  }
  // Within a group: fewer characters, then positive before negative, then catalogue order.
  const std::vector<const Skill*> fire = FindSkillsTyped(db, "耐火");
  std::vector<std::string> names;
  for (const Skill* skill : fire) names.push_back(skill->Name);
  EXPECT_EQ(names, (std::vector<std::string>{"耐火强化", "耐火弱化", "耐火高级强化", "耐火极限强化",
                                             "耐火严重弱化"}));
  EXPECT_TRUE(recorder.messages().empty());
}

// Every skill can be reached by typing: its pinyin initials list it, even where several skills
// share them, and so does its name.
TEST(SkillFinderTest, EveryShippedSkillIsFoundByItsInitialsAndItsName) {
  test::TempDir dir;
  std::filesystem::copy_file(std::string(VEXA_BIN_DIR) + "test.db", dir.path() + "test.db");
  test::MessageRecorder recorder;
  CMatchDatabase db(dir.path());
  const GameCatalogue& catalogue = db.Catalogue();
  ASSERT_GT(catalogue.Skills().size(), 400u);
  size_t shared = 0;
  for (const Skill& skill : catalogue.Skills()) {
    const std::string first = db.FindSkillNameByKeyWord(skill.KeyWord);
    const std::vector<const Skill*> byInitials = FindSkills(catalogue, skill.KeyWord, first);
    ASSERT_FALSE(byInitials.empty()) << skill.KeyWord;
    EXPECT_EQ(byInitials.front()->Name, first) << "the quick jump's answer leads";
    EXPECT_NE(std::find(byInitials.begin(), byInitials.end(), &skill), byInitials.end())
        << skill.KeyWord;
    if (byInitials.front() != &skill) ++shared;
    const std::vector<const Skill*> byName = FindSkills(catalogue, skill.Name, "");
    EXPECT_NE(std::find(byName.begin(), byName.end(), &skill), byName.end()) << skill.KeyWord;
  }
  EXPECT_GT(shared, 0u);  // skills that the quick jump alone never reaches
  // The initials are read without regard to case, and a system's name finds its skills.
  EXPECT_FALSE(FindSkills(catalogue, "GJQH", "").empty());
  const std::vector<const Skill*> attack = FindSkills(catalogue, "攻击", "");
  EXPECT_GE(attack.size(), 3u);
  EXPECT_TRUE(recorder.messages().empty());
}

}  // namespace
}  // namespace vexa
