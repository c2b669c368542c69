/*
 * Writes small catalogues with CatalogueBuilder, loads them through CMatchDatabase and reads the
 * resulting SkillPointTables directly by part, ID and system. The first test uses rows that fit
 * the tables, the second mixes good rows with ones that do not. The builder lives in an inner
 * scope, so its connection is closed before the database opens the folder. Both tests end by
 * checking that loading raised no message.
 */
#include "engine/skill_point_tables.h"

#include <gtest/gtest.h>

#include "engine_fixture.h"

namespace vexa {
namespace {

using test::CatalogueBuilder;
using test::MessageRecorder;
using test::TempDir;

TEST(SkillPointTablesTest, LoadsArmourAndDecorationsByTheirIds) {
  TempDir dir;
  {
    CatalogueBuilder b(dir.path());
    b.AddPiece(1, 20, 3, {{5, 4}, {7, -2}});
    b.AddPiece(0, 299, 1, {{149, 6}});
    b.AddPiece(2, 3, 2, {{5, 1}, {9, 2}, {5, 3}});  // system 5 twice: the later column wins
    b.AddPiece(3, 4, 1, {{BODY_DOUBLER_SYSTEM, 1}});
    b.AddPiece(4, 5, 0, {{BODY_DOUBLER_SYSTEM, -1}});
    b.AddDeco(12, "d", 2, 5, 3, 7, -1);
    b.AddDeco(13, "same", 1, 8, 2, 8, -4);  // same system twice: the second wins
  }
  MessageRecorder recorder;
  CMatchDatabase db(dir.path());
  const auto tables = test::TablesOf(db);
  const SkillPointTables& t = *tables;
  EXPECT_EQ(t.EquipPoints[1][20][5], 4);
  EXPECT_EQ(t.EquipPoints[1][20][7], -2);
  EXPECT_EQ(t.EquipSlotNum[1][20], 3);
  EXPECT_EQ(t.EquipPoints[0][299][149], 6);
  EXPECT_EQ(t.EquipPoints[2][3][5], 3);
  EXPECT_EQ(t.EquipPoints[2][3][9], 2);
  EXPECT_EQ(t.Decos[12].SlotNum, 2);
  EXPECT_EQ(t.DecoPoints[12][5], 3);
  EXPECT_EQ(t.DecoPoints[12][7], -1);
  EXPECT_EQ(t.DecoPoints[13][8], -4);
  // Decos keeps both columns as read, 2 and -4, while DecoPoints holds one value per system: -4
  // for system 8, not the sum -2.
  EXPECT_EQ(t.Decos[13].SkillRankPoint1, 2);
  EXPECT_EQ(t.Decos[13].SkillRankPoint2, -4);
  // An ID no row names has nothing.
  EXPECT_EQ(t.EquipSlotNum[1][21], 0);
  EXPECT_EQ(t.EquipPoints[1][21][5], 0);

  EXPECT_TRUE(t.IsBodyDoubler(3, 4));
  EXPECT_FALSE(t.IsBodyDoubler(4, 5));  // negative marker points
  EXPECT_FALSE(t.IsBodyDoubler(1, 20));
  EXPECT_FALSE(t.IsBodyDoubler(5, 4));  // outside the tables
  EXPECT_FALSE(t.IsBodyDoubler(3, 300));
  EXPECT_TRUE(recorder.messages().empty());
}

TEST(SkillPointTablesTest, RowsOutsideTheTablesAreSkipped) {
  TempDir dir;
  {
    CatalogueBuilder b(dir.path());
    b.AddPiece(0, 300, 1, {{5, 1}});
    b.AddPiece(0, -1, 1, {{5, 1}});
    // One system out of range drops the whole row: the valid 2 points in system 5 must read back
    // as 0.
    b.AddPiece(0, 10, 1, {{150, 1}, {5, 2}});
    b.AddPiece(0, 11, 4, {{5, 1}});
    b.AddPiece(0, 12, 2, {{5, 3}});
    // Written as raw SQL because AddPiece takes integers and cannot store NULL or text.
    b.Exec(
        "INSERT INTO Equip_Head(ID, Name, SlotNum, SkillRankID1, SkillRankPoint1) "
        "VALUES(13, 'n', NULL, 'x', 'y');");
    b.AddDeco(230, "too far", 1, 5, 1);
    b.AddDeco(5, "bad system", 1, 5, 1, 999, -1);
    b.AddDeco(6, "bad size", 4, 5, 1);
    b.AddDeco(7, "good", 1, 5, 1);
  }
  MessageRecorder recorder;
  CMatchDatabase db(dir.path());
  const auto tables = test::TablesOf(db);
  const SkillPointTables& t = *tables;
  EXPECT_EQ(t.EquipPoints[0][10][5], 0);
  EXPECT_EQ(t.EquipPoints[0][11][5], 0);
  EXPECT_EQ(t.EquipPoints[0][12][5], 3);
  EXPECT_EQ(t.EquipSlotNum[0][13], 0);  // NULL and text read as 0
  EXPECT_EQ(t.DecoPoints[5][5], 0);
  EXPECT_EQ(t.Decos[6].SlotNum, 0);
  EXPECT_EQ(t.DecoPoints[7][5], 1);
  EXPECT_TRUE(recorder.messages().empty());
}

}  // namespace
}  // namespace vexa
