// Charm files: what is exported comes back the same in another folder; a broken file is refused
// with its line and column and changes nothing.
#include "transfer/charm_file.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "store/encoding.h"
#include "store/match_database.h"
#include "test_support.h"

namespace vexa {
namespace {

using test::MessageRecorder;
using test::TempDir;

// 攻击 (strongest skill 15), 会心 (10), a system without skills, two grades.
void MakeCatalogue(const std::string& dir) {
  test::CatalogueBuilder b(dir);
  b.AddSystem(1, "攻击", "gj").AddSystem(2, "会心", "hx").AddSystem(3, "空系统", "kx");
  b.AddSkill("攻击强化", 1, 10, "gjqh").AddSkill("攻击高级强化", 1, 15, "gjgj");
  b.AddSkill("会心强化", 2, 10, "hxqh").AddSkill("会心弱化", 2, -10, "hxrh");
  b.AddGrade(1, "兵士护石").AddGrade(2, "王者护石");
}

// The charms as rows to compare: everything but the ID.
std::vector<std::string> Rows(CMatchDatabase& db) {
  std::vector<StoredCharm> charms;
  EXPECT_EQ(db.ReadCharms(charms), 0);
  std::vector<std::string> rows;
  for (const StoredCharm& c : charms) {
    const StoneSpec& s = c.Stone;
    rows.push_back(c.Name + "|" + s.StoneLevel + "|" + std::to_string(s.SlotNum) + "|" +
                   std::to_string(s.SkillRankID1) + ":" + std::to_string(s.SkillRankPoint1) + "|" +
                   std::to_string(s.SkillRankID2) + ":" + std::to_string(s.SkillRankPoint2) + "|" +
                   (c.InUse ? "used" : "-"));
  }
  return rows;
}

std::string Utf8(const char* gbk) { return ToUtf8(gbk); }

const char* const kHeader = "自定义名称,守护石名称,孔容量,技能1,值1,技能2,值2,使用中\r\n";

class CharmFileTest : public ::testing::Test {
 protected:
  void SetUp() override { MakeCatalogue(dir_.path()); }

  // Checks `gbkLines` (the header added, converted to UTF-8) against the charms owned.
  CharmFileCheck Check(CMatchDatabase& db, const std::string& gbkLines) {
    std::vector<StoredCharm> owned;
    EXPECT_EQ(db.ReadCharms(owned), 0);
    return CheckCharmFile(db.Catalogue(), ToUtf8(kHeader + gbkLines), owned);
  }

