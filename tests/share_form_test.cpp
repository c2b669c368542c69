// The share request: percent-encoding, the body byte for byte, the hardware address, the
// settings and the meaning of an answer.
#include "transfer/share_form.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "share/hardware_address.h"
#include "share/share_client.h"
#include "share/share_settings.h"
#include "store/encoding.h"
#include "store/match_database.h"
#include "test_support.h"
#include "transfer/shared_texts.h"
#include "transfer/url_encode.h"
#include "views/build_details.h"

namespace vexa {
namespace {

using test::CatalogueBuilder;
using test::MessageRecorder;
using test::TempDir;

TEST(ShareFormTest, UrlEncodeKeepsLettersAndDigitsOnly) {
  struct Case {
    std::string gbk;
    std::string encoded;
  };
  const Case cases[] = {
      {"a b", "a+b"},
      {"x-y", "x%2Dy"},
      {"中", "%E4%B8%AD"},  // the three UTF-8 bytes of the GBK character
      {"Az09", "Az09"},
      {"._~*()", "%2E%5F%7E%2A%28%29"},
      {"&=;%+", "%26%3D%3B%25%2B"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(UrlEncode(c.gbk), c.encoded) << c.encoded;
}

class ShareBodyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CatalogueBuilder b(dir_.path());
    test::AddDoublerBuild(b);
  }
  ShareRequest Request() const {
    ShareRequest request;
    request.Remark = "a b";
    request.Author = "x-y";
    request.Value.PieceIds = {1, 5, 3, 0, 9};  // no waist; leg 9 is not in the catalogue
    request.Value.Charm = StoneSpec{"3", 1, 1, 2, 0, 0};
    request.Value.WeaponSlots = 1;
    request.Value.Plan = {{2005, 1}};  // one decoration in the body, doubled by the arm
    request.HardwareAddress = "AA-BB-CC-DD-EE-FF";
    return request;
  }

  TempDir dir_;
  MessageRecorder recorder_;
};

TEST_F(ShareBodyTest, TheWholeBodyByteForByte) {
  CMatchDatabase db(dir_.path());
  // Skills: head 耐火 -7; body 攻击 4, 会心 2; the arm repeats the body; the charm 攻击 2; the
  // body decoration twice 攻击 +1, 会心 -1: 攻击 12, 耐火 -7, 会心 2. Slots: weapon 1, body 1,
  // arm 1, charm 1; one used.
  const std::string expected =
      "remark=a+b&author_name=x%2Dy&weapon_slot_num=1&head_id=1&head_name=%E5%A4%B4%E7%9B%94&bo"
      "dy_id=5&body_name=%E9%93%81%E7%94%B2&arm_id=3&arm_name=%E6%8A%A4%E8%85%95&wst_id=0&wst_n"
      "ame=%E4%BB%BB%E6%84%8F&leg_id=0&leg_name=%E4%BB%BB%E6%84%8F&stone_str=%E7%8E%8B%E8%80%85"
      "%E6%8A%A4%E7%9F%B3(1,%E6%94%BB%E5%87%BB:2,%E6%97%A0:0)&deco_str=%E6%94%BB%E5%87%BB%E7%8F"
      "%A0%EF%BC%88%E8%BA%AB%EF%BC%89%2A1%3B%28%E4%BD%99%3A3%29&skill_point_str=%E6%94%BB%E5%87"
      "%BB%3A12%3B%E8%80%90%E7%81%AB%3A%2D7%3B%E4%BC%9A%E5%BF%83%3A2%3B&skill_str=%E8%80%90%E7%"
      "81%AB%E5%BC%B1%E5%8C%96%3B%E6%94%BB%E5%87%BB%E5%BC%BA%E5%8C%96%3B&cailiao_str=%E9%93%81%"
      "E7%9F%BF%E7%9F%B3%2A3%3B%E6%9C%AA%E7%9F%A5%2A3%3B&other_attribute=%E5%88%9D%E5%A7%8B%E9%"
      "98%B2%E5%BE%A1%EF%BC%9A18+++%E7%81%AB%EF%BC%9A1+++%E6%B0%B4%EF%BC%9A0+++%E5%86%B0%EF%BC%"
      "9A0+++%E9%9B%B7%EF%BC%9A0+++%E9%BE%99%EF%BC%9A%2D1+&mac=AA-BB-CC-DD-EE-FF\r\n";
  EXPECT_EQ(BuildShareForm(db.Catalogue(), Request()), expected);
  EXPECT_TRUE(recorder_.messages().empty());
}

// One field of a body, as sent.
std::string Field(const std::string& body, const std::string& name) {
  const size_t start = body.find("&" + name + "=");
  if (start == std::string::npos) return "<missing>";
  const size_t from = start + name.size() + 2;
  return body.substr(from, body.find_first_of("&\r", from) - from);
}

TEST_F(ShareBodyTest, NoCharmNoPlanAndTheOrderOfSkillTotals) {
  CMatchDatabase db(dir_.path());
  ShareRequest request = Request();
  // A grade the catalogue lacks: the charm is sent as 无, but its slots and its points count,
  // as the build details count them.
  request.Value.Charm = StoneSpec{"8", 2, 1, -15, 0, 0};
  request.Value.Plan.clear();
  const std::string body = BuildShareForm(db.Catalogue(), request);
  EXPECT_EQ(Field(body, "stone_str"), "%E6%97%A0");
  // 空, then (余:5): weapon 1, body 1, arm 1, the charm's 2.
  EXPECT_EQ(Field(body, "deco_str"), "%E7%A9%BA%28%E4%BD%99%3A5%29");
  // 耐火 -7, 攻击 8 - 15 = -7, 会心 4: largest magnitude first; of the equal ones the first
  // to appear (the body's 耐火) stays ahead.
  EXPECT_EQ(Field(body, "skill_point_str"), UrlEncode("耐火:-7;攻击:-7;会心:4;"));
  // Grade "0" is no charm: its points add nothing, its slots (normally none) still count.
  request.Value.Charm = StoneSpec{"0", 2, 1, -15, 0, 0};
  const std::string none = BuildShareForm(db.Catalogue(), request);
  EXPECT_EQ(Field(none, "stone_str"), "%E6%97%A0");
  EXPECT_EQ(Field(none, "deco_str"), "%E7%A9%BA%28%E4%BD%99%3A5%29");
  EXPECT_EQ(Field(none, "skill_point_str"), UrlEncode("攻击:8;耐火:-7;会心:4;"));

  // A key of 1000 or less counts once and carries no body mark; one the table lacks, nothing.
  request.Value.Charm = StoneSpec{};
  request.Value.Plan = {{5, 2}, {777, 1}};
  const std::string outside = BuildShareForm(db.Catalogue(), request);
  EXPECT_EQ(Field(outside, "deco_str"), UrlEncode("攻击珠*2;") + UrlEncode("(余:1)"));
  EXPECT_EQ(Field(outside, "skill_point_str"), UrlEncode("攻击:10;耐火:-7;会心:2;"));
  // A stored ID text cannot add fields: it is read as the catalogue reads IDs, and pieces go out
  // as their catalogue ID.
  request.Value.PieceIds = PieceIdsOf({"1&mac=x", "5", "3", "0", "0"});
  EXPECT_EQ(Field(BuildShareForm(db.Catalogue(), request), "head_id"), "1");
}

// The value of a form field as the service reads it: percent-decoded UTF-8, back in GBK.
std::string Decoded(const std::string& field) {
  std::string utf8;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '%' && i + 2 < field.size()) {
      utf8 += static_cast<char>(std::stoi(field.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      utf8 += field[i] == '+' ? ' ' : field[i];
    }
  }
  return ToLocal(utf8);
}

// What a shared build's page hands to the web planner reads back as the build that was shared
// (but sex and occupation, which the form does not carry).
TEST_F(ShareBodyTest, TheFormsTextsReadBackAsTheBuild) {
  CMatchDatabase db(dir_.path());
  auto readBack = [&db](const ShareRequest& request) {
    const std::string body = BuildShareForm(db.Catalogue(), request);
    SharedTexts texts;
    texts.PieceIds = request.Value.PieceIds;
    texts.WeaponSlots = request.Value.WeaponSlots;
    texts.Charm = Decoded(Field(body, "stone_str"));
    texts.Decorations = Decoded(Field(body, "deco_str"));
    texts.Name = request.Remark;
    return BuildOfSharedTexts(db.Catalogue(), texts);
  };
  ShareRequest request = Request();
  request.Value.PieceIds[4] = 0;             // a piece the catalogue has, or none
  request.Value.Plan = {{2005, 1}, {5, 2}};  // in the body (doubled by the arm) and outside it
  Result<CodedBuild> read = readBack(request);
  ASSERT_TRUE(read.IsOk()) << read.Message();
  EXPECT_EQ(read->Value, request.Value);
  EXPECT_EQ(read->Name, "a b");

  request.Value.Charm = StoneSpec{};
  request.Value.Plan.clear();
  read = readBack(request);
  ASSERT_TRUE(read.IsOk()) << read.Message();
  EXPECT_EQ(read->Value, request.Value);

  // Texts no form of this catalogue writes are refused, saying what.
  const struct {
    const char* charm;
    const char* decorations;
  } refused[] = {
      {"无", "未知珠*1;(余:1)"},
      {"无", "攻击珠*x;"},
      {"无", "攻击珠"},
      {"王者护石(1,攻击:2)", "空"},
      {"未知护石(1,攻击:2,无:0)", "空"},
      {"王者护石(9,攻击:2,无:0)", "空"},
      {"王者护石(1,未知:2,无:0)", "空"},
  };
  for (const auto& c : refused) {
    SharedTexts texts;
    texts.Charm = c.charm;
    texts.Decorations = c.decorations;
    const Result<CodedBuild> bad = BuildOfSharedTexts(db.Catalogue(), texts);
    EXPECT_FALSE(bad.IsOk()) << c.charm << " " << c.decorations;
    if (!bad.IsOk()) {
      EXPECT_EQ(bad.Message().rfind("无法读取", 0), 0u) << bad.Message();
    }
  }
}

TEST_F(ShareBodyTest, TheRequestCountsWhatTheDetailsShow) {
  CMatchDatabase db(dir_.path());
  const DecoPlanEntries bodyPlan{{2005, 3}}, outsidePlan{{5, 1}, {5, 1}};
  struct Case {
    const char* label;
    StoneSpec stone;
    const DecoPlanEntries* plan;
  };
  const Case cases[] = {
      {"a known grade", StoneSpec{"3", 1, 1, 2, 2, -3}, &bodyPlan},
      {"a grade the catalogue lacks", StoneSpec{"8", 2, 2, 5, 3, 1}, &outsidePlan},
      {"no charm, no plan", StoneSpec{}, nullptr},
      {"grade 0 with charm values left behind", StoneSpec{"0", 0, 1, 9, 2, -9}, &outsidePlan},
  };
  for (const Case& c : cases) {
    ShareRequest request = Request();
    request.Value.Charm = c.stone;
    request.Value.Plan = c.plan ? *c.plan : DecoPlanEntries{};
    const std::string body = BuildShareForm(db.Catalogue(), request);
    const BuildDetails details = ComposeBuildDetails(db.Catalogue(), request.Value);
    std::set<std::string> shown;
    for (const SkillTotalRow& row : details.SkillRows) {
      shown.insert(row.Name1 + ":" + row.Value1 + ";");
      if (!row.Name2.empty()) shown.insert(row.Name2 + ":" + row.Value2 + ";");
    }
    std::set<std::string> sent;
    const std::string points = Decoded(Field(body, "skill_point_str"));
    for (size_t at = 0, end; (end = points.find(';', at)) != std::string::npos; at = end + 1) {
      sent.insert(points.substr(at, end - at + 1));
    }
    EXPECT_EQ(sent, shown) << c.label;
    const std::string free = details.Description.substr(details.Description.find("：") + 2);
    EXPECT_NE(Decoded(Field(body, "deco_str")).find("(余:" + free.substr(0, free.find('\r')) + ")"),
              std::string::npos)
        << c.label;
  }
}

TEST(HardwareAddressTest, ReadsTheArpTableAndOtherwiseSaysZeros) {
  TempDir dir;
  const std::string table = dir.path() + "arp";
  std::ofstream(table)
      << "IP address       HW type     Flags       HW address            Mask     Device\n"
         "192.168.1.1      0x1         0x2         aa:bb:0c:dd:ee:ff     *        eth0\n"
         "192.168.1.2      0x1         0x0         00:00:00:00:00:00     *        eth0\n"
         "192.168.1.3      0x1         0x2         nonsense              *        eth0\n";
  EXPECT_EQ(HardwareAddressOf("192.168.1.1", table), "AA-BB-0C-DD-EE-FF");
  EXPECT_EQ(HardwareAddressOf("192.168.1.2", table), "00-00-00-00-00-00");  // incomplete
  EXPECT_EQ(HardwareAddressOf("192.168.1.3", table), "00-00-00-00-00-00");
  EXPECT_EQ(HardwareAddressOf("192.168.1.9", table), "00-00-00-00-00-00");
  EXPECT_EQ(HardwareAddressOf("192.168.1.1", dir.path() + "missing"), "00-00-00-00-00-00");
}

TEST(ShareSettingsTest, DefaultsAndRefusedValues) {
  TempDir dir;
  const std::string config = dir.path() + "config.ini";
  ShareSettings defaults = ShareSettings::Load(config);
  EXPECT_EQ(defaults.ShareAddress(), "http://127.0.0.1:80/talq/vexashare.php");
  EXPECT_EQ(defaults.OverviewAddress(), "http://127.0.0.1:80/talq/index.php?r=peizhuang/mini");
  EXPECT_EQ(defaults.ProbeAddress, "192.168.1.1");
  std::ofstream(config) << "[Config]\nShareServiceHost=share.example.org\nShareServicePort=8080\n";
  EXPECT_EQ(ShareSettings::Load(config).ShareAddress(),
            "http://share.example.org:8080/talq/vexashare.php");
  std::ofstream(config) << "[Config]\nShareServiceHost=evil/x?y\nShareServicePort=70000\n";
  EXPECT_EQ(ShareSettings::Load(config).ShareAddress(), defaults.ShareAddress());

  EXPECT_EQ(ReadAuthorName(config), "\t");
  ASSERT_TRUE(WriteAuthorName(config, "作者"));
  EXPECT_EQ(ReadAuthorName(config), "作者");
}

TEST(ShareAnswerTest, AnswersAreComparedByteForByte) {
  EXPECT_EQ(ClassifyAnswer("-2"), ShareOutcome::TooFrequent);
  EXPECT_EQ(ClassifyAnswer("-1"), ShareOutcome::Failed);
  EXPECT_EQ(ClassifyAnswer(""), ShareOutcome::Failed);
  EXPECT_EQ(ClassifyAnswer("-1\r"), ShareOutcome::Published);  // a line ended with "\r\n"
  EXPECT_EQ(ClassifyAnswer("http://x/1"), ShareOutcome::Published);
}

}  // namespace
}  // namespace vexa
