// The skill totals and the description of a build, and the piece menu texts.
#include "views/build_details.h"

#include <gtest/gtest.h>

#include "store/encoding.h"
#include "store/match_database.h"
#include "test_support.h"
#include "views/build_comparison.h"
#include "views/piece_texts.h"
#include "views/saved_builds.h"

namespace vexa {
namespace {

using test::CatalogueBuilder;

class BuildDetailsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CatalogueBuilder b(dir_.path());
    test::AddDoublerBuild(b);
  }

  test::TempDir dir_;
  test::MessageRecorder recorder_;
};

TEST_F(BuildDetailsTest, TotalsAndDescriptionOfABuildWithADoublerAndABodyDecoration) {
  CMatchDatabase db(dir_.path());
  StoneSpec charm;
  charm.StoneLevel = "3";
  charm.SlotNum = 1;
  charm.SkillRankID1 = 1;
  charm.SkillRankPoint1 = 2;
  const DecoPlanEntries plan{{2005, 1}};  // one decoration in the body, counted twice
  const BuildDetails details =
      ComposeBuildDetails(db.Catalogue(), Build{{1, 5, 3, 0, 0}, charm, 1, plan, 1, 0});

  // 攻击: body 4 + arm (the body's) 4 + charm 2 + decoration 1 x 2 = 12; 会心 2 + 2 - 2 = 2;
  // 耐火 -7 comes before 会心 2 by absolute value.
  ASSERT_EQ(details.SkillRows.size(), 2u);
  EXPECT_EQ(details.SkillRows[0].Name1, "攻击");
  EXPECT_EQ(details.SkillRows[0].Value1, "12");
  EXPECT_EQ(details.SkillRows[0].Name2, "耐火");
  EXPECT_EQ(details.SkillRows[0].Value2, "-7");
  EXPECT_EQ(details.SkillRows[1].Name1, "会心");
  EXPECT_EQ(details.SkillRows[1].Value1, "2");
  EXPECT_EQ(details.SkillRows[1].Name2, "");

  EXPECT_EQ(details.Description,
            "■男／剑士■\r\n闲置孔数：3\r\n初始防御力：18\r\n头部：头盔[0]\r\n身体：铁甲[1]\r\n"
            "腕部：护腕[1]\r\n腰部：无[0]\r\n腿部：无[0]\r\n\r\n装饰品：攻击珠*1  \r\n"
            "\r\n火：1   水：0   冰：0   雷：0   龙：-1 \r\n"
            "\r\n攻击强化\r\n耐火弱化\r\n"
            "\r\n铁矿石*3\r\n未知*3\r\n\r\n");
  EXPECT_TRUE(recorder_.messages().empty());
}

TEST_F(BuildDetailsTest, TheCopyTextCarriesWhatItTakesToMakeTheBuild) {
  CMatchDatabase db(dir_.path());
  const StoneSpec charm{"3", 1, 1, 2, 0, 0};
  const DecoPlanEntries plan{{2005, 1}, {5, 2}};
  const Build build{{1, 5, 3, 0, 0}, charm, 2, plan, 1, 0};
  const std::string copy = ComposeCopyText(db.Catalogue(), build, "我的护石");
  EXPECT_EQ(copy.substr(0, copy.find("闲置")),
            "■男／剑士■\r\n武器孔：2\r\n守护石：我的护石 王者护石(1,攻击:2,无:0)\r\n");
  EXPECT_NE(copy.find("\r\n装饰品：攻击珠(身)*1  攻击珠*2  \r\n"), std::string::npos) << copy;
  // Otherwise the description as shown: the same lines in the same order.
  std::string shown = ComposeBuildDetails(db.Catalogue(), build).Description;
  std::string stripped = copy;
  stripped.erase(stripped.find("武器孔"), stripped.find("闲置") - stripped.find("武器孔"));
  stripped.erase(stripped.find("(身)"), 4);
  EXPECT_EQ(stripped, shown);
  // Without a charm, or with an unnamed one.
  const Build plain{{1, 5, 3, 0, 0}, StoneSpec{}, 0, {}, 0, 1};
  EXPECT_NE(ComposeCopyText(db.Catalogue(), plain, "ignored").find("\r\n守护石：无\r\n"),
            std::string::npos);
  EXPECT_NE(ComposeCopyText(db.Catalogue(), build, "").find("\r\n守护石：王者护石(1,"),
            std::string::npos);
}