  TempDir dir_;
  MessageRecorder recorder_;
};

TEST_F(CharmFileTest, ExportedCharmsComeBackTheSameInAnotherFolder) {
  CMatchDatabase db(dir_.path());
  ASSERT_EQ(db.AddDefStone("甲", "王者护石", "3", "攻击", "15", "会心", "-10"), 0);
  ASSERT_EQ(db.AddDefStone("带,逗号和\"引号\"", "兵士护石", "0", "无", "0", "无", "0"), 0);
  ASSERT_EQ(db.AddDefStone("两行\r\n名字", "兵士护石", "1", "会心", "+7", "无", "0"), 0);
  // A name that reads as SQL is a name: it comes back as it is and runs nowhere.
  ASSERT_EQ(db.AddDefStone("x'); delete from DefStone; --", "兵士护石", "0", "无", "0", "无", "0"),
            0);
  // Names a spreadsheet would take for a formula, and one that already begins like an escape.
  const std::vector<std::string> formulas = {"=1+1",   "+攻击",      "-会心",    "@SUM(A1)",
                                             "\t制表", "'=已有撇号", "'普通撇号"};
  for (const std::string& name : formulas) {
    ASSERT_EQ(db.AddDefStone(name, "兵士护石", "0", "无", "0", "无", "0"), 0) << name;
  }
  ASSERT_EQ(db.SetUsedDefStone(2), 0);
  std::vector<StoredCharm> charms;
  ASSERT_EQ(db.ReadCharms(charms), 0);
  const CharmFileExport file = WriteCharmFile(db.Catalogue(), charms);
  EXPECT_EQ(file.Written, 4 + static_cast<int>(formulas.size()));
  EXPECT_TRUE(file.Unnamed.empty());
  // UTF-8 with a byte-order mark, which spreadsheet programs on Chinese Windows go by.
  EXPECT_EQ(file.Text.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_EQ(file.Text.substr(3, file.Text.find("\r\n") - 1), Utf8(kHeader));
  // No line begins a field with a formula character: each such name is written after an
  // apostrophe; a name whose apostrophe is its own stays as it is.
  for (const char* written :
       {"\r\n'=1+1,", "\r\n'+", "\r\n'-", "\r\n'@SUM", "\r\n'\t", "\r\n''=", "\r\n'普通撇号,"}) {
    EXPECT_NE(file.Text.find(Utf8(written)), std::string::npos) << Utf8(written);
  }

  TempDir other;
  MakeCatalogue(other.path());
  CMatchDatabase copy(other.path());
  const CharmFileCheck check = CheckCharmFile(copy.Catalogue(), file.Text, {});
  ASSERT_EQ(check.Error, "");
  ASSERT_EQ(check.New.size(), 4u + formulas.size());
  ASSERT_EQ(copy.AddDefStones(check.New), 0);
  EXPECT_EQ(Rows(copy), Rows(db));

  // Imported again, every charm is one already owned: nothing is added.
  std::vector<StoredCharm> owned;
  ASSERT_EQ(copy.ReadCharms(owned), 0);
  const CharmFileCheck again = CheckCharmFile(copy.Catalogue(), file.Text, owned);
  EXPECT_EQ(again.Error, "");
  EXPECT_TRUE(again.New.empty());
  EXPECT_EQ(again.AlreadyOwned, 4 + static_cast<int>(formulas.size()));
  EXPECT_TRUE(recorder_.messages().empty());
}

TEST_F(CharmFileTest, AFileSavedInGbkGivesTheSameCharmsAsInUtf8) {
  CMatchDatabase db(dir_.path());
  const std::string lines =
      "甲,王者护石,3,攻击,15,会心,-10,1\r\n"
      "\"带,逗号\",兵士护石,0,无,0,无,0,0\r\n";
  const CharmFileCheck fromUtf8 = Check(db, lines);
  ASSERT_EQ(fromUtf8.Error, "");
  const CharmFileCheck fromGbk = CheckCharmFile(db.Catalogue(), kHeader + lines, {});
  ASSERT_EQ(fromGbk.Error, "") << ToUtf8(fromGbk.Error);
  ASSERT_EQ(fromGbk.New.size(), 2u);
  for (size_t i = 0; i < fromGbk.New.size(); ++i) {
    const CharmTexts& a = fromGbk.New[i].Texts;
    const CharmTexts& b = fromUtf8.New[i].Texts;
    EXPECT_EQ(std::tie(a.Name, a.Grade, a.Slots, a.Skill1, a.Points1, a.Skill2, a.Points2),
              std::tie(b.Name, b.Grade, b.Slots, b.Skill1, b.Points1, b.Skill2, b.Points2));
    EXPECT_EQ(fromGbk.New[i].InUse, fromUtf8.New[i].InUse);
  }
  EXPECT_EQ(fromGbk.New[1].Texts.Name, "带,逗号");
  ASSERT_EQ(db.AddDefStones(fromGbk.New), 0);
  EXPECT_EQ(Rows(db),
            (std::vector<std::string>{"甲|2|3|1:15|2:-10|used", "带,逗号|1|0|0:0|0:0|-"}));
}

TEST_F(CharmFileTest, TheMarkInUseTakesOnlyWhenNoCharmIsInUse) {
  CMatchDatabase db(dir_.path());
  // A byte-order mark, a repeated line (counted once as owned) and an empty last line.
  CharmFileCheck check = Check(db,
                               "新,王者护石,2,攻击,5,无,0,1\r\n"
                               "新,王者护石,2,攻击,5,无,0,0\r\n"
                               "\r\n");
  ASSERT_EQ(check.Error, "");
  EXPECT_EQ(check.New.size(), 1u);
  EXPECT_EQ(check.AlreadyOwned, 1);
  ASSERT_EQ(db.AddDefStones(check.New), 0);
  EXPECT_EQ(Rows(db), std::vector<std::string>{"新|2|2|1:5|0:0|used"});

  check = Check(db, "又一个,兵士护石,1,无,0,无,0,1\r\n");
  ASSERT_EQ(check.Error, "");
  ASSERT_EQ(db.AddDefStones(check.New), 0);
  EXPECT_EQ(Rows(db), (std::vector<std::string>{"新|2|2|1:5|0:0|used", "又一个|1|1|0:0|0:0|-"}));

  std::vector<StoredCharm> owned;
  ASSERT_EQ(db.ReadCharms(owned), 0);
  const CharmFileCheck marked = CheckCharmFile(
      db.Catalogue(), "\xEF\xBB\xBF" + ToUtf8(std::string(kHeader) + "无名,兵士护石,0,无,0,无,0,0"),
      owned);
  EXPECT_EQ(marked.Error, "");
  ASSERT_EQ(marked.New.size(), 1u);
  EXPECT_TRUE(recorder_.messages().empty());
}

TEST_F(CharmFileTest, BrokenFilesAreRefusedWithLineAndColumnAndChangeNothing) {
  CMatchDatabase db(dir_.path());
  ASSERT_EQ(db.AddDefStone("原有", "王者护石", "1", "攻击", "3", "无", "0"), 0);
  const std::vector<std::string> before = Rows(db);
  const std::string good = "好,兵士护石,1,攻击,5,无,0,0\r\n";
  struct Case {
    std::string lines;  // GBK, after the header
    std::string error;  // GBK, the start of the refusal
  };
  const std::vector<Case> cases = {
      {good + "坏,白银护石,1,攻击,5,无,0,0\r\n",
       "第3行第2列（守护石名称）：没有这个守护石：白银护石"},
      {good + "坏,兵士护石,4,攻击,5,无,0,0\r\n", "第3行第3列（孔容量）：孔容量必须是0到3的整数"},
      {good + "坏,兵士护石,1.5,攻击,5,无,0,0\r\n", "第3行第3列（孔容量）"},
      {good + "坏,兵士护石,1,斩味,5,无,0,0\r\n", "第3行第4列（技能1）：没有这个技能系统：斩味"},
      {good + "坏,兵士护石,1,攻击,abc,无,0,0\r\n", "第3行第5列（值1）：值1必须是整数"},
      {good + "坏,兵士护石,1,攻击,16,无,0,0\r\n", "第3行第5列（值1）：值1超出范围"},
      {good + "坏,兵士护石,1,攻击,5,会心,-11,0\r\n", "第3行第7列（值2）：值2超出范围"},
      {good + "坏,兵士护石,1,无,5,无,0,0\r\n", "第3行第5列（值1）"},
      {good + "坏,兵士护石,1,空系统,2,无,0,0\r\n", "第3行第4列（技能1）：空系统没有技能"},
      {good + "坏,兵士护石,1,攻击,5,无,0,是\r\n", "第3行第8列（使用中）：只能是1或0"},
      {good + std::string(51, 'x') + ",兵士护石,1,攻击,5,无,0,0\r\n",
       "第3行第1列（自定义名称）：名称最多50个字，现在有51个"},
      {"一,兵士护石,1,攻击,5,无,0,1\r\n二,兵士护石,1,攻击,6,无,0,1\r\n",
       "第3行第8列（使用中）：只能有一个守护石在使用中，第2行已经是"},
      {good + "坏,兵士护石,1,攻击,5,无,0\r\n", "第3行：应有8列，这一行有7列"},
      {good + "\"坏,兵士护石,1,攻击,5,无,0,0\r\n", "第3行第1列：引号没有闭合"},
      {good + "坏\"了,兵士护石,1,攻击,5,无,0,0\r\n", "第3行第1列：没有用引号括起的字段里有引号"},
  };
  std::vector<StoredCharm> owned;
  ASSERT_EQ(db.ReadCharms(owned), 0);
  for (const Case& c : cases) {
    const CharmFileCheck check = Check(db, c.lines);
    EXPECT_EQ(check.Error.substr(0, c.error.size()), c.error) << ToUtf8(check.Error);
    EXPECT_TRUE(check.New.empty());
    // The same file saved in GBK is refused for the same reason.
    const CharmFileCheck gbk = CheckCharmFile(db.Catalogue(), kHeader + c.lines, owned);
    EXPECT_EQ(gbk.Error.substr(0, c.error.size()), c.error) << ToUtf8(gbk.Error);
    EXPECT_TRUE(gbk.New.empty());
  }
  // A GBK file with a byte that is no GBK, and a UTF-8 file with a field in GBK.
  const CharmFileCheck badGbk = CheckCharmFile(
      db.Catalogue(), kHeader + std::string("\x81\x20,兵士护石,1,攻击,5,无,0,0\r\n"), owned);
  EXPECT_EQ(badGbk.Error, "第2行第1列（自定义名称）：不是GBK文本");
  const CharmFileCheck mixed = CheckCharmFile(
      db.Catalogue(), ToUtf8(kHeader) + std::string("好,兵士护石,1,攻击,5,无,0,0\r\n"), owned);
  EXPECT_EQ(mixed.Error.rfind("第2行第1列（自定义名称）：不是UTF-8文本", 0), 0u)
      << ToUtf8(mixed.Error);
  for (const std::string& text :
       {std::string("name,grade\r\n"), std::string(), std::string("\xFF\xFE"),
        ToUtf8(kHeader) + "\xC3(bad,x,1,x,1,x,1,0\r\n"}) {
    const CharmFileCheck check = CheckCharmFile(db.Catalogue(), text, owned);
    EXPECT_EQ(check.Error.rfind("第", 0), 0u) << ToUtf8(check.Error);
  }
  EXPECT_EQ(Rows(db), before);
  EXPECT_TRUE(recorder_.messages().empty());
}

}  // namespace
}  // namespace vexa
