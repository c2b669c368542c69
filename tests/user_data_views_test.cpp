// What the fixed and excluded, charm storage and favourites pages show, read from the store.
#include <gtest/gtest.h>

#include <climits>

#include "store/encoding.h"
#include "store/match_database.h"
#include "test_support.h"
#include "views/armour_lists.h"
#include "views/build_details.h"
#include "views/charm_storage.h"
#include "views/piece_series.h"
#include "views/piece_texts.h"
#include "views/saved_builds.h"
#include "views/skill_check.h"

namespace vexa {
namespace {

using test::CatalogueBuilder;
using test::MessageRecorder;
using test::RunSql;
using test::TempDir;

class UserDataViewsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CatalogueBuilder b(dir_.path());
    // KeyWords sort 防御 (fy) before 攻击 (gj), whatever column names them.
    b.AddSystem(1, "攻击", "gj").AddSystem(2, "防御", "fy");
    b.AddMaterial(1, "铁矿石").AddMaterial(2, "骨").AddMaterial(4, "龙鳞");
    b.AddGrade(3, "王者护石");
    b.AddDeco(5, "攻击珠", 1, 1, 2).AddDeco(12, "防御珠", 2, 2, 3);
    auto piece = [&b](int part, int id, const char8_t* name, int rarity, test::Points points) {
      CatalogueBuilder::Armour a;
      a.part = part;
      a.id = id;
      a.name = U8(name);
      a.rarity = rarity;
      a.slotCount = 1;
      a.originDef = 10;
      a.points = std::move(points);
      a.materials[0] = 1;
      a.materialNums[0] = 2;
      a.materials[1] = 2;
      a.materialNums[1] = 1;
      a.materials[3] = 4;  // the third is 0: materials 1, 2 and 4
      a.materialNums[3] = 3;
      b.AddArmour(a);
    };
    piece(kHead, 1, u8"雷狼头盔", 3, {{1, 3}, {2, -1}});
    piece(kHead, 2, u8"炎鸟100%头盔", 5, {{2, 2}});
    piece(kBody, 1, u8"雷狼铠甲", 2, {{1, 1}});
    piece(kLeg, 7, u8"雷狼护腿", 1, {{2, 4}});
  }
  CMatchDatabase& Open() {
    db_ = std::make_unique<CMatchDatabase>(dir_.path());
    return *db_;
  }

  TempDir dir_;
  MessageRecorder recorder_;
  std::unique_ptr<CMatchDatabase> db_;
};

TEST_F(UserDataViewsTest, ListRowsFollowTheTableSkipMissingPiecesAndStopAtAWrongPart) {
  CMatchDatabase& db = Open();
  ASSERT_EQ(db.AddToFixedList(kLeg, 7), 0);
  ASSERT_EQ(db.AddToFixedList(kHead, 9), 0);  // not in the catalogue: not shown
  ASSERT_EQ(db.AddToFixedList(kHead, 1), 0);
  std::vector<PieceRow> rows;
  EXPECT_TRUE(ReadListRows(db, PieceList::Fixed, rows));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].PartLabel, "腿部");
  EXPECT_EQ(rows[0].Name, "雷狼护腿");
  EXPECT_EQ(rows[1].Id, 1);
  EXPECT_EQ(rows[1].SkillText, "防御: -1  攻击: 3  ");  // systems in KeyWord order
  EXPECT_TRUE(recorder_.messages().empty());

  RunSql(dir_.path() + "user.db", "insert into FixedList values(7, 1)");
  ASSERT_EQ(db.AddToFixedList(kBody, 1), 0);  // after the wrong row: never reached
  EXPECT_FALSE(ReadListRows(db, PieceList::Fixed, rows));
  EXPECT_EQ(rows.size(), 2u);
  EXPECT_EQ(recorder_.messages(), std::vector<std::string>{"部位选择错误"});

  EXPECT_TRUE(ReadListRows(db, PieceList::Excluded, rows));
  EXPECT_TRUE(rows.empty());
}

