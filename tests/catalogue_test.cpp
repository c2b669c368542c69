// The typed catalogue: what the database object reads once from test.db, by field.
#include "store/catalogue.h"

#include <gtest/gtest.h>

#include "store/encoding.h"
#include "store/match_database.h"
#include "test_support.h"

namespace vexa {
namespace {

using test::CatalogueBuilder;
using test::MessageRecorder;
using test::TempDir;

// Writes catalogue rows, opens a CMatchDatabase on them and checks the typed catalogue it hands
// out, field by field. Rows have to be complete before the database is constructed, because the
// tables are read at that point. The first test covers conversion, ordering and lookups that find
// nothing; the second covers marker points, NULL columns and a missing table. A recorder created
// before the database catches what the reading reports.
TEST(CatalogueTest, ReadsEveryFieldTheSystemUses) {
  TempDir dir;
  {
    CatalogueBuilder b(dir.path());
    CatalogueBuilder::Armour arm;
    arm.part = kArm;
    arm.id = 12;
    arm.name = U8(u8"雷狼腕甲");
    arm.rarity = 4;
    arm.slotCount = 2;
    // PointsIn(5) must therefore give 6, neither the earlier 3 nor the sum 9.
    arm.points = {{5, 3}, {7, -1}, {5, 6}};  // system 5 twice: the later entry counts
    arm.originDef = 21;
    arm.res[0] = 2;
    arm.res[3] = -3;  // thunder, stored as ResBold
    arm.materials[0] = 4;
    arm.materialNums[0] = 2;
    arm.occupatant = "2";
    arm.useSex = "1";
    b.AddArmour(arm);
    // Both rows are kept, so Pieces counts two while FindPiece returns the first.
    arm.name = U8(u8"同号的第二行");  // a second row with the same ID is never found
    b.AddArmour(arm);
    b.AddDeco(3, "攻击珠", 2, 5, 1, 7, -1);
    // Added in the reverse of KeyWord order, "gjqh" before "bz", so that the order checked below
    // cannot come from insertion.
    b.AddSkill("攻击强化", 5, 10, "gjqh").AddSkill("挑战者", 7, -10, "bz");
    b.AddSystem(7, "防御", "fy").AddSystem(5, "攻击", "gj");
    b.AddGrade(2, "骑士护石");
    b.AddMaterial(4, "铁矿石");
  }
  MessageRecorder recorder;
  CMatchDatabase db(dir.path());
  const GameCatalogue& c = db.Catalogue();

  ASSERT_EQ(c.Pieces(kArm).size(), 2u);
  const ArmourPiece* piece = c.FindPiece(kArm, 12);
  ASSERT_NE(piece, nullptr);
  EXPECT_EQ(piece->Name, "雷狼腕甲");  // converted from the catalogue's UTF-8
  EXPECT_EQ(piece->RareLevel, 4);
  EXPECT_EQ(piece->SlotNum, 2);
  EXPECT_EQ(piece->PointsIn(5), 6);
  EXPECT_EQ(piece->PointsIn(7), -1);
  // A system the piece does not list counts as 0 points, so callers need no separate test for
  // absence.
  EXPECT_EQ(piece->PointsIn(9), 0);
  EXPECT_EQ(piece->OriginDef, 21);
  EXPECT_EQ(piece->Resistances, (std::array<int, kResistanceCount>{2, 0, 0, -3, 0}));
  EXPECT_EQ(piece->Materials[0].Id, 4);
  EXPECT_EQ(piece->Materials[0].Count, 2);
  EXPECT_EQ(piece->Occupatant, 2);
  EXPECT_EQ(piece->UseSex, 1);
  EXPECT_FALSE(piece->IsBodyDoubler());
  // IDs are unique to a part at most: 12 is an arm piece and is not found among the heads. Parts
  // out of range give null or an empty list.
  EXPECT_EQ(c.FindPiece(kHead, 12), nullptr);
  EXPECT_EQ(c.FindPiece(kPartCount, 12), nullptr);
  EXPECT_TRUE(c.Pieces(-1).empty());

  const Decoration* deco = c.FindDecoration(3);
  ASSERT_NE(deco, nullptr);
  EXPECT_EQ(deco->Name, "攻击珠");
  EXPECT_EQ(deco->SlotNum, 2);
  EXPECT_EQ(deco->Skills[1].System, 7);
  EXPECT_EQ(deco->Skills[1].Points, -1);

  // Skills and skill systems come in KeyWord order.
  ASSERT_EQ(c.Skills().size(), 2u);
  EXPECT_EQ(c.Skills()[0].Name, "挑战者");
  EXPECT_EQ(c.Skills()[0].Threshold, -10);
  ASSERT_NE(c.FindSkill("攻击强化"), nullptr);
  EXPECT_EQ(c.FindSkill("攻击强化")->System, 5);
  EXPECT_EQ(c.FindSkill("无此技能"), nullptr);
  ASSERT_EQ(c.SkillSystems().size(), 2u);
  EXPECT_EQ(c.SkillSystems()[0].Name, "防御");
  EXPECT_EQ(c.FindSkillSystem(5)->KeyWord, "gj");

  EXPECT_EQ(c.FindCharmGrade(2)->Name, "骑士护石");
  EXPECT_EQ(c.FindCharmGrade(1), nullptr);
  EXPECT_EQ(c.MaterialName(4), "铁矿石");
  // An unknown material yields a placeholder text, whereas an unknown grade yields null.
  EXPECT_EQ(c.MaterialName(5), "未知");
  EXPECT_TRUE(c.WasRead(CatalogueTable::Materials));
  EXPECT_TRUE(recorder.messages().empty());
}

// The marker holds for a positive final value: 1 sets it, 0 does not, and 1 followed by -1 ends at
// -1 and does not.
TEST(CatalogueTest, MarkersNullsAndATableThatCannotBeRead) {
  TempDir dir;
  {
    CatalogueBuilder b(dir.path());
    b.AddPiece(kLeg, 1, 0, {{BODY_DOUBLER_SYSTEM, 1}});
    b.AddPiece(kLeg, 2, 0, {{BODY_DOUBLER_SYSTEM, 0}});
    b.AddPiece(kLeg, 3, 0, {{BODY_DOUBLER_SYSTEM, 1}, {BODY_DOUBLER_SYSTEM, -1}});
    // A NULL slot count and the non-numeric rarity 'x' both have to arrive as 0 without failing
    // the read.
    b.Exec("INSERT INTO Equip_Head(ID, Name, SlotNum, RareLevel) VALUES(4, NULL, NULL, 'x');");
    b.Exec("DROP TABLE Material;");
  }
  // Must exist before the database, or the message sent while opening would be missed.
  MessageRecorder recorder;
  CMatchDatabase db(dir.path());
  const GameCatalogue& c = db.Catalogue();
  EXPECT_TRUE(c.FindPiece(kLeg, 1)->IsBodyDoubler());
  EXPECT_FALSE(c.FindPiece(kLeg, 2)->IsBodyDoubler());
  EXPECT_FALSE(c.FindPiece(kLeg, 3)->IsBodyDoubler());  // the later entry counts
  const ArmourPiece* bare = c.FindPiece(kHead, 4);
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->Name, "NULL");  // NULL arrives as the text "NULL", like every query row
  EXPECT_EQ(bare->SlotNum, 0);
  EXPECT_EQ(bare->RareLevel, 0);

  // The failing read was reported once, when the database opened; the rest was read.
  EXPECT_EQ(recorder.messages(),
            (std::vector<std::string>{"sqlite3 exec:no such table: Material\r\n文件：" +
                                      dir.path() + "test.db"}));
  EXPECT_FALSE(c.WasRead(CatalogueTable::Materials));
  EXPECT_TRUE(c.WasRead(CatalogueTable::Armour));
  // "error" tells a table that could not be read from an ID that is absent, which gives "未知".
  EXPECT_EQ(c.MaterialName(1), "error");
}

}  // namespace
}  // namespace vexa
