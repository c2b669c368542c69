// Share codes: a saved build comes back as the same row elsewhere; every changed, dropped or
// added character, and text made elsewhere, is refused.
#include "transfer/share_code.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "store/encoding.h"
#include "store/match_database.h"
#include "store/user_rows.h"
#include "test_support.h"

namespace vexa {
namespace {

using test::MessageRecorder;
using test::SelectRows;
using test::TempDir;

void MakeCatalogue(const std::string& dir) {
  test::CatalogueBuilder b(dir);
  b.AddSystem(1, "攻击", "gj").AddSystem(2, "会心", "hx").AddSkill("攻击强化", 1, 10, "gjqh");
  b.AddGrade(3, "王者护石");
  for (int part = 0; part < kPartCount; ++part) {
    b.AddPiece(part, 12, 1, {{1, 2}}).AddPiece(part, 230, 3, {{2, 1}});
  }
  b.AddDeco(5, "攻击珠", 1, 1, 1, 0, 0).AddDeco(17, "会心珠", 2, 2, 1, 0, 0);
}

// The saved rows without their IDs.
std::vector<std::string> RowsWithoutId(const std::string& dir) {
  return SelectRows(dir + "user.db",
                    "select Name, Remark, HeadEquipID, BodyEquipID, ArmEquipID, WstEquipID, "
                    "LegEquipID, DefStoneLevel, DefStoneSlotNum, StoneSkillRank1ID, "
                    "StoneSkillRank1Point, StoneSkillRank2ID, StoneSkillRank2Point, WeaponSlotNum, "
                    "UseSex, UseOccupation, DecoProposal from FavorMatch order by ID");
}

class ShareCodeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeCatalogue(dir_.path());
    db_ = std::make_unique<CMatchDatabase>(dir_.path());
  }

  // The code of the saved build `index` (from 0).
  std::string CodeOf(size_t index) {
    std::vector<SavedBuildRow> rows;
    EXPECT_EQ(db_->ReadFavorMatches(rows), 0);
    const Result<CodedBuild> build = BuildOfSavedRow(rows.at(index));
    EXPECT_TRUE(build.IsOk()) << build.Message();
    return build.IsOk() ? EncodeShareCode(*build).Value() : std::string();
  }

  TempDir dir_;
  MessageRecorder recorder_;
  std::unique_ptr<CMatchDatabase> db_;
};

TEST_F(ShareCodeTest, ASavedBuildComesBackAsTheSameRowElsewhere) {
  StoneSpec charm{"3", 2, 1, 7, 2, -3};
  ASSERT_EQ(db_->AddFavorMatch("雷狼攻击", "", {"12", "230", "12", "0", "230"}, charm, 2, 0, 1,
                               {{5, 2}, {17, 1}, DecoPlanEntry::InBody(5, 1, 1), {17, 3}}),
            0);
  // A remark that reads as SQL is a remark: it comes back as it is and runs nowhere.
  ASSERT_EQ(db_->AddFavorMatch("长说明", "带,逗号;分号*星号'); delete from FavorMatch; --",
                               {"0", "0", "0", "0", "0"}, StoneSpec{}, 0, 1, 0, {}),
            0);
  ASSERT_EQ(
      db_->AddFavorMatch("", "", {"12", "12", "12", "12", "12"}, StoneSpec{}, 3, 1, 0, {{5, 1}}),
      0);
  TempDir other;
  MakeCatalogue(other.path());
  CMatchDatabase elsewhere(other.path());
  for (size_t i = 0; i < 3; ++i) {
    const std::string code = CodeOf(i);
    ASSERT_EQ(code.rfind("BT1", 0), 0u) << code;
    const Result<CodedBuild> decoded = DecodeShareCode(elsewhere.Catalogue(), "  " + code + "\r\n");
    ASSERT_TRUE(decoded.IsOk()) << ToUtf8(decoded.Message());
    // Broken across lines by a chat, with a blank after the mark: the same build.
    const std::string broken =
        code.substr(0, 3) + " " + code.substr(3, 17) + "\r\n\t" + code.substr(20);
    const Result<CodedBuild> rejoined = DecodeShareCode(elsewhere.Catalogue(), broken);
    ASSERT_TRUE(rejoined.IsOk()) << broken << ": " << ToUtf8(rejoined.Message());
    EXPECT_EQ(*rejoined, *decoded);
    ASSERT_EQ(AddCodedBuild(elsewhere, *decoded), 0);
  }
  std::vector<std::string> expected = RowsWithoutId(dir_.path());
  expected[2] = "分享码导入的配装" + expected[2];  // an unnamed build gets a name
  EXPECT_EQ(RowsWithoutId(other.path()), expected);

  // Short enough for a chat line: the first build (short name, no remark, a charm, four
  // decoration entries).
  EXPECT_LT(CodeOf(0).size(), 60u) << CodeOf(0);
  EXPECT_TRUE(recorder_.messages().empty());
}

TEST_F(ShareCodeTest, EveryChangedDroppedOrAddedCharacterIsRefused) {
  ASSERT_EQ(db_->AddFavorMatch("雷狼", "", {"12", "230", "12", "0", "230"}, {"3", 1, 1, 5, 0, 0}, 1,
                               1, 0, {{5, 2}, DecoPlanEntry::InBody(17, 0, 1)}),
            0);
  const std::string code = CodeOf(0);
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  int tried = 0;
  auto refused = [&](const std::string& changed) {
    ++tried;
    const Result<CodedBuild> decoded = DecodeShareCode(db_->Catalogue(), changed);
    return !decoded.IsOk() && !decoded.Message().empty();
  };
  for (size_t at = 0; at <= code.size(); ++at) {
    if (at < code.size()) {
      EXPECT_TRUE(refused(code.substr(0, at) + code.substr(at + 1))) << "dropped " << at;
      for (char c : alphabet) {
        if (c == code[at]) continue;
        std::string changed = code;
        changed[at] = c;
        EXPECT_TRUE(refused(changed)) << "changed " << at << " to " << c;
      }
    }
    for (char c : alphabet) {
      EXPECT_TRUE(refused(code.substr(0, at) + c + code.substr(at)))
          << "added " << c << " at " << at;
    }
  }
  const int n = static_cast<int>(code.size());
  EXPECT_EQ(tried, n * 63 + n + (n + 1) * 64);
}