TEST_F(UserDataViewsTest, LookUpCoversEveryPartInOrderAndBindsTheKeyword) {
  CMatchDatabase& db = Open();
  std::vector<PieceRow> rows = LookUpPieces(db, "全部", "雷狼", "全部");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].PartLabel, "头部");
  EXPECT_EQ(rows[1].PartLabel, "身体");
  EXPECT_EQ(rows[2].PartLabel, "腿部");
  EXPECT_EQ(rows[0].RareLevel, "3");
  EXPECT_EQ(rows[0].MaterialText, "铁矿石*2  骨*1  龙鳞*3  ");

  EXPECT_EQ(LookUpPieces(db, "全部", "雷狼", "2").size(), 2u);  // rarity 2 at most
  // "%" in the keyword is a character of the name, not a pattern.
  rows = LookUpPieces(db, "头部", "100%", "全部");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].Id, 2);
  EXPECT_TRUE(LookUpPieces(db, "头部", "0%头' or 1=1", "全部").empty());
  EXPECT_TRUE(LookUpPieces(db, "全部", "雷狼", "x").empty());  // a rarity that is no number
  EXPECT_TRUE(recorder_.messages().empty());
}

TEST_F(UserDataViewsTest, PieceMenusOfTheThreePages) {
  CMatchDatabase& db = Open();
  const PieceDetails filter = DescribePiece(db.Catalogue(), kHead, 1, PieceMenuStyle::FilterPage);
  EXPECT_EQ(filter.Line1, "稀有度：3 孔数：1 初始防御力：10 \r\n");
  EXPECT_EQ(filter.Line2, "火：0 水：0 冰：0 雷：0 龙：0 \r\n");
  EXPECT_EQ(filter.SkillText, "防御：-1 \r\n攻击：3 \r\n");
  EXPECT_EQ(filter.Materials, (std::array<std::string, 4>{"铁矿石*2 ", "骨*1 ", "无", "龙鳞*3 "}));
  const PieceDetails saved =
      DescribePiece(db.Catalogue(), kHead, 1, PieceMenuStyle::FavouritesPage);
  EXPECT_EQ(saved.Line2, "火耐：0 水耐：0 冰耐：0 雷耐：0 龙耐：0 \r\n");

  const PieceDetails missingHere =
      DescribePiece(db.Catalogue(), kArm, 3, PieceMenuStyle::FilterPage);
  EXPECT_EQ(missingHere.Name, "任意");
  EXPECT_EQ(missingHere.Line1, "无");
  const PieceDetails missingSaved =
      DescribePiece(db.Catalogue(), kArm, 3, PieceMenuStyle::FavouritesPage);
  EXPECT_EQ(missingSaved.Name, "任意");
  EXPECT_EQ(missingSaved.Line1, "");
  EXPECT_EQ(missingSaved.Materials[0], "");
}

TEST_F(UserDataViewsTest, CharmRowsNameTheirGradesAndSkillsOrShowWhatIsStored) {
  CMatchDatabase& db = Open();
  std::vector<CharmRow> rows;
  EXPECT_EQ(ReadCharmRows(db, rows), 0);
  EXPECT_TRUE(rows.empty());
  EXPECT_EQ(CharmStorageHint(true), "现在守护石仓库为空，请添加你的守护石");

  // Rows as stored, some edited by hand into what the store would refuse.
  RunSql(dir_.path() + "user.db", "insert into DefStone values(NULL,'甲',3,2,1,4,0,0,0)");
  RunSql(dir_.path() + "user.db", "insert into DefStone values(NULL,'乙',3,'abc',2,-3,1,'x5',0)");
  RunSql(dir_.path() + "user.db", "insert into DefStone values(NULL,'丙',8,1,77,2,0,0,0)");
  ASSERT_EQ(db.SetUsedDefStone(2), 0);
  EXPECT_EQ(ReadCharmRows(db, rows), 0);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].ShownName, "甲");
  EXPECT_EQ(rows[0].Grade, "王者护石");
  EXPECT_EQ(rows[0].Skill1, "攻击");
  EXPECT_EQ(rows[0].Skill2, "无");
  EXPECT_EQ(rows[1].ShownName, "*乙");
  EXPECT_EQ(rows[1].Charm.SlotText, "abc");  // shown as stored, read as atoi reads it
  EXPECT_EQ(rows[1].Charm.Stone.SlotNum, 0);
  EXPECT_EQ(rows[1].Charm.Points2Text, "x5");
  EXPECT_EQ(rows[2].Grade, "8");    // a grade the catalogue lacks: its stored ID
  EXPECT_EQ(rows[2].Skill1, "77");  // likewise a skill system
  EXPECT_EQ(CharmStorageHint(false), "名字前面带*的守护石将在配装时使用");
  EXPECT_TRUE(recorder_.messages().empty());
}

