// Building test.db from its CSV source.
#include "store/catalogue_import.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "store/encoding.h"
#include "store/match_database.h"
#include "test_support.h"

namespace vexa {
namespace {

using test::MessageRecorder;
using test::SelectRows;
using test::TempDir;

const char* const kEquipHeader =
    "ID,Name,RareLevel,SlotNum,SkillRankID1,SkillRankID2,SkillRankID3,SkillRankID4,SkillRankID5,"
    "SkillRankPoint1,SkillRankPoint2,SkillRankPoint3,SkillRankPoint4,SkillRankPoint5,OriginDef,"
    "FinalDef,ResFire,ResWater,ResIce,ResBold,ResDragon,MaterialID1,MaterialID2,MaterialID3,"
    "MaterialID4,MaterialNum1,MaterialNum2,MaterialNum3,MaterialNum4,Occupatant,UseSex\n";

// A valid source, one file per table, that each case then damages in one place.
std::map<std::string, std::string> ValidSource() {
  std::map<std::string, std::string> files;
  const char* parts[] = {"Equip_Head", "Equip_Body", "Equip_Arm", "Equip_Wst", "Equip_Leg"};
  for (const char* part : parts) {
    files[part] =
        std::string(kEquipHeader) +
        U8(u8"1,雷狼头盔,3,2,5,7,0,0,0,3,-1,0,0,0,10,30,1,2,-3,0,0,1,0,0,0,2,0,0,0,1,0\n");
  }
  files["Skill"] = U8(u8"Name,SkillRankID,SkillRankPoint,KeyWord\n攻击强化,5,10,gjqh\n");
  files["SkillRank"] = U8(u8"ID,Name,KeyWord\n5,攻击,gj\n7,防御,fy\n");
  files["Deco"] =
      U8(u8"ID,Name,SlotNum,SkillRankID1,SkillRankPoint1,SkillRankID2,SkillRankPoint2\n"
         u8"3,攻击珠【1】,1,5,1,7,-1\n");
  files["DefStoneLevel"] = U8(u8"ID,Name\n1,兵士护石\n");
  files["Material"] = U8(u8"ID,Name\n1,铁矿石\n");
  return files;
}

void WriteSource(const std::string& dir, const std::map<std::string, std::string>& files) {
  for (const auto& [table, text] : files) std::ofstream(dir + table + ".csv") << text;
}

TEST(CatalogueImportTest, BuildsACatalogueTheProgramReads) {
  TempDir source, out;
  WriteSource(source.path(), ValidSource());
  std::string error;
  ASSERT_TRUE(BuildCatalogue(source.path(), out.path() + "test.db", error)) << error;

  MessageRecorder recorder;
  CMatchDatabase db(out.path());
  EXPECT_TRUE(recorder.messages().empty());
  CQueryResult piece;
  ASSERT_EQ(db.GetEquipById(1, "1", piece), 0);
  ASSERT_TRUE(piece.MoveNext());
  EXPECT_EQ(piece.GetField("Name"), U8(u8"雷狼头盔"));  // armour names stay UTF-8
  EXPECT_EQ(piece.GetField("SkillRankPoint2"), "-1");
  EXPECT_EQ(db.FindSkillNameByKeyWord("gj"), "攻击强化");  // other texts are GBK
  EXPECT_EQ(db.GetMaterialName("1"), "铁矿石");
  const GameCatalogue& catalogue = db.Catalogue();
  ASSERT_TRUE(catalogue.FindPiece(kLeg, 1));
  EXPECT_EQ(catalogue.FindPiece(kLeg, 1)->PointsIn(5), 3);
  ASSERT_TRUE(catalogue.FindDecoration(3));
  EXPECT_EQ(catalogue.FindDecoration(3)->Skills[1].System, 7);
  EXPECT_EQ(catalogue.FindDecoration(3)->Skills[1].Points, -1);
  EXPECT_EQ(SelectRows(out.path() + "test.db",
                       "select name || ' ' || type from pragma_table_info('Deco') limit 3"),
            (std::vector<std::string>{"ID INTEGER", "Name TEXT", "SlotNum INTEGER"}));

  // Building again replaces the file.
  ASSERT_TRUE(BuildCatalogue(source.path(), out.path() + "test.db", error)) << error;
}

TEST(CatalogueImportTest, MalformedSourceIsRefusedWithItsPlaceAndWritesNothing) {
  struct Case {
    std::string table;
    std::string text;
    std::string expected;  // part of the message
  };
  const std::string equipRow =
      U8(u8"1,头,3,2,5,7,0,0,0,3,-1,0,0,0,10,30,1,2,-3,0,0,1,0,0,0,2,0,0,0,1,0\n");
  const Case cases[] = {
      {"Skill", "Name,SkillRankID,SkillRankPoint,KeyWord,Extra\n", "column \"Extra\": unknown"},
      {"Skill", "Name,SkillRankID,KeyWord\n", "column \"SkillRankPoint\": missing"},
      {"Skill", "Name,SkillRankID,SkillRankPoint,KeyWord\nx,1,10\n",
       "Skill.csv:2: expected 4 fields, found 3"},
      {"Skill", "Name,SkillRankID,SkillRankPoint,KeyWord\nx,1,ten,k\n",
       "Skill.csv:2: column \"SkillRankPoint\": \"ten\" is not an integer"},
      {"Skill", "Name,SkillRankID,SkillRankPoint,KeyWord\nx,1,,k\n", "is not an integer"},
      {"SkillRank", "ID,Name,KeyWord\n150,x,k\n",
       "SkillRank.csv:2: column \"ID\": 150 is outside 0..149"},
      {"Deco",
       "ID,Name,SlotNum,SkillRankID1,SkillRankPoint1,SkillRankID2,SkillRankPoint2\n230,d,1,5,1,0,"
       "0\n",
       "column \"ID\": 230 is outside 0..229"},
      {"Deco",
       "ID,Name,SlotNum,SkillRankID1,SkillRankPoint1,SkillRankID2,SkillRankPoint2\n3,d,4,5,1,0,0\n",
       "column \"SlotNum\""},
      {"Equip_Leg",
       std::string(kEquipHeader) + equipRow +
           U8(u8"300,腿,1,0,0,0,0,0,0,0,0,0,0,0,1,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\n"),
       "Equip_Leg.csv:3: column \"ID\": 300 is outside 0..299"},
      {"Equip_Arm", std::string(kEquipHeader) + equipRow + equipRow,
       "Equip_Arm.csv:3: column \"ID\": ID 1 appears twice"},
      {"Material", U8(u8"ID,Name\n1,\U0001F600\n"), "Material.csv:2: column \"Name\": "},
      {"Material", "", "Material.csv:1: the header row is missing"},
  };
  for (const Case& c : cases) {
    TempDir source, out;
    auto files = ValidSource();
    files[c.table] = c.text;
    WriteSource(source.path(), files);
    std::string error;
    EXPECT_FALSE(BuildCatalogue(source.path(), out.path() + "test.db", error)) << c.expected;
    EXPECT_NE(error.find(c.expected), std::string::npos) << "message: " << error;
    EXPECT_NE(error.find(c.table + ".csv"), std::string::npos) << error;
    EXPECT_TRUE(std::filesystem::is_empty(out.path())) << c.expected;
  }
}

TEST(CatalogueImportTest, FailedBuildKeepsThePreviousCatalogue) {
  TempDir source, out;
  WriteSource(source.path(), ValidSource());
  std::string error;
  ASSERT_TRUE(BuildCatalogue(source.path(), out.path() + "test.db", error)) << error;
  std::filesystem::remove(source.path() + "Material.csv");
  EXPECT_FALSE(BuildCatalogue(source.path(), out.path() + "test.db", error));
  EXPECT_NE(error.find("Material.csv"), std::string::npos);
  EXPECT_EQ(SelectRows(out.path() + "test.db", "select count(*) from Material"),
            (std::vector<std::string>{"1"}));
}

}  // namespace
}  // namespace vexa
