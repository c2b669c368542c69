// Reads of the game catalogue.
#include <gtest/gtest.h>

#include "store/encoding.h"
#include "store/match_database.h"
#include "test_support.h"

namespace vexa {
namespace {

using test::CatalogueBuilder;
using test::MessageRecorder;
using test::TempDir;

// Runs the database object's read queries against a small catalogue that is built anew for each
// test in a temporary folder. SetUp writes the rows first and opens the database last, and the
// tests then compare returned rows, return codes and recorded messages. Plain literals are GBK,
// while armour names are stored in UTF-8, so expected texts must be in the encoding the call
// returns. Empty answers count as success with no message; an invalid part or a failing query
// gives a message.
class CatalogueQueriesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CatalogueBuilder b(dir_.path());
    b.AddSystem(1, "攻击", "gj").AddSystem(2, "防御", "fy").AddSystem(3, "耐火", "nh");
    // System 1 gets two positive and two negative thresholds, so that choosing between reached
    // ones can be tested.
    b.AddSkill("攻击强化", 1, 10, "gjqh")
        .AddSkill("攻击高级强化", 1, 15, "gjgjqh")
        .AddSkill("攻击弱化", 1, -10, "gjrh")
        .AddSkill("攻击严重弱化", 1, -15, "gjyzrh")
        .AddSkill("防御强化", 2, 10, "fyqh")
        .AddSkill("耐火强化", 3, 10, "nhqh")
        .AddSkill("名字\"带'引号", 3, 20, "mz");
    CatalogueBuilder::Armour helm;
    helm.part = 0;
    helm.id = 7;
    helm.name = U8(u8"雷狼头盔");
    helm.rarity = 3;
    b.AddArmour(helm);
    helm.id = 8;
    // The underscore here and the percent sign in the next name are LIKE wildcards, stored as
    // ordinary characters.
    helm.name = U8(u8"雷狼头巾_改");
    helm.rarity = 5;
    b.AddArmour(helm);
    helm.id = 9;
    helm.name = U8(u8"炎鸟100%头盔");
    helm.rarity = 1;
    b.AddArmour(helm);
    b.AddMaterial(4, "铁矿石");
    b.AddGrade(1, "兵士护石");
    b.AddDeco(1, "攻击珠【1】", 1, 1, 1, 2, -1);
    // Opened after the rows are written, because the typed catalogue is read when the database
    // opens.
    db_ = std::make_unique<CMatchDatabase>(dir_.path());
  }

  // Each pair is a system number and its point total, both as text. A failed call marks the test
  // as failed but still returns the names gathered.
  std::vector<std::string> Active(std::vector<std::pair<std::string, std::string>> totals) {
    std::vector<std::string> names;
    EXPECT_EQ(db_->GetActiveSkills(totals, names), 0);
    return names;
  }

  // Walks the rows from the cursor's position to the end, so pass a result that has not been
  // advanced. Set `utf8` for armour rows, whose names need converting before they can equal GBK
  // literals.
  std::vector<std::string> Names(CQueryResult& rows, bool utf8) {
    std::vector<std::string> names;
    while (rows.MoveNext()) {
      std::string name = rows.GetField("Name");
      if (utf8) Utf8ToLocal(name);
      names.push_back(name);
    }
    return names;
  }

  // Members are destroyed in reverse order, so the database goes before the recorder and the
  // folder holding its files.
  TempDir dir_;
  MessageRecorder recorder_;
  std::unique_ptr<CMatchDatabase> db_;
};

// Of the thresholds reached, the one with least to spare wins: a total of 17 leaves 7 over 10 but
// 2 over 15, so 15 is taken. Negative totals mirror this, -12 passing -10 by 2.
TEST_F(CatalogueQueriesTest, ActiveSkillPicksTheNearestReachedThreshold) {
  struct Case {
    std::string system, total;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"1", "0", {}},  // a total of 0 selects nothing
      {"1", "9", {}},  // below every positive threshold
      {"1", "10", {"攻击强化"}},
      {"1", "17", {"攻击高级强化"}},  // highest reached positive threshold
      {"1", "-12", {"攻击弱化"}},     // -10 is reached, -15 is not
      {"1", "-15", {"攻击严重弱化"}},
      {"1", "109", {"攻击高级强化"}},  // 94 to spare: still below the bound of 100
      {"2", "115", {}},                // 105 to spare is never chosen
      {"9", "20", {}},                 // a system without skills
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Active({{c.system, c.total}}), c.expected) << c.system << " " << c.total;
  }
  // Names follow the order of the totals given, not the system numbers.
  EXPECT_EQ(Active({{"2", "10"}, {"1", "15"}}),
            (std::vector<std::string>{"防御强化", "攻击高级强化"}));
  EXPECT_TRUE(recorder_.messages().empty());
}

TEST_F(CatalogueQueriesTest, KeywordLookupFindsByInitialsAndNothingSilently) {
  EXPECT_EQ(db_->FindSkillNameByKeyWord("fy"), "防御强化");
  EXPECT_EQ(db_->FindSkillNameByKeyWord("FY"), "防御强化");
  // Of the stored keywords, just "gjgjqh" contains "gjg"; "gjqh" does not.
  EXPECT_EQ(db_->FindSkillNameByKeyWord("gjg"), "攻击高级强化");
  EXPECT_EQ(db_->FindSkillNameByKeyWord("zzz"), "");
  EXPECT_EQ(db_->FindSkillRankNameByKeyWord("nh"), "耐火");
  EXPECT_EQ(db_->FindSkillRankNameByKeyWord("q"), "");
  EXPECT_TRUE(recorder_.messages().empty());
}