TEST_F(UserDataViewsTest, SavedBuildsShowTheirCharmAndDecorationsAndDecodeThePlan) {
  CMatchDatabase& db = Open();
  ASSERT_EQ(db.AddFavorMatch("一", "备注", {"1", "1", "0", "0", "7"}, StoneSpec{"3", 2, 1, 4, 0, 0},
                             2, 1, 0, {{1005, 2}, {2012, 1}}),
            0);
  ASSERT_EQ(db.AddFavorMatch("二", "", {"0", "0", "0", "0", "0"}, StoneSpec{}, 0, 0, 1, {}), 0);
  std::vector<SavedBuild> builds;
  EXPECT_EQ(ReadSavedBuilds(db, builds), 0);
  ASSERT_EQ(builds.size(), 2u);
  EXPECT_EQ(builds[0].Pieces[kHead], "雷狼头盔");
  EXPECT_EQ(builds[0].Pieces[kArm], "任意");
  // One skill: the second pair has an empty name and its points.
  EXPECT_EQ(builds[0].CharmText, "王者护石(2,攻击:4,:0)");
  // Both keys are above 1000: body entries (of a build without and with one doubling piece).
  EXPECT_EQ(builds[0].DecoText, "攻击珠(身)*2 防御珠(身)*1 ");
  EXPECT_EQ(builds[0].Value.Plan, (DecoPlanEntries{{1005, 2}, {2012, 1}}));
  EXPECT_EQ(builds[1].CharmText, "无");
  EXPECT_EQ(builds[1].DecoText, "空");

  // The details in the favourites page's wording.
  const BuildDetails details =
      ComposeBuildDetails(db.Catalogue(), builds[0].Value, DetailsWording::FavouritesPage);
  EXPECT_NE(details.Description.find("初始防御：30\r\n"), std::string::npos);
  EXPECT_NE(details.Description.find("腕部：[0]\r\n"), std::string::npos);  // missing: empty
  // Slots: three pieces, the charm's 2 and the weapon's 2; used: 2 x 1 and 1 x 2.
  EXPECT_NE(details.Description.find("闲置孔数：3\r\n"), std::string::npos);
  EXPECT_TRUE(recorder_.messages().empty());
}

// Whatever a DecoProposal text holds, it is decoded without reading past anything and its
// details are computed without overflow (the sanitizer build checks the arithmetic).
TEST_F(UserDataViewsTest, MalformedDecoProposalsAreDecodedSafely) {
  struct Case {
    const char* text;
    const char* decoText;
    size_t entries;
  };
  const Case cases[] = {
      {"", "空", 0},
      {"5", "空", 0},                    // no ';': no item
      {"5;", "攻击珠* ", 1},             // no '*': an empty count
      {"5*2;trailing", "攻击珠*2 ", 1},  // text after the last ';'
      {"5*-3;", "攻击珠*-3 ", 1},
      {"5*99999999999999;", "攻击珠*99999999999999 ", 1},
      {"-1005*1;999*1;2147483647*2147483647;", "", 3},  // keys past the decoration table
      {"2005*2147483647;3012*2147483647;", "攻击珠(身)*2147483647 防御珠(身)*2147483647 ", 2},
  };
  CMatchDatabase& db = Open();
  for (const Case& c : cases) {
    RunSql(dir_.path() + "user.db", "delete from FavorMatch");
    RunSql(dir_.path() + "user.db",
           std::string("insert into FavorMatch(Name, HeadEquipID, BodyEquipID, ArmEquipID, "
                       "WstEquipID, LegEquipID, DefStoneLevel, DecoProposal) "
                       "values('x', 1, 1, 0, 0, 0, 0, '") +
               c.text + "')");
    std::vector<SavedBuild> builds;
    ASSERT_EQ(ReadSavedBuilds(db, builds), 0);
    ASSERT_EQ(builds.size(), 1u);
    EXPECT_EQ(builds[0].DecoText, c.decoText) << c.text;
    EXPECT_EQ(builds[0].Value.Plan.size(), c.entries) << c.text;
    const BuildDetails details =
        ComposeBuildDetails(db.Catalogue(), builds[0].Value, DetailsWording::FavouritesPage);
    EXPECT_FALSE(details.Description.empty()) << c.text;
  }
}

