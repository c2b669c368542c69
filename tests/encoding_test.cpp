#include "store/encoding.h"

#include <gtest/gtest.h>

namespace vexa {
namespace {

TEST(EncodingTest, GbkAndUtf8RoundTrip) {
  // "配装" in GBK is C5 E4 D7 B0; in UTF-8 E9 85 8D E8 A3 85.
  std::string text = "\xC5\xE4\xD7\xB0";
  LocalToUtf8(text);
  EXPECT_EQ(text, "\xE9\x85\x8D\xE8\xA3\x85");
  Utf8ToLocal(text);
  EXPECT_EQ(text, "\xC5\xE4\xD7\xB0");
}

TEST(EncodingTest, SourceLiteralsAreGbkAndU8LiteralsUtf8) {
  EXPECT_EQ(std::string("配装"), "\xC5\xE4\xD7\xB0");
  EXPECT_EQ(U8(u8"配装"), "\xE9\x85\x8D\xE8\xA3\x85");
  EXPECT_EQ(ToLocal(U8(u8"技能 %s 与技能 %s 冲突，请重新选择")),
            "技能 %s 与技能 %s 冲突，请重新选择");
}

TEST(EncodingTest, EmptyAndAsciiTextsAreUnchanged) {
  std::string empty;
  LocalToUtf8(empty);
  EXPECT_EQ(empty, "");
  Utf8ToLocal(empty);
  EXPECT_EQ(empty, "");
  std::string ascii = "select * from Skill";
  LocalToUtf8(ascii);
  EXPECT_EQ(ascii, "select * from Skill");
}

TEST(EncodingTest, DamagedInputIsKeptVisibleNotDropped) {
  // A lone GBK lead byte at the end, and a character GBK cannot hold.
  std::string truncated = "ab\xC5";
  LocalToUtf8(truncated);
  EXPECT_EQ(truncated, "ab\xEF\xBF\xBD");
  std::string emoji = U8(u8"x\U0001F600y");
  Utf8ToLocal(emoji);
  EXPECT_EQ(emoji.front(), 'x');
  EXPECT_EQ(emoji.back(), 'y');
  EXPECT_NE(emoji.find('?'), std::string::npos);
}

TEST(EncodingTest, ABatchConverterGivesWhatEachSingleConversionGives) {
  // Damaged texts between sound ones: nothing of one text may reach the next.
  const std::string texts[] = {
      U8(u8"雷狼头盔"),     "\xFF\xFE", U8(u8"x\U0001F600y"), "", "ab\xE9\x85",
      U8(u8"炎鸟100%头盔"), "plain",    U8(u8"\U0001F600")};
  Utf8ToLocalConverter converter;
  for (const std::string& text : texts) {
    std::string batch = text;
    converter.Convert(batch);
    EXPECT_EQ(batch, ToLocal(text)) << text;
  }
}

TEST(EncodingTest, StrictFormsRefuseWhatTheyCannotRepresent) {
  std::string out;
  EXPECT_TRUE(TryUtf8ToLocal(U8(u8"雷狼头盔"), out));
  EXPECT_EQ(out, "雷狼头盔");
  EXPECT_FALSE(TryUtf8ToLocal(U8(u8"\U0001F600"), out));
  EXPECT_FALSE(TryUtf8ToLocal("\xFF\xFE", out));
  EXPECT_FALSE(TryLocalToUtf8("ab\xC5", out));
}

}  // namespace
}  // namespace vexa
