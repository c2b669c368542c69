// The player's data in user.db: charms, fixed and excluded armour, saved builds.
#include <gtest/gtest.h>

#include "store/match_database.h"
#include "store/user_rows.h"
#include "test_support.h"

namespace vexa {
namespace {

using test::CatalogueBuilder;
using test::MessageRecorder;
using test::SelectRows;
using test::TempDir;

// Each test gets its own directory with a small catalogue and a fresh user.db. Tests change data
// through db_ and mostly check it with plain SQL on the file, so a mistake the store made both in
// writing and in reading back would still show.
class UserListsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CatalogueBuilder b(dir_.path());
    b.AddGrade(3, "城塞护石").AddGrade(4, "女王护石");
    b.AddSystem(11, "攻击", "gj").AddSystem(12, "防御", "fy").AddSystem(13, "倍化", "bh");
    // These thresholds set the point limits that the charm tests expect. System 11 has skills at
    // 10 and 20, so its charms may hold -20 to 20; system 12 has only one at -15, which allows -15
    // to 15. System 13 gets no skill on purpose, so points in it are refused.
    b.AddSkill("攻击强化", 11, 10, "gjqh").AddSkill("攻击极限强化", 11, 20, "gjjxqh");
    b.AddSkill("防御弱化", 12, -15, "fyrh");
    db_ = std::make_unique<CMatchDatabase>(dir_.path());
  }

  // Gives one string per row, the columns joined by "|", in the order the query returns them.
  std::vector<std::string> User(const std::string& sql) {
    return SelectRows(dir_.path() + "user.db", sql);
  }

  // Members are destroyed in reverse order, so the store goes before the recorder and the
  // directory it works with. Keep db_ last.
  TempDir dir_;
  MessageRecorder recorder_;
  std::unique_ptr<CMatchDatabase> db_;
};

TEST_F(UserListsTest, PieceMovesBetweenListsAndIsNeverStoredTwice) {
  EXPECT_EQ(db_->AddToExceptList(2, 40), 0);
  EXPECT_EQ(db_->AddToFixedList(2, 40), 0);  // moves it
  EXPECT_EQ(db_->AddToFixedList(2, 40), 0);  // already there: nothing changes
  EXPECT_EQ(User("select EquipPart, EquipID from FixedList"), (std::vector<std::string>{"2|40"}));
  EXPECT_TRUE(User("select * from ExceptList").empty());

  // Part 0 is a real part, and the two lists are independent for different pieces: 2/40 stays
  // fixed while 0/231 is excluded.
  EXPECT_EQ(db_->AddToExceptList(0, 231), 0);
  EXPECT_EQ(db_->AddToExceptList(0, 231), 0);
  EXPECT_EQ(User("select EquipPart, EquipID from ExceptList"), (std::vector<std::string>{"0|231"}));
  EXPECT_EQ(User("select EquipPart, EquipID from FixedList"), (std::vector<std::string>{"2|40"}));

  EXPECT_EQ(db_->DeleteFromFixedList(2, 40), 0);
  EXPECT_EQ(db_->DeleteFromFixedList(2, 40), 0);  // not stored: still a success
  EXPECT_EQ(db_->DeleteFromExceptList(0, 231), 0);
  // One query over both lists shows that the repeated delete left neither with a row.
  EXPECT_TRUE(User("select * from FixedList union all select * from ExceptList").empty());
  EXPECT_TRUE(recorder_.messages().empty());
}