// Grade "0" is no charm, whatever values a saved build or a code carries beside it; a grade the
// catalogue lacks is still a charm, and its points count.
TEST_F(BuildDetailsTest, GradeZeroIsNoCharmAndAnUnknownGradeStillCounts) {
  CMatchDatabase db(dir_.path());
  const std::array<int, kPartCount> pieces{1, 5, 3, 0, 0};
  const std::string plainAttack =
      ComposeBuildDetails(db.Catalogue(), Build{pieces, StoneSpec{}, 0, {}, 1, 0})
          .SkillRows[0]
          .Value1;
  struct Case {
    const char* label;
    StoneSpec stone;
    const char* attack;     // the 攻击 total
    const char* charmLine;  // in the copy text
  };
  const Case cases[] = {
      {"no charm", StoneSpec{}, "8", "\r\n守护石：无\r\n"},
      {"grade 0 with values", StoneSpec{"0", 0, 1, 5, 2, 3}, "8", "\r\n守护石：无\r\n"},
      {"a grade the catalogue lacks", StoneSpec{"77", 0, 1, 5, 0, 0}, "13",
       "\r\n守护石：(0,攻击:5,无:0)\r\n"},
      {"a known grade", StoneSpec{"3", 0, 1, 5, 0, 0}, "13",
       "\r\n守护石：王者护石(0,攻击:5,无:0)\r\n"},
  };
  EXPECT_EQ(plainAttack, "8");
  for (const Case& c : cases) {
    const Build build{pieces, c.stone, 0, {}, 1, 0};
    const BuildDetails details = ComposeBuildDetails(db.Catalogue(), build);
    ASSERT_FALSE(details.SkillRows.empty()) << c.label;
    EXPECT_EQ(details.SkillRows[0].Name1, "攻击") << c.label;
    EXPECT_EQ(details.SkillRows[0].Value1, c.attack) << c.label;
    const std::string copy = ComposeCopyText(db.Catalogue(), build, "");
    EXPECT_NE(copy.find(c.charmLine), std::string::npos) << c.label << "\n" << ToUtf8(copy);
    const std::string needs = ComposeNeedsText(db.Catalogue(), build, "");
    EXPECT_NE(("\r\n" + needs + "\r\n").find(c.charmLine), std::string::npos) << c.label;
  }
}

TEST_F(BuildDetailsTest, WhatABuildNeedsBesidesItsPieces) {
  CMatchDatabase db(dir_.path());
  const DecoPlanEntries plan{{2005, 1}, {5, 2}, {777, 1}};  // 777: not in the catalogue
  const Build build{{1, 5, 3, 0, 0}, StoneSpec{"3", 1, 1, 2, 0, 0}, 2, plan, 1, 0};
  EXPECT_EQ(
      ComposeNeedsText(db.Catalogue(), build, "我的护石"),
      "武器孔：2\r\n守护石：我的护石 王者护石(1,攻击:2,无:0)\r\n装饰品：攻击珠(身)*1  攻击珠*2");
  const Build bare{{1, 5, 3, 0, 0}, StoneSpec{}, 0, {}, 1, 0};
  EXPECT_EQ(ComposeNeedsText(db.Catalogue(), bare, "ignored"),
            "武器孔：0\r\n守护石：无\r\n装饰品：空");
}

TEST_F(BuildDetailsTest, NoPlanNoCharmAndAMissingBody) {
  CMatchDatabase db(dir_.path());
  // Without a plan every slot is free and nothing is added by decorations.
  BuildDetails details =
      ComposeBuildDetails(db.Catalogue(), Build{{1, 5, 3, 0, 0}, StoneSpec{}, 0, {}, 0, 1});
  EXPECT_EQ(details.Description.substr(0, details.Description.find("初始")),
            "■女／枪手■\r\n闲置孔数：2\r\n");
  EXPECT_NE(details.Description.find("\r\n装饰品：\r\n"), std::string::npos);
  EXPECT_EQ(details.SkillRows[0].Value1, "8");  // 攻击 from the body twice, and no more

  // Without its body the doubling arm takes no skill points but keeps its own slots.
  details = ComposeBuildDetails(db.Catalogue(), Build{{0, 0, 3, 0, 0}, StoneSpec{}, 0, {}, 1, 0});
  EXPECT_TRUE(details.SkillRows.empty());
  EXPECT_NE(details.Description.find("闲置孔数：1\r\n"), std::string::npos);
  EXPECT_NE(details.Description.find("身体：无[0]\r\n"), std::string::npos);
}

