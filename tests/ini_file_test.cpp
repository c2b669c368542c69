// config.ini access: values kept byte for byte, everything else in the file left alone.
#include "store/ini_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "test_support.h"

namespace vexa {
namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteAll(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

TEST(IniFileTest, ReadsValuesAsStored) {
  test::TempDir dir;
  const std::string path = dir.path() + "config.ini";
  EXPECT_EQ(ReadIniString(path, "Config", "First", "notExist", 8), "notExist");  // no file

  // "作者" in GBK, a CRLF file, an empty value, a comment and another section.
  WriteAll(path,
           "; settings\r\n[Other]\r\nFirst=1\r\n[config]\r\n  AuthorName = \xd7\xf7\xd5\xdf \r\n"
           "First=\r\nLong=abcdefghijkl\r\n");
  struct Case {
    const char* section;
    const char* key;
    size_t maxChars;
    std::string expected;
  };
  const Case cases[] = {
      {"Config", "AuthorName", 4096, "\xd7\xf7\xd5\xdf"},  // bytes unchanged, spaces trimmed
      {"CONFIG", "authorname", 4096, "\xd7\xf7\xd5\xdf"},  // names ignore ASCII case
      {"Config", "First", 8, ""},                          // an empty value is a value
      {"Other", "First", 8, "1"},
      {"Config", "Long", 8, "abcdefgh"},  // cut to the size asked for
      {"Config", "Missing", 8, "notExist"},
      {"Missing", "First", 8, "notExist"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadIniString(path, c.section, c.key, "notExist", c.maxChars), c.expected)
        << c.section << "/" << c.key;
  }
}

TEST(IniFileTest, WritesOneKeyAndKeepsTheRest) {
  test::TempDir dir;
  const std::string path = dir.path() + "config.ini";
  ASSERT_TRUE(WriteIniString(path, "Config", "First", "0"));  // creates the file
  EXPECT_EQ(ReadAll(path), "[Config]\nFirst=0\n");

  WriteAll(path, "; keep me\r\n[Config]\r\nAuthorName=\xd7\xf7\r\n\r\n[Other]\r\nX=1\r\n");
  ASSERT_TRUE(WriteIniString(path, "config", "First", "0"));  // added to the existing section
  ASSERT_TRUE(WriteIniString(path, "Config", "AuthorName", "\xd5\xdf"));  // replaced
  ASSERT_TRUE(WriteIniString(path, "New", "Key", "v"));  // a new section at the end
  EXPECT_EQ(ReadAll(path),
            "; keep me\r\n[Config]\r\nAuthorName=\xd5\xdf\r\nFirst=0\r\n\r\n[Other]\r\nX=1\r\n"
            "[New]\r\nKey=v\r\n");
  EXPECT_FALSE(std::filesystem::exists(path + ".partial"));
}

TEST(IniFileTest, FailedWriteLeavesTheFileAndSaysSo) {
  test::TempDir dir;
  EXPECT_FALSE(WriteIniString(dir.path() + "no-such-dir/config.ini", "Config", "First", "0"));
  // A directory where the file should be cannot be read as settings.
  std::filesystem::create_directory(dir.path() + "config.ini");
  EXPECT_FALSE(WriteIniString(dir.path() + "config.ini", "Config", "First", "0"));
  EXPECT_EQ(ReadIniString(dir.path() + "config.ini", "Config", "First", "notExist", 8), "notExist");
}

}  // namespace
}  // namespace vexa
