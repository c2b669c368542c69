// Where a run keeps its files: beside the program, in the user's directories for an installed
// program, or in the folder the player names.
#include "store/data_paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "store/match_database.h"
#include "test_support.h"

namespace vexa {
namespace {

using test::MessageRecorder;
using test::TempDir;

// Checks how the paths of catalogue, user data and settings are chosen, and what opening a
// database does with them. A named folder wins outright; otherwise a catalogue beside the program
// keeps everything there, and one under the neighbouring share folder sends user data and settings
// to per-user directories. With no catalogue found, the program's own folder is used. MakeFolders
// carries the per-user case on to CMatchDatabase, which creates the missing folders when
// constructed.
TEST(DataPathsTest, ChoosesBesideInstalledOrNamed) {
  TempDir root;
  const std::string portable = root.path() + "portable/";
  const std::string prefix = root.path() + "usr/";
  const std::string bin = prefix + "bin/";
  const std::string nothing = root.path() + "empty/";
  std::filesystem::create_directories(portable);
  std::filesystem::create_directories(bin);
  std::filesystem::create_directories(prefix + "share/vexa-equip-matcher");
  std::filesystem::create_directories(nothing);
  // Empty files are enough here, since the choice depends on the catalogue being present and
  // nothing opens it.
  std::ofstream(portable + "test.db") << "";
  std::ofstream(prefix + "share/vexa-equip-matcher/test.db") << "";
  const std::string installed = prefix + "share/vexa-equip-matcher/test.db";

  const DataEnvironment plain{"/home/p", "", ""};
  // One value lacks the final slash and the other has it; both must join with exactly one, giving
  // "/data/vexa-equip-matcher/" and "/conf/vexa-equip-matcher/".
  const DataEnvironment xdg{"/home/p", "/data", "/conf/"};
  const DataEnvironment relative{"/home/p", "data", "conf"};  // invalid: ignored
  struct Case {
    const char* name;
    std::string dataDir, programDir;
    DataEnvironment environment;
    DataPaths expected;
  };
  // The "/named" cases pass without any file being placed there, so a named folder is taken
  // without looking for a catalogue. MakeFolders is expected true just for the installed cases.
  const Case cases[] = {
      {"catalogue beside the program",
       "",
       portable,
       xdg,
       {portable + "test.db", portable + "user.db", portable + "config.ini", false}},
      {"installed, XDG unset",
       "",
       bin,
       plain,
       {installed, "/home/p/.local/share/vexa-equip-matcher/user.db",
        "/home/p/.config/vexa-equip-matcher/config.ini", true}},
      {"installed, XDG set",
       "",
       bin,
       xdg,
       {installed, "/data/vexa-equip-matcher/user.db", "/conf/vexa-equip-matcher/config.ini",
        true}},
      {"installed, XDG relative",
       "",
       bin,
       relative,
       {installed, "/home/p/.local/share/vexa-equip-matcher/user.db",
        "/home/p/.config/vexa-equip-matcher/config.ini", true}},
      {"--data-dir over an installed program",
       "/named",
       bin,
       xdg,
       {"/named/test.db", "/named/user.db", "/named/config.ini", false}},
      {"--data-dir over a portable one",
       "/named/",
       portable,
       xdg,
       {"/named/test.db", "/named/user.db", "/named/config.ini", false}},
      {"no catalogue anywhere",
       "",
       nothing,
       xdg,
       {nothing + "test.db", nothing + "user.db", nothing + "config.ini", false}},
  };
  for (const Case& c : cases) {
    const DataPaths chosen = ChooseDataPaths(c.dataDir, c.programDir, c.environment);
    // Compared field by field, with the case name printed, so a failure shows which path went
    // wrong.
    EXPECT_EQ(chosen.Catalogue, c.expected.Catalogue) << c.name;
    EXPECT_EQ(chosen.UserData, c.expected.UserData) << c.name;
    EXPECT_EQ(chosen.Config, c.expected.Config) << c.name;
    EXPECT_EQ(chosen.MakeFolders, c.expected.MakeFolders) << c.name;
  }
}

// The per-user folders are made on first use, private to the player.
TEST(DataPathsTest, PerUserFoldersAreMadePrivate) {
  // Neither "data" nor "config" exists yet, so two levels must be made for each path.
  TempDir root;
  // The temporary builder is gone by the end of this statement, before the database opens the
  // catalogue.
  test::CatalogueBuilder(root.path());
  const DataPaths paths{root.path() + "test.db", root.path() + "data/vexa/user.db",
                        root.path() + "config/vexa/config.ini", true};
  MessageRecorder recorder;
  CMatchDatabase db(paths);
  EXPECT_TRUE(recorder.messages().empty());
  // Opening alone creates the user data file; nothing has been saved yet.
  EXPECT_TRUE(std::filesystem::exists(paths.UserData));
  for (const char* folder : {"data/vexa", "config/vexa"}) {
    struct stat info {};
    ASSERT_EQ(stat((root.path() + folder).c_str(), &info), 0) << folder;
    // The mask drops the file type bits that stat also returns. 0700 leaves access to the owner
    // alone; the parents "data" and "config" are not checked.
    EXPECT_EQ(info.st_mode & 0777, 0700u) << folder;
  }
  // The text is compared whole, including the padding after "settings:" and the absence of a final
  // line break.
  EXPECT_EQ(DescribeDataPaths(paths), "catalogue: " + paths.Catalogue + "\nuser data: " +
                                          paths.UserData + "\nsettings:  " + paths.Config);
}

}  // namespace
}  // namespace vexa