// The stored name holds both kinds of quote, so it is found only if neither ends the text early.
TEST_F(CatalogueQueriesTest, SkillByNameTakesQuotesLiterally) {
  CQueryResult rows;
  ASSERT_EQ(db_->GetSkillByName("名字\"带'引号", rows), 0);
  ASSERT_TRUE(rows.MoveNext());
  EXPECT_EQ(rows.GetField("KeyWord"), "mz");
  CQueryResult injected;
  // Spliced between double quotes, this text would make the condition true for every row; no rows
  // shows that it was compared as a name.
  ASSERT_EQ(db_->GetSkillByName("x\" or \"1\"=\"1", injected), 0);
  EXPECT_EQ(injected.RowCount(), 0u);
  EXPECT_TRUE(recorder_.messages().empty());
}

TEST_F(CatalogueQueriesTest, SkillListsAreSortedByKeyword) {
  CQueryResult skills;
  ASSERT_EQ(db_->GetAllSkills(skills), 0);
  ASSERT_TRUE(skills.MoveNext());
  EXPECT_EQ(skills.GetField("KeyWord"), "fyqh");
  CQueryResult systems;
  ASSERT_EQ(db_->GetAllSkillRanks(systems), 0);
  // Systems were added as gj, fy, nh, so this order shows sorting rather than insertion. Their
  // names are already GBK, hence no conversion.
  EXPECT_EQ(Names(systems, false), (std::vector<std::string>{"防御", "攻击", "耐火"}));
}

TEST_F(CatalogueQueriesTest, SearchEquipByNameAndRarity) {
  struct Case {
    std::string keyword, rarity;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {U8(u8"雷狼"), "全部", {"雷狼头盔", "雷狼头巾_改"}},
      {U8(u8"雷狼"), "3", {"雷狼头盔"}},
      {U8(u8"头"), "1", {"炎鸟100%头盔"}},
      {"", "abc", {}},  // a rarity that is no number selects nothing
      {"%",
       "全部",
       {"雷狼头盔", "雷狼头巾_改", "炎鸟100%头盔"}},  // LIKE wildcards keep their meaning
      {"'); drop table Skill; --", "全部", {}},
  };
  for (const Case& c : cases) {
    CQueryResult rows;
    // The keyword is UTF-8 like the stored names, but part and rarity are GBK texts.
    ASSERT_EQ(db_->SearchEquip("头部", c.keyword, c.rarity, rows), 0);
    EXPECT_EQ(Names(rows, true), c.expected) << ToUtf8(c.rarity);
  }
  // Reading the skills again shows that the table survived the keyword that spells a drop
  // statement.
  CQueryResult skills;
  EXPECT_EQ(db_->GetAllSkills(skills), 0);
  EXPECT_TRUE(recorder_.messages().empty());
}

TEST_F(CatalogueQueriesTest, InvalidPartIsReportedWithoutQuery) {
  CQueryResult rows;
  // "全部" lifts the filter as a rarity but is refused as a part.
  EXPECT_EQ(db_->SearchEquip("全部", "", "全部", rows), 1);
  EXPECT_EQ(db_->GetEquipById(5, "7", rows), 1);
  EXPECT_EQ(db_->GetEquipTable(-1, rows), 1);
  EXPECT_EQ(rows.RowCount(), 0u);
  EXPECT_EQ(recorder_.messages(),
            (std::vector<std::string>{"部位选择错误", "部位选择错误", "部位选择错误"}));
}

TEST_F(CatalogueQueriesTest, EquipByIdConvertsNothingAndMissingIsNoFailure) {
  CQueryResult rows;
  ASSERT_EQ(db_->GetEquipById(0, "7", rows), 0);
  ASSERT_TRUE(rows.MoveNext());
  EXPECT_EQ(rows.GetField("Name"), U8(u8"雷狼头盔"));  // stored and returned as UTF-8
  EXPECT_EQ(rows.GetField("RareLevel"), "3");
  CQueryResult none;
  // Zero means that the query ran, not that a row was found; callers must look at the rows.
  EXPECT_EQ(db_->GetEquipById(0, "0", none), 0);
  EXPECT_EQ(none.RowCount(), 0u);
  CQueryResult hostile;
  EXPECT_EQ(db_->GetEquipById(0, "7 or 1=1", hostile), 0);
  EXPECT_EQ(hostile.RowCount(), 1u);  // read as the number 7, like atoi
  EXPECT_TRUE(recorder_.messages().empty());
}

TEST_F(CatalogueQueriesTest, MaterialNameKnownUnknownAndFailing) {
  EXPECT_EQ(db_->GetMaterialName("4"), "铁矿石");
  EXPECT_EQ(db_->GetMaterialName("99"), "未知");
  EXPECT_TRUE(recorder_.messages().empty());
  // Dropped after the same ID was found, so the "error" below shows that each call queries the
  // table afresh.
  test::RunSql(dir_.path() + "test.db", "DROP TABLE Material;");
  EXPECT_EQ(db_->GetMaterialName("4"), "error");
  EXPECT_EQ(recorder_.messages(),
            (std::vector<std::string>{"sqlite3 exec:no such table: Material\r\n文件：" +
                                      dir_.path() + "test.db"}));
}

TEST_F(CatalogueQueriesTest, ActiveSkillsStopsAtTheFirstFailureKeepingEarlierNames) {
  std::vector<std::string> names;
  test::RunSql(dir_.path() + "test.db", "ALTER TABLE Skill RENAME TO SkillGone;");
  EXPECT_EQ(db_->GetActiveSkills({{"1", "10"}, {"2", "10"}}, names), 1);
  EXPECT_TRUE(names.empty());
  // Two totals were passed but one message came, so the second was not tried after the first
  // failed.
  EXPECT_EQ(recorder_.messages().size(), 1u);
}

}  // namespace
}  // namespace vexa