TEST_F(UserListsTest, ManyPiecesAtOnceAsOneByOneAndCounted) {
  EXPECT_EQ(db_->AddToFixedList(1, 7), 0);
  EXPECT_EQ(db_->AddToExceptList(3, 9), 0);
  // Starts at -1, which is no possible count, so a call that left it unset would be noticed.
  int changed = -1;
  // 1/7 leaves the fixed list, 3/9 is excluded already, 4/2 comes twice.
  EXPECT_EQ(db_->AddManyToExceptList({{1, 7}, {3, 9}, {4, 2}, {4, 2}}, &changed), 0);
  // Only 1/7 and the first 4/2 count. A piece that is already in the list, or repeated within the
  // call, adds nothing.
  EXPECT_EQ(changed, 2);
  // Row order shows that 3/9 kept its old row and the new pieces were appended in the order given.
  EXPECT_EQ(User("select EquipPart, EquipID from ExceptList order by rowid"),
            (std::vector<std::string>{"3|9", "1|7", "4|2"}));
  EXPECT_TRUE(User("select * from FixedList").empty());
  // 0/5 is not stored, so it is no error and is not counted: two of the three pieces are removed.
  EXPECT_EQ(db_->DeleteManyFromExceptList({{1, 7}, {4, 2}, {0, 5}}, &changed), 0);
  EXPECT_EQ(changed, 2);
  EXPECT_EQ(User("select EquipPart, EquipID from ExceptList"), (std::vector<std::string>{"3|9"}));
  // An empty request still writes the count; otherwise the 2 from the call before would remain.
  EXPECT_EQ(db_->AddManyToFixedList({}, &changed), 0);
  EXPECT_EQ(changed, 0);
  EXPECT_TRUE(recorder_.messages().empty());
}

TEST_F(UserListsTest, ClearEmptiesOnlyItsList) {
  db_->AddToFixedList(1, 1);
  db_->AddToFixedList(3, 2);
  db_->AddToExceptList(4, 3);
  EXPECT_EQ(db_->ClearFixedList(), 0);
  EXPECT_TRUE(User("select * from FixedList").empty());
  EXPECT_EQ(User("select EquipID from ExceptList"), (std::vector<std::string>{"3"}));
  EXPECT_EQ(db_->ClearExceptList(), 0);
  EXPECT_TRUE(User("select * from ExceptList").empty());
}

TEST_F(UserListsTest, FixedPartsFlagEachPartWithRows) {
  db_->AddToFixedList(1, 5);
  db_->AddToFixedList(4, 6);
  db_->AddToFixedList(4, 7);
  // Filled with 9 to prove that all five flags are written, the zeros included. Part 4 has two
  // rows and still gives 1, because this is a flag and not a count.
  std::array<int, kPartCount> flags{9, 9, 9, 9, 9};
  EXPECT_EQ(db_->GetFixedParts(flags), 0);
  EXPECT_EQ(flags, (std::array<int, kPartCount>{0, 1, 0, 0, 1}));
}

// The result is an answer, not a status: 1 means excluded, and a failed read gives 1 as well.
TEST_F(UserListsTest, IsExcludedAnswersPerPieceAndFailsSafe) {
  EXPECT_EQ(db_->IsExcluded(0, "12"), 0);  // no row for the part at all
  db_->AddToExceptList(0, 12);
  EXPECT_EQ(db_->IsExcluded(0, "12"), 1);
  EXPECT_EQ(db_->IsExcluded(0, "13"), 0);
  EXPECT_EQ(db_->IsExcluded(1, "12"), 0);
  // Only the leading number of the text counts, so this asks about 12. The next check tells the
  // two readings apart: as SQL, "or 1=1" would match the stored row and give 1 for 13 too.
  EXPECT_EQ(db_->IsExcluded(0, "12 or 1=1"), 1);
  EXPECT_EQ(db_->IsExcluded(0, "13 or 1=1"), 0);  // read as 13, never as SQL
  EXPECT_TRUE(recorder_.messages().empty());
  // The table goes while the store is open. The check for no messages has to come before this,
  // since the failed read reports one.
  test::RunSql(dir_.path() + "user.db", "DROP TABLE ExceptList;");
  EXPECT_EQ(db_->IsExcluded(0, "13"), 1);  // unreadable list: leave the piece out
  EXPECT_EQ(recorder_.messages(),
            (std::vector<std::string>{"sqlite3 exec:no such table: ExceptList\r\n文件：" +
                                      dir_.path() + "user.db"}));
}

