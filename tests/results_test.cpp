// What the results table and the decoration-plan list show.
#include "views/results.h"

#include <gtest/gtest.h>

#include "store/encoding.h"
#include "store/match_database.h"
#include "test_support.h"

namespace vexa {
namespace {

using test::CatalogueBuilder;
using test::MessageRecorder;
using test::TempDir;

// Takes one id per part, in part order; "0" leaves the part free.
MatchResult Build(std::array<std::string, 5> ids) {
  MatchResult result;
  result.EquipIDs = std::move(ids);
  return result;
}

class ResultsTest : public ::testing::Test {
 protected:
  // The inner block destroys the builder before the database opens the same folder. Each piece
  // gets 1 in res[3], so that column's sum counts the pieces found.
  void SetUp() override {
    {
      CatalogueBuilder b(dir_.path());
      auto piece = [&b](int part, int id, const char8_t* name, int def, int fire, int slots) {
        CatalogueBuilder::Armour a;
        a.part = part;
        a.id = id;
        a.name = U8(name);
        a.originDef = def;
        a.res[0] = fire;
        a.res[3] = 1;
        a.slotCount = slots;
        b.AddArmour(a);
      };
      piece(0, 1, u8"雷狼头盔", 10, 3, 1);
      piece(1, 1, u8"雷狼铠甲", 12, -2, 2);
      piece(2, 1, u8"雷狼腕甲", 8, 5, 0);
      piece(0, 2, u8"炎鸟头盔", 9, -4, 3);
      b.AddDeco(7, "攻击珠【1】", 1, 1, 1).AddDeco(8, "攻击珠【2】", 2, 1, 3);
    }
    db_ = std::make_unique<CMatchDatabase>(dir_.path());
  }

  // Declared first and so destroyed last, after db_ has let go of the folder.
  TempDir dir_;
  MessageRecorder recorder_;
  std::unique_ptr<CMatchDatabase> db_;
};

TEST_F(ResultsTest, RowShowsNamesInGbkAndSumsOnlyPiecesFound) {
  // Piece 9 of the fourth part is not in the catalogue, so it reads like a free part and adds
  // nothing. Defence is 10 + 8 = 18, fire 3 + 5 = 8.
  const ResultRow row = MakeResultRow(db_->Catalogue(), Build({"1", "0", "1", "9", "0"}));
  EXPECT_EQ(row.Names[0], "雷狼头盔");
  EXPECT_EQ(row.Names[1], "任意");
  EXPECT_EQ(row.Names[2], "雷狼腕甲");
  EXPECT_EQ(row.Names[3], "任意");
  EXPECT_EQ(row.OriginDef, 18);
  EXPECT_EQ(row.Resistances, (std::array<int, 5>{8, 0, 0, 2, 0}));
  EXPECT_EQ(ResultColumnHeaders()[kColCharm], "守护石");
  EXPECT_TRUE(recorder_.messages().empty());
}

TEST_F(ResultsTest, CaptionCountsRowsAndMarksTheCap) {
  EXPECT_EQ(ResultsCaption(12), "搜索结果：12  （右击表格中的装备可查看详情）");
  EXPECT_EQ(ResultsCaption(499), "搜索结果：499  （右击表格中的装备可查看详情）");
  // Exactly 500 rows already read as more than 500; 499 is the last plain count.
  EXPECT_EQ(ResultsCaption(500),
            "搜索结果：>500  （下面最多显示500条，右击表格中的装备可查看详情）");
}

TEST_F(ResultsTest, SortByResistanceAscendingAndOtherColumnsSortNothing) {
  std::vector<MatchResult> results{Build({"1", "1", "1", "0", "0"}),   // fire 6
                                   Build({"2", "0", "0", "0", "0"}),   // fire -4
                                   Build({"1", "0", "0", "0", "0"}),   // fire 3
                                   Build({"2", "1", "1", "0", "0"})};  // fire -1
  const auto original = results;
  // A refused column, -1 included, must also leave the order untouched.
  for (int column : {0, 1, 6, 13, -1}) {
    EXPECT_FALSE(SortResults(db_->Catalogue(), results, column));
    for (size_t i = 0; i < results.size(); ++i) {
      EXPECT_EQ(results[i].EquipIDs, original[i].EquipIDs);
    }
  }
  ASSERT_TRUE(SortResults(db_->Catalogue(), results, kColFire));
  std::vector<std::string> heads;
  for (const auto& r : results) heads.push_back(r.EquipIDs[0] + "/" + r.EquipIDs[1]);
  EXPECT_EQ(heads, (std::vector<std::string>{"2/0", "2/1", "1/0", "1/1"}));
  // Starts from the order the fire sort left; 2/1 has an arm piece too, hence 9 + 12 + 8 = 29.
  ASSERT_TRUE(SortResults(db_->Catalogue(), results, kColOriginDef));  // 9, 29, 10, 30
  heads.clear();
  for (const auto& r : results) heads.push_back(r.EquipIDs[0] + "/" + r.EquipIDs[1]);
  EXPECT_EQ(heads, (std::vector<std::string>{"2/0", "1/0", "2/1", "1/1"}));
}

TEST_F(ResultsTest, PlanRowsNameEachDecorationAndCountFreeSlots) {
  const MatchResult build = Build({"1", "1", "0", "0", "0"});
  // Head 1, body 2, charm 2 and weapon 3 make 8; free parts add none.
  const int total = TotalSlots(db_->Catalogue(), build, StoneSpec{"1", 2, 0, 0, 0, 0}, 3);
  EXPECT_EQ(total, 1 + 2 + 2 + 3);
  // Entry 2008 shows as decoration 8 with the body mark. Each of those takes 2 slots, so the first
  // plan uses 1 + 2 * 2 = 5 of the 8 and leaves 3.
  const auto rows = MakePlanRows(db_->Catalogue(), {{{7, 1}, {2008, 2}}, {}}, total);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].Text, "   攻击珠【1】*1   攻击珠【2】(身)*2");
  EXPECT_EQ(rows[0].FreeSlots, 8 - 1 - 4);
  EXPECT_EQ(rows[1].Text, "空");
  EXPECT_EQ(rows[1].FreeSlots, 8);
  // No plans give no rows, whereas one plan without entries still gets its own row.
  EXPECT_TRUE(MakePlanRows(db_->Catalogue(), {}, total).empty());
}

}  // namespace
}  // namespace vexa