TEST_F(ShareCodeTest, TextMadeElsewhereIsRefusedWithAReason) {
  ASSERT_EQ(db_->AddFavorMatch("雷狼", "", {"12", "0", "0", "0", "0"}, StoneSpec{}, 0, 1, 0, {}),
            0);
  const std::string code = CodeOf(0);
  std::mt19937 random(3);
  std::string noise = "BT1";
  for (int i = 0; i < 40; ++i) noise += "ABCdef012-_"[random() % 11];
  const struct {
    std::string text;
    std::string reason;  // GBK, the start of why
  } cases[] = {
      {"", "这不是配装器的分享码"},
      {"hello", "这不是配装器的分享码"},
      {"https://example.com/BT1abc", "这不是配装器的分享码"},
      {"BT2" + code.substr(3), "这个分享码来自更新版本的配装器"},
      {"BT1", "分享码不完整或被改动过"},
      {noise, "分享码不完整或被改动过"},
      {code + "=", "分享码不完整或被改动过"},
      {code.substr(0, 3) + "." + code.substr(3), "分享码不完整或被改动过"},
  };
  for (const auto& c : cases) {
    const Result<CodedBuild> decoded = DecodeShareCode(db_->Catalogue(), c.text);
    EXPECT_EQ(decoded.GetStatus().Code(), StatusCode::kInvalid) << c.text;
    const std::string& why = decoded.Message();
    EXPECT_EQ(why.substr(0, c.reason.size()), c.reason) << c.text << ": " << ToUtf8(why);
  }

  // A code whose pieces another catalogue lacks names them and saves nothing.
  TempDir other;
  test::CatalogueBuilder(other.path()).AddPiece(kBody, 12, 0, {}).AddGrade(3, "王者护石");
  CMatchDatabase elsewhere(other.path());
  const Result<CodedBuild> unknown = DecodeShareCode(elsewhere.Catalogue(), code);
  EXPECT_FALSE(unknown.IsOk());
  EXPECT_EQ(unknown.Message(),
            "分享码里的装备在当前的数据中不存在（部位0，编号12），可能需要更新数据");
  EXPECT_TRUE(RowsWithoutId(other.path()).empty());
}

// A chat or a forum passes a code on with words around it; the first word that starts with BT
// is the code, blanks inside it included.
TEST_F(ShareCodeTest, TheCodeIsFoundAmongTheWordsAroundIt) {
  ASSERT_EQ(db_->AddFavorMatch("雷狼", "", {"12", "0", "0", "0", "0"}, StoneSpec{}, 0, 1, 0, {}),
            0);
  const std::string code = CodeOf(0);
  const std::string utf8Colon = U8(u8"分享码：");
  const struct {
    std::string text;
    std::string found;
  } cases[] = {
      {code, code},
      {utf8Colon + code + U8(u8"，快来试试"), code},
      {ToLocal(utf8Colon) + code + ToLocal(U8(u8"。")), code},  // GBK text around it
      {"code: " + code.substr(0, 9) + "\r\n" + code.substr(9) + "!",
       code.substr(0, 9) + "\r\n" + code.substr(9)},
      {"OBT1 " + code, code},  // a word that only holds BT is passed by
      {"no code here", "no code here"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindShareCode(c.text), c.found) << c.text;
    if (c.found.rfind("BT", 0) == 0) {
      EXPECT_TRUE(DecodeShareCode(db_->Catalogue(), FindShareCode(c.text)).IsOk()) << c.text;
    }
  }
}

TEST_F(ShareCodeTest, RowsEditedByHandThatNoCodeHoldsSaySo) {
  ASSERT_EQ(db_->AddFavorMatch("甲", "", {"12", "0", "0", "0", "0"}, StoneSpec{}, 0, 1, 0, {}), 0);
  test::RunSql(dir_.path() + "user.db",
               "insert into FavorMatch values(NULL,'b','',12,0,0,0,0,0,0,0,0,0,0,0,1,0,'5*1;junk');"
               "insert into FavorMatch values(NULL,'c','','x',0,0,0,0,0,0,0,0,0,0,0,1,0,'');"
               "insert into FavorMatch values(NULL,'d','',12,0,0,0,0,0,2,0,0,0,0,0,1,0,'');");
  std::vector<SavedBuildRow> rows;
  ASSERT_EQ(db_->ReadFavorMatches(rows), 0);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_TRUE(BuildOfSavedRow(rows[0]).IsOk());
  for (size_t i = 1; i < rows.size(); ++i) {
    const Result<CodedBuild> build = BuildOfSavedRow(rows[i]);
    EXPECT_FALSE(build.IsOk()) << i;
    EXPECT_FALSE(build.Message().empty()) << i;
  }
  // Out of what a code holds: an armour ID past 511, a weapon with four slots.
  CodedBuild build;
  build.Value.PieceIds[kHead] = 600;
  EXPECT_EQ(EncodeShareCode(build).Message(), "装备编号超出范围");
  build.Value.PieceIds[kHead] = 1;
  build.Value.WeaponSlots = 4;
  EXPECT_EQ(EncodeShareCode(build).Message(), "配装的数值超出分享码能表示的范围");
}

}  // namespace
}  // namespace vexa
