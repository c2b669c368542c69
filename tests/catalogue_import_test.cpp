// Building test.db from its CSV source.
#include "store/catalogue_import.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include "store/csv_reader.h"
#include "store/encoding.h"
#include "store/match_database.h"
#include "test_support.h"

namespace vexa {
namespace {

using test::MessageRecorder;
using test::SelectRows;
using test::TempDir;

// Builds the catalogue of `source` into `out`; a failure carries its message.
::testing::AssertionResult Built(const std::string& source, const std::string& out) {
  // The importer's message travels inside the assertion result, so a failing
  // ASSERT_TRUE(Built(...)) prints the reason and not just "false".
  const Status built = BuildCatalogue(source, out);
  if (built.IsOk()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << built.Message();
}

// Equipment rows must give 31 fields in this order: ID to SlotNum (4), skill system IDs (5), their
// points (5), defences (2), resistances (5), material IDs (4), their counts (4), then Occupatant
// and UseSex. A row short of a field would be refused for its field count, which would hide the
// fault a case is about.
const char* const kEquipHeader =
    "ID,Name,RareLevel,SlotNum,SkillRankID1,SkillRankID2,SkillRankID3,SkillRankID4,SkillRankID5,"
    "SkillRankPoint1,SkillRankPoint2,SkillRankPoint3,SkillRankPoint4,SkillRankPoint5,OriginDef,"
    "FinalDef,ResFire,ResWater,ResIce,ResBold,ResDragon,MaterialID1,MaterialID2,MaterialID3,"
    "MaterialID4,MaterialNum1,MaterialNum2,MaterialNum3,MaterialNum4,Occupatant,UseSex\n";

// A valid source, one file per table, that each case then damages in one place.
std::map<std::string, std::string> ValidSource() {
  // The keys are table names: WriteSource makes a file name of each, and a malformed case replaces
  // the text under one key.
  std::map<std::string, std::string> files;
  const char* parts[] = {"Equip_Head", "Equip_Body", "Equip_Arm", "Equip_Wst", "Equip_Leg"};
  // The five part tables share one row, so piece 1 exists for each part with 3 points in system 5
  // and -1 in system 7.
  for (const char* part : parts) {
    files[part] =
        std::string(kEquipHeader) +
        U8(u8"1,雷狼头盔,3,2,5,7,0,0,0,3,-1,0,0,0,10,30,1,2,-3,0,0,1,0,0,0,2,0,0,0,1,0\n");
  }
  // The tables fit together: systems 5 and 7, which the pieces and the decoration name, are
  // defined in SkillRank, and the skill needs 10 points in system 5.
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
  // Each stream is a temporary that closes at the end of its statement, so the text is written out
  // before a build reads it. Inserting a std::string writes its whole length, which the NUL byte
  // cases depend on. `dir` must end with a separator, since the table name is appended directly.
  for (const auto& [table, text] : files) std::ofstream(dir + table + ".csv") << text;
}

TEST(CatalogueImportTest, BuildsACatalogueTheProgramReads) {
  TempDir source, out;
  WriteSource(source.path(), ValidSource());
  ASSERT_TRUE(Built(source.path(), out.path() + "test.db"));

  // Made before the database is opened, so that a complaint raised while opening is recorded too.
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
  // A failed lookup must stop the test here, because the next line dereferences the result.
  ASSERT_TRUE(catalogue.FindPiece(kLeg, 1));
  EXPECT_EQ(catalogue.FindPiece(kLeg, 1)->PointsIn(5), 3);
  ASSERT_TRUE(catalogue.FindDecoration(3));
  // Skills counts from 0 while the columns count from 1: Skills[1] is SkillRankID2 and
  // SkillRankPoint2, here 7 and -1.
  EXPECT_EQ(catalogue.FindDecoration(3)->Skills[1].System, 7);
  EXPECT_EQ(catalogue.FindDecoration(3)->Skills[1].Points, -1);
  EXPECT_EQ(SelectRows(out.path() + "test.db",
                       "select name || ' ' || type from pragma_table_info('Deco') limit 3"),
            (std::vector<std::string>{"ID INTEGER", "Name TEXT", "SlotNum INTEGER"}));

  // Building again replaces the file.
  ASSERT_TRUE(Built(source.path(), out.path() + "test.db"));
}

// Each case damages one table of an otherwise valid source, so the refusal can be put down to that
// table alone.
TEST(CatalogueImportTest, MalformedSourceIsRefusedWithItsPlaceAndWritesNothing) {
  struct Case {
    std::string table;
    std::string text;
    std::string expected;  // part of the message
  };
  const std::string equipRow =
      U8(u8"1,头,3,2,5,7,0,0,0,3,-1,0,0,0,10,30,1,2,-3,0,0,1,0,0,0,2,0,0,0,1,0\n");
  // Several numbers are the first ones past a limit: ID 150 against 0..149, 1000 against
  // -999..999, 100000 against 0..99999. The two 32-bit extremes still parse as int, so it is the
  // range check that must refuse them. U+1F600 has no GBK code, so that name cannot be converted.
  // The texts with a NUL byte pass their length (14 and 25), because a std::string made from a
  // plain literal would end at the NUL.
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
      // Values outside the ranges the system works with.
      {"Skill", "Name,SkillRankID,SkillRankPoint,KeyWord\nx,1,1000,k\n",
       "Skill.csv:2: column \"SkillRankPoint\": 1000 is outside -999..999"},
      {"Equip_Head",
       std::string(kEquipHeader) +
           U8(u8"1,头,3,2,5,7,0,0,0,2147483647,-1,0,0,0,10,30,1,2,-3,0,0,1,0,0,0,2,0,0,0,1,0\n"),
       "column \"SkillRankPoint1\": 2147483647 is outside -999..999"},
      {"Equip_Body",
       std::string(kEquipHeader) +
           U8(u8"1,身,3,2,5,7,0,0,0,3,-1,0,0,0,100000,30,1,2,-3,0,0,1,0,0,0,2,0,0,0,1,0\n"),
       "column \"OriginDef\": 100000 is outside 0..99999"},
      {"Equip_Arm",
       std::string(kEquipHeader) +
           U8(u8"1,腕,3,2,5,7,0,0,0,3,-1,0,0,0,10,30,-2147483648,2,-3,0,0,1,0,0,0,2,0,0,0,1,0\n"),
       "column \"ResFire\": -2147483648 is outside -999..999"},
      {"Deco",
       "ID,Name,SlotNum,SkillRankID1,SkillRankPoint1,SkillRankID2,SkillRankPoint2\n3,d,1,5,1,7,"
       "-1000\n",
       "column \"SkillRankPoint2\": -1000 is outside -999..999"},
      // A skill named twice would read as conflicting with itself.
      {"Skill", U8(u8"Name,SkillRankID,SkillRankPoint,KeyWord\n攻击强化,5,10,a\n攻击强化,5,15,b\n"),
       U8(u8"Skill.csv:3: column \"Name\": \"攻击强化\" appears twice")},
      // CSV as CSV: quotes open and close fields, nothing else may hold a quote or a NUL byte.
      {"Material", "ID,Name\n1,a\"b\n",
       "Material.csv:2: field 2: a quote inside an unquoted field"},
      {"Material", "ID,Name\n1,\"ab\"c\n", "Material.csv:2: field 2: text after a closing quote"},
      {"Material", "ID,Name\n1,\"ab\n", "field 2: a quoted field is not closed"},
      {"Material", std::string("ID,Name\n1,a\0b\n", 14), "Material.csv:2: field 2: a NUL byte"},
      {"SkillRank", std::string("ID,Name,KeyWord\n5,\"a\0\",k\n", 25), "a NUL byte"},
      {"Material", "", "Material.csv:1: the header row is missing"},
  };
  for (const Case& c : cases) {
    // New folders for each case: files left by an earlier one would spoil the check for an empty
    // output folder.
    TempDir source, out;
    auto files = ValidSource();
    files[c.table] = c.text;
    WriteSource(source.path(), files);
    const Status built = BuildCatalogue(source.path(), out.path() + "test.db");
    // EXPECT and not ASSERT, so that one wrong case does not keep the later ones from running.
    EXPECT_FALSE(built.IsOk()) << c.expected;
    const std::string& error = built.Message();
    EXPECT_NE(error.find(c.expected), std::string::npos) << "message: " << error;
    // Some expected texts name only the column, so the file name is checked separately.
    EXPECT_NE(error.find(c.table + ".csv"), std::string::npos) << error;
    // An empty folder rules out a leftover temporary as well as a half-made test.db.
    EXPECT_TRUE(std::filesystem::is_empty(out.path())) << c.expected;
  }
}

TEST(CsvReaderTest, ReadsFieldsAsRfc4180WritesThem) {
  struct Case {
    std::string text;
    std::vector<std::vector<std::string>> fields;
    // The line each record starts on, which differs from its index once a quoted field spans
    // lines.
    std::vector<int> lines;
  };
  const Case cases[] = {
      {"", {}, {}},
      {"a,b\r\nc,d", {{"a", "b"}, {"c", "d"}}, {1, 2}},
      {"a,b\n\nc,\n", {{"a", "b"}, {""}, {"c", ""}}, {1, 2, 3}},
      {"\"x, y\",\"say \"\"hi\"\"\"\n", {{"x, y", "say \"hi\""}}, {1}},
      {"\"two\nlines\",z\nnext\n", {{"two\nlines", "z"}, {"next"}}, {1, 3}},
      {"\"\",,\"\"\n", {{"", "", ""}}, {1}},
      {"a\rb,c\n", {{"a\rb", "c"}}, {1}},
  };
  for (const Case& c : cases) {
    const Result<std::vector<CsvRecord>> records = ParseCsv(c.text);
    // Must stop the test on failure, since the loop below dereferences the result.
    ASSERT_TRUE(records.IsOk()) << c.text << ": " << records.Message();
    std::vector<std::vector<std::string>> fields;
    std::vector<int> lines;
    for (const CsvRecord& r : *records) {
      fields.push_back(r.Fields);
      lines.push_back(r.Line);
    }
    EXPECT_EQ(fields, c.fields) << c.text;
    EXPECT_EQ(lines, c.lines) << c.text;
  }
  const Result<std::vector<CsvRecord>> open = ParseCsv("a\n\"open\nstill open");
  EXPECT_FALSE(open.IsOk());
  EXPECT_EQ(open.Message(), "2: field 1: a quoted field is not closed");  // where it opened
}

// A name holding a comma comes as a quoted field and is stored without its quotes.
TEST(CatalogueImportTest, QuotedFieldsAreStoredWithoutTheirQuotes) {
  TempDir source, out;
  auto files = ValidSource();
  // Within quotes a comma does not split the field and a doubled quote stands for one, so both
  // rows still have two fields.
  files["Material"] = U8(u8"ID,Name\n1,\"铁矿石,上等\"\n2,\"说\"\"好\"\"\"\n");
  WriteSource(source.path(), files);
  ASSERT_TRUE(Built(source.path(), out.path() + "test.db"));
  EXPECT_EQ(SelectRows(out.path() + "test.db", "select Name from Material order by ID"),
            (std::vector<std::string>{"铁矿石,上等", "说\"好\""}));
}

TEST(CatalogueImportTest, FailedBuildKeepsThePreviousCatalogue) {
  TempDir source, out;
  WriteSource(source.path(), ValidSource());
  ASSERT_TRUE(Built(source.path(), out.path() + "test.db"));
  // Without this file one table has no source, so the second build must fail although the other
  // files are still valid.
  std::filesystem::remove(source.path() + "Material.csv");
  const Status failed = BuildCatalogue(source.path(), out.path() + "test.db");
  EXPECT_FALSE(failed.IsOk());
  EXPECT_NE(failed.Message().find("Material.csv"), std::string::npos);
  // The one material row comes from the first build; reading it also shows that the old file still
  // opens as a database.
  EXPECT_EQ(SelectRows(out.path() + "test.db", "select count(*) from Material"),
            (std::vector<std::string>{"1"}));
}

// A rebuilt catalogue keeps the mode of the one it replaces and a link to it; temporaries a
// cut-off build left are removed, other files are not.
TEST(CatalogueImportTest, RebuildKeepsModeAndLinkAndClearsLeftovers) {
  namespace fs = std::filesystem;
  TempDir source, out;
  WriteSource(source.path(), ValidSource());
  const std::string real = out.path() + "catalogue-v2.db";
  const std::string link = out.path() + "test.db";
  ASSERT_TRUE(Built(source.path(), real));
  // Read-only for everyone, unlike the mode a new file normally gets, so finding it again after
  // the rebuild shows that it was carried over.
  fs::permissions(real, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // The relative target is resolved from the link's own folder, so it names the file built above.
  fs::create_symlink("catalogue-v2.db", link);
  // The leftovers carry the name of the real file, not of the link the rebuild is given. The .bak
  // file shares that name but lacks the ".partial-" part, so it must survive.
  for (const char* leftover : {"catalogue-v2.db.partial-9-0", "catalogue-v2.db.partial-9-0-journal",
                               "catalogue-v2.db.bak"}) {
    std::ofstream(out.path() + leftover) << "left";
  }
  ASSERT_TRUE(Built(source.path(), link));
  // is_symlink looks at the link itself; a build that put its result over test.db would leave a
  // regular file here.
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(fs::status(real).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(out.path())) {
    names.push_back(entry.path().filename().string());
  }
  // Directory iteration has no set order, so the names are sorted before being compared with the
  // exact list.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"catalogue-v2.db", "catalogue-v2.db.bak", "test.db"}));
  EXPECT_EQ(SelectRows(link, "select count(*) from Material"), (std::vector<std::string>{"1"}));
}

}  // namespace
}  // namespace vexa