TEST_F(UserListsTest, CharmsAreStoredResolvedAndOneIsInUse) {
  // Names are resolved to catalogue IDs before storing: the grades become 3 and 4, the systems 11
  // and 12, "无" becomes 0, and "+4" is stored as 4. The quotes in the name must arrive unchanged.
  EXPECT_EQ(db_->AddDefStone("我的\"护石'", "城塞护石", "2", "攻击", "5", "无", "0"), 0);
  EXPECT_EQ(db_->AddDefStone("第二", "女王护石", "1", "防御", "-3", "攻击", "+4"), 0);
  EXPECT_EQ(User("select ID, Name, StoneLevel, SlotNum, SkillRankID1, SkillRankPoint1, "
                 "SkillRankID2, SkillRankPoint2, isUsed from DefStone"),
            (std::vector<std::string>{"1|我的\"护石'|3|2|11|5|0|0|0", "2|第二|4|1|12|-3|11|4|0"}));

  EXPECT_EQ(db_->SetUsedDefStone(2), 0);
  CQueryResult used;
  ASSERT_EQ(db_->GetUsedDefStone(used), 0);
  ASSERT_TRUE(used.MoveNext());
  EXPECT_EQ(used.GetField("Name"), "第二");
  // A second row here would mean that two charms are marked as in use.
  EXPECT_FALSE(used.MoveNext());

  EXPECT_EQ(db_->UpdateDefStone(2, "改名", "城塞护石", "3", "无", "0", "防御", "7"), 0);
  EXPECT_EQ(User("select Name, StoneLevel, SlotNum, SkillRankID1, SkillRankID2, "
                 "SkillRankPoint2, isUsed from DefStone where ID = 2"),
            (std::vector<std::string>{"改名|3|3|0|12|7|1"}));  // still in use
  // Updating an ID that does not exist changes no row and still succeeds.
  EXPECT_EQ(db_->UpdateDefStone(99, "x", "城塞护石", "0", "无", "0", "无", "0"), 0);

  EXPECT_EQ(db_->SetUsedDefStone(42), 0);  // no such charm: none in use
  EXPECT_EQ(User("select count(*) from DefStone where isUsed = 1"),
            (std::vector<std::string>{"0"}));
  // Deleting the charm in use leaves none in use; charm 2 does not take its place.
  db_->SetUsedDefStone(1);
  EXPECT_EQ(db_->DeleteDefStone(1), 0);
  EXPECT_EQ(User("select count(*) from DefStone where isUsed = 1"),
            (std::vector<std::string>{"0"}));
  EXPECT_TRUE(recorder_.messages().empty());
}