// 用此配装的技能搜索: the positive skills the totals activate, most points first.
TEST_F(BuildDetailsTest, TheSkillsToSearchWithAgain) {
  CMatchDatabase db(dir_.path());
  StoneSpec charm;
  charm.StoneLevel = "3";
  charm.SkillRankID1 = 2;
  charm.SkillRankPoint1 = 9;
  // 攻击 4 + 4, 会心 2 + 2 + 9 = 13, 耐火 -7 (耐火弱化, a negative skill: not searched for).
  Build build{{1, 5, 3, 0, 0}, charm, 0, {}, 1, 0};
  EXPECT_EQ(SkillsOfBuild(db.Catalogue(), build), std::vector<std::string>{"会心强化"});
  // The body decoration, counted twice: 攻击 10, 会心 11.
  build.Plan = {{2005, 1}};
  EXPECT_EQ(SkillsOfBuild(db.Catalogue(), build),
            (std::vector<std::string>{"会心强化", "攻击强化"}));
  EXPECT_TRUE(SkillsOfBuild(db.Catalogue(), Build{}).empty());
}

// Two builds side by side: every value of each, the differing rows marked.
TEST_F(BuildDetailsTest, TwoBuildsSideBySide) {
  CMatchDatabase db(dir_.path());
  StoneSpec charm;
  charm.StoneLevel = "3";
  charm.SkillRankID1 = 2;
  charm.SkillRankPoint1 = 9;
  const Build first{{1, 5, 3, 0, 0}, charm, 1, {{2005, 1}}, 1, 0};
  const Build second{{0, 5, 0, 0, 0}, {}, 1, {}, 1, 0};
  std::vector<std::string> rows;
  for (const ComparisonRow& row : CompareBuilds(db.Catalogue(), first, second)) {
    rows.push_back((row.Differs ? "* " : "  ") + row.Item + " " + row.First + " | " + row.Second);
  }
  EXPECT_EQ(rows, (std::vector<std::string>{
                      "* 头部 头盔 | 无",
                      "  身体 铁甲 | 铁甲",
                      "* 腕部 护腕 | 无",
                      "  腰部 无 | 无",
                      "  腿部 无 | 无",
                      "* 初始防御 18 | 10",
                      "  火 1 | 1",
                      "  水 0 | 0",
                      "  冰 0 | 0",
                      "  雷 0 | 0",
                      "  龙 -1 | -1",
                      "* 孔数 3 | 2",
                      "  闲置孔 2 | 2",
                      "  武器孔 1 | 1",
                      "* 守护石 王者护石(0,会心:9,无:0) | 无",
                      "* 攻击 10（攻击强化） | 4",
                      "* 会心 11（会心强化） | 2",
                      "* 耐火 -7（耐火弱化） | 0",
                      "* 装饰品 攻击珠(身)*1 | 无",
                      "* 铁矿石 3 | 2",
                      "* 未知 3 | 0",
                  }));
}

TEST_F(BuildDetailsTest, PieceMenuTexts) {
  CMatchDatabase db(dir_.path());
  const PieceDetails body = DescribePiece(db.Catalogue(), kBody, 5);
  EXPECT_EQ(body.Name, "铁甲");
  EXPECT_EQ(body.Line1, "孔数：1 \r\n");
  EXPECT_EQ(body.Line2, "火：1 水：0 冰：0 雷：0 龙：-1 \r\n");
  EXPECT_EQ(body.SkillText, "攻击：4 \r\n会心：2 \r\n");  // in KeyWord order of the systems
  EXPECT_EQ(body.Materials, (std::array<std::string, 4>{"铁矿石*2 ", "无", "无", "无"}));

  const PieceDetails missing = DescribePiece(db.Catalogue(), kWaist, 9);
  EXPECT_EQ(missing.Name, "任意");
  EXPECT_EQ(missing.Line1, "无");
  EXPECT_EQ(missing.SkillText, "无");
  EXPECT_EQ(missing.Materials, (std::array<std::string, 4>{"无", "无", "无", "无"}));
}

}  // namespace
}  // namespace vexa