// Two skills of one system conflict, and so does one skill picked twice; a name the catalogue
// repeats (an edit by hand) does not conflict with itself.
// A piece's series: before a "·", else the longest beginning another part's piece shares.
TEST(PieceSeriesTest, TheNameSharedAcrossPartsOrBeforeTheDot) {
  TempDir dir;
  {
    CatalogueBuilder b(dir.path());
    int id = 0;
    for (const auto& [part, name] :
         std::vector<std::pair<int, const char8_t*>>{{kHead, u8"天罗面具"},
                                                     {kArm, u8"天罗手套"},
                                                     {kWaist, u8"天罗腰环改"},
                                                     {kHead, u8"天狗面具"},
                                                     {kBody, u8"竞速·外套"},
                                                     {kLeg, u8"竞速·长靴改"},
                                                     {kBody, u8"孤品铠甲改"},
                                                     {kLeg, u8"天罗"}}) {
      CatalogueBuilder::Armour a;
      a.part = part;
      a.id = ++id;
      a.name = U8(name);
      b.AddArmour(a);
    }
  }
  MessageRecorder recorder;
  CMatchDatabase db(dir.path());
  const GameCatalogue& catalogue = db.Catalogue();
  struct Case {
    int part, id;
    const char* series;
  };
  for (const Case& c : {Case{kHead, 1, "天罗"}, Case{kWaist, 3, "天罗"}, Case{kHead, 4, "天狗面具"},
                        Case{kBody, 5, "竞速"}, Case{kLeg, 6, "竞速"}, Case{kBody, 7, "孤品铠甲"},
                        Case{kLeg, 8, "天罗"}, Case{kLeg, 99, ""}}) {
    EXPECT_EQ(SeriesOf(catalogue, c.part, c.id), c.series) << c.part << " " << c.id;
  }
  EXPECT_EQ(PiecesOfSeries(catalogue, "天罗"),
            (std::vector<ListedPiece>{{kHead, 1}, {kArm, 2}, {kWaist, 3}, {kLeg, 8}}));
  EXPECT_TRUE(PiecesOfSeries(catalogue, "").empty());
  EXPECT_TRUE(recorder.messages().empty());
}

TEST(SkillCheckTest, ConflictsAreBetweenPickersNotBetweenRowsOfOneName) {
  TempDir dir;
  {
    CatalogueBuilder b(dir.path());
    b.AddSkill("攻击强化", 1, 10, "gjqh").AddSkill("攻击高级强化", 1, 15, "gjgjqh");
    b.AddSkill("会心强化", 2, 10, "hxqh").AddSkill("会心强化", 2, 10, "hxqh");  // repeated
  }
  MessageRecorder recorder;
  CMatchDatabase db(dir.path());
  const struct {
    std::vector<std::string> names;
    std::string refusal;
  } cases[] = {
      {{"攻击强化", "会心强化"}, ""},
      {{"会心强化", "攻击强化"}, ""},
      {{"攻击强化", "攻击高级强化"}, "技能 攻击强化 与技能 攻击高级强化 冲突，请重新选择"},
      {{"攻击强化", "攻击强化"}, "技能 攻击强化 与技能 攻击强化 冲突，请重新选择"},
      {{"会心强化", "会心强化"}, "技能 会心强化 与技能 会心强化 冲突，请重新选择"},
      {{"会心强化"}, "你设置的条件也太简单了吧？"},
  };
  for (const auto& c : cases) {
    const Status checked = CheckRequestedSkills(db.Catalogue(), c.names);
    EXPECT_EQ(checked.IsOk(), c.refusal.empty()) << c.names[0];
    EXPECT_EQ(checked.Message(), c.refusal) << c.names[0];
  }
}

}  // namespace
}  // namespace vexa