// A charm no skill of the catalogue makes sense of is refused with the reason, and nothing is
// stored; a blank name becomes the default one.
TEST_F(UserListsTest, ImpossibleCharmsAreRefused) {
  const struct {
    std::vector<std::string> texts;  // name, grade, slots, skill 1, points 1, skill 2, points 2
    std::string refusal;
  } cases[] = {
      {{"a", "城塞护石", "4", "无", "0", "无", "0"}, "孔容量必须是0到3的整数"},
      {{"a", "城塞护石", "-1", "无", "0", "无", "0"}, "孔容量必须是0到3的整数"},
      {{"a", "城塞护石", "1x", "无", "0", "无", "0"}, "孔容量必须是0到3的整数"},
      {{"a", "城塞护石", "", "无", "0", "无", "0"}, "孔容量必须是0到3的整数"},
      {{"a", "城塞护石", "1", "攻击", "abc", "无", "0"}, "值1必须是整数"},
      {{"a", "城塞护石", "1", "攻击", "21", "无", "0"}, "值1超出范围：攻击的点数只能在-20到20之间"},
      {{"a", "城塞护石", "1", "攻击", "-21", "无", "0"},
       "值1超出范围：攻击的点数只能在-20到20之间"},
      {{"a", "城塞护石", "1", "无", "0", "防御", "16"}, "值2超出范围：防御的点数只能在-15到15之间"},
      {{"a", "城塞护石", "1", "无", "5", "无", "0"}, "技能1为“无”时，值1只能是0"},
      {{"a", "城塞护石", "1", "倍化", "1", "无", "0"}, "倍化没有技能，守护石上的点数不起作用"},
      // 51 characters (one of two bytes), and a million bytes.
      {{std::string(50, 'x') + "名", "城塞护石", "1", "无", "0", "无", "0"},
       "名称最多50个字，现在有51个"},
      {{std::string(1000000, 'x'), "城塞护石", "1", "无", "0", "无", "0"},
       "名称最多50个字，现在有1000000个"},
  };
  for (const auto& c : cases) {
    // Cleared for each case, so the comparison below proves that the refusal gave exactly one
    // message, its own.
    recorder_.clear();
    const auto& t = c.texts;
    EXPECT_EQ(db_->AddDefStone(t[0], t[1], t[2], t[3], t[4], t[5], t[6]), 1) << c.refusal;
    EXPECT_EQ(recorder_.messages(), std::vector<std::string>{c.refusal});
  }
  EXPECT_TRUE(User("select * from DefStone").empty());
  // The limits themselves are kept, and an empty name is filled.
  recorder_.clear();
  // Every value sits on its limit: 3 slots, 20 points and -15 points.
  EXPECT_EQ(db_->AddDefStone(" ", "城塞护石", "3", "攻击", "20", "防御", "-15"), 0);
  const std::string fifty = std::string(48, 'x') + "名";  // 49 characters of 50 bytes
  // The added "x" makes 50 characters, the longest name accepted.
  EXPECT_EQ(db_->AddDefStone(fifty + "x", "城塞护石", "0", "无", "0", "无", "0"), 0);
  // Removes the second charm so that the query below sees only charm 1.
  EXPECT_EQ(db_->DeleteDefStone(2), 0);
  // An update is checked like an insert. The 9 slots are refused and the whole row stays, its name
  // included.
  EXPECT_EQ(db_->UpdateDefStone(1, "b", "城塞护石", "9", "无", "0", "无", "0"), 1);
  EXPECT_EQ(User("select Name, SlotNum, SkillRankPoint1, SkillRankPoint2 from DefStone"),
            std::vector<std::string>{"我的护石|3|20|-15"});
  EXPECT_EQ(recorder_.messages(), std::vector<std::string>{"孔容量必须是0到3的整数"});
}

TEST_F(UserListsTest, CharmWithUnknownGradeIsNotStored) {
  EXPECT_EQ(db_->AddDefStone("x", "没有的等级", "1", "攻击", "1", "无", "0"), 1);
  EXPECT_TRUE(User("select * from DefStone").empty());
  ASSERT_EQ(recorder_.messages().size(), 1u);
  EXPECT_NE(recorder_.messages()[0].find("没有的等级"), std::string::npos);
}

// A catalogue that cannot be read is an error and not an unknown skill: the message names test.db,
// and no charm is written to user.db.
TEST_F(UserListsTest, CharmLookupFailureUsesTheCatalogueMessage) {
  test::RunSql(dir_.path() + "test.db", "DROP TABLE SkillRank;");
  EXPECT_EQ(db_->AddDefStone("x", "城塞护石", "1", "攻击", "1", "无", "0"), 1);
  EXPECT_EQ(recorder_.messages(),
            (std::vector<std::string>{"sqlite3 exec:no such table: SkillRank\r\n文件：" +
                                      dir_.path() + "test.db"}));
  EXPECT_TRUE(User("select * from DefStone").empty());
}

