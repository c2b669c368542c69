// config.ini access: values kept byte for byte, everything else in the file left alone.
#include "store/ini_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"

namespace vexa {
namespace {

TEST(IniFileTest, ReadsValuesAsStored) {
  test::TempDir dir;
  const std::string path = dir.path() + "config.ini";
  EXPECT_EQ(ReadIniString(path, "Config", "First", "notExist", 8), "notExist");  // no file

  // "作者" in GBK, a CRLF file, an empty value, a comment and another section.
  test::WriteFileBytes(
      path,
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
  EXPECT_EQ(test::ReadFileBytes(path), "[Config]\nFirst=0\n");

  test::WriteFileBytes(path,
                       "; keep me\r\n[Config]\r\nAuthorName=\xd7\xf7\r\n\r\n[Other]\r\nX=1\r\n");
  ASSERT_TRUE(WriteIniString(path, "config", "First", "0"));  // added to the existing section
  ASSERT_TRUE(WriteIniString(path, "Config", "AuthorName", "\xd5\xdf"));  // replaced
  ASSERT_TRUE(WriteIniString(path, "New", "Key", "v"));  // a new section at the end
  EXPECT_EQ(test::ReadFileBytes(path),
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

// Replacing the file keeps what the player set up around it: the mode, a symbolic link to a
// file kept elsewhere; and leaves no temporary behind.
TEST(IniFileTest, WritesKeepModeAndLinksAndLeaveNoTemporary) {
  namespace fs = std::filesystem;
  test::TempDir dir;
  const std::string shared = dir.path() + "shared.ini";
  const std::string config = dir.path() + "config.ini";
  test::WriteFileBytes(shared, "[Config]\r\nFirst=1\r\n");
  fs::permissions(shared, fs::perms::owner_read | fs::perms::group_read);
  fs::create_symlink("shared.ini", config);  // relative, as links usually are

  ASSERT_TRUE(WriteIniString(config, "Config", "First", "0"));
  EXPECT_TRUE(fs::is_symlink(config));
  EXPECT_EQ(test::ReadFileBytes(shared), "[Config]\r\nFirst=0\r\n");
  EXPECT_EQ(fs::status(shared).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::group_read);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"config.ini", "shared.ini"}));

  // A link to a file not made yet makes it.
  fs::create_symlink("later.ini", dir.path() + "other.ini");
  ASSERT_TRUE(WriteIniString(dir.path() + "other.ini", "Config", "First", "0"));
  EXPECT_TRUE(fs::is_symlink(dir.path() + "other.ini"));
  EXPECT_EQ(test::ReadFileBytes(dir.path() + "later.ini"), "[Config]\nFirst=0\n");
}

TEST(IniFileTest, OneReadServesEveryKey) {
  test::TempDir dir;
  const std::string path = dir.path() + "config.ini";
  test::WriteFileBytes(path, "Loose=1\n[Config]\nA = 1 \n[Other]\nA=2\n[config]\nB=3\nA=4\n");
  const IniFile config = IniFile::Read(path);
  std::filesystem::remove(path);  // everything below comes from the one read
  EXPECT_EQ(config.Get("Config", "A", "-"), "1");
  EXPECT_EQ(config.Get("CONFIG", "b", "-"), "3");  // a section may come twice
  EXPECT_EQ(config.Get("Other", "A", "-"), "2");
  EXPECT_EQ(config.Get("Config", "Loose", "-"), "-");  // keys before any section belong to none
  EXPECT_EQ(config.Get("Config", "A", "-", 0), "");
  EXPECT_EQ(IniFile::Read(path).Get("Config", "A", "fallback"), "fallback");
}

}  // namespace
}  // namespace vexa