TEST_F(UserListsTest, SavedBuildStoresEveryValueAndItsPlan) {
  StoneSpec stone{"4", 2, 11, 5, 12, -2};
  // Key 17 is decoration 17 outside the body piece; 2005 is decoration 5 in the body with
  // multiplier 2.
  DecoPlanEntries plan{{17, 2}, {2005, 1}};
  EXPECT_EQ(
      db_->AddFavorMatch("名\"字'", "备注", {"7", "0", "12", "3", "250"}, stone, 3, 0, 1, plan), 0);
  // A default StoneSpec is stored as six zeros and an empty plan as empty text.
  EXPECT_EQ(db_->AddFavorMatch("空", "", {"1", "2", "3", "4", "5"}, StoneSpec{}, 0, 1, 0, {}), 0);
  EXPECT_EQ(
      User("select * from FavorMatch"),
      (std::vector<std::string>{"1|名\"字'|备注|7|0|12|3|250|4|2|11|5|12|-2|3|0|1|17*2;2005*1;",
                                "2|空||1|2|3|4|5|0|0|0|0|0|0|0|1|0|"}));
  CQueryResult rows;
  ASSERT_EQ(db_->GetAllFavorMatches(rows), 0);
  ASSERT_TRUE(rows.MoveNext());
  EXPECT_EQ(ParseDecoProposal(rows.GetField("DecoProposal")), plan);
  EXPECT_EQ(db_->DeleteFavorMatch(1), 0);
  EXPECT_EQ(User("select Name from FavorMatch"), (std::vector<std::string>{"空"}));
}

TEST(DecoProposalTest, FormatAndReadBack) {
  struct Case {
    std::string text;
    DecoPlanEntries plan;
  };
  const Case cases[] = {
      {"", {}},
      {"17*2;2005*1;", {{17, 2}, {2005, 1}}},
      {"5*1;trailing", {{5, 1}}},  // text after the last ';' is ignored
      {"9;", {{9, 0}}},            // no '*': the count reads as 0
      {"3*2*7;", {{3, 2}}},        // split at the first '*'
  };
  for (const Case& c : cases) EXPECT_EQ(ParseDecoProposal(c.text), c.plan) << c.text;
  EXPECT_EQ(FormatDecoProposal({{17, 2}, {2005, 1}}), "17*2;2005*1;");
  EXPECT_EQ(FormatDecoProposal({}), "");
  DecoPlanEntries longPlan;
  // Twelve entries, keys 1001 to 1012, check that a longer plan survives the round trip whole and
  // in order.
  for (int i = 1; i <= 12; ++i) longPlan.push_back({1000 + i, i});
  EXPECT_EQ(ParseDecoProposal(FormatDecoProposal(longPlan)), longPlan);
}

TEST(DecoProposalTest, KeysTellTheDecorationAndTheBodyMultiplier) {
  struct Case {
    int key;
    int decoId;
    bool inBody;
    int multiplier;
  };
  // Above 1000 a key is multiplier * 1000 + decoration ID, so 4199 is decoration 199 with
  // multiplier 4. 1000 itself is the boundary: it does not count as a body key and its multiplier
  // is 1.
  const Case cases[] = {
      {17, 17, false, 1}, {199, 199, false, 1}, {1000, 0, false, 1},
      {1001, 1, true, 1}, {2005, 5, true, 2},   {4199, 199, true, 4},
  };
  for (const Case& c : cases) {
    const DecoPlanEntry entry{c.key, 1};
    EXPECT_EQ(entry.DecoId(), c.decoId) << c.key;
    EXPECT_EQ(entry.IsInBody(), c.inBody) << c.key;
    EXPECT_EQ(entry.Multiplier(), c.multiplier) << c.key;
  }
  // A body decoration of a build with one body-doubling piece counts twice.
  EXPECT_EQ(DecoPlanEntry::InBody(5, 1, 3), (DecoPlanEntry{2005, 3}));
  // The multiplier is the number of doubling pieces plus one, so a build with none gives 1.
  EXPECT_EQ(DecoPlanEntry::InBody(5, 0, 1).Multiplier(), 1);
}

}  // namespace
}  // namespace vexa
