// user.db's schema versions: what a new file, a file of the first release, a half-made one and
// one of a newer release become at open, and how steps run.
#include "store/user_schema.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "store/match_database.h"
#include "test_support.h"
#include "transfer/user_backup.h"

namespace vexa {
namespace {

using test::CatalogueBuilder;
using test::MessageRecorder;
using test::RunSql;
using test::SelectRows;
using test::TempDir;

std::string UserVersion(const std::string& path) {
  return SelectRows(path, "PRAGMA user_version").front();
}

// What the first release wrote: the four tables, no version, a charm, a list and a saved build.
void WriteFirstReleaseFile(const std::string& path) {
  RunSql(path, UserSchemaSteps().front().Sql +
                   "insert into DefStone values(1, 'c', 3, 2, 1, 4, 2, 3, 1);"
                   "insert into FixedList values(1, 12);"
                   "insert into FavorMatch values(1, 'b', 'r', 1, 12, 3, 0, 9, 3, 2, 1, 4, 2, 3, "
                   "2, 1, 0, '5*2;');");
}

TEST(UserSchemaTest, NewFilesCarryTheNewestVersionAndFirstReleaseFilesKeepTheirRows) {
  TempDir fresh;
  CatalogueBuilder{fresh.path()};
  MessageRecorder recorder;
  { CMatchDatabase db(fresh.path()); }
  EXPECT_EQ(UserVersion(fresh.path() + "user.db"), std::to_string(NewestUserSchemaVersion()));

  // A first release's file opens, reads as before and is brought to the newest version; the
  // same file read-only opens silently at its version and is not written to.
  for (const bool readOnly : {false, true}) {
    if (readOnly && geteuid() == 0) continue;  // root ignores file permissions
    TempDir old;
    CatalogueBuilder{old.path()};
    const std::string user = old.path() + "user.db";
    WriteFirstReleaseFile(user);
    if (readOnly) chmod(user.c_str(), 0444);
    const std::string before = test::ReadFileBytes(user);
    {
      CMatchDatabase db(old.path());
      std::vector<StoredCharm> charms;
      ASSERT_EQ(db.ReadCharms(charms), 0);
      ASSERT_EQ(charms.size(), 1u);
      EXPECT_EQ(charms[0].Stone, (StoneSpec{"3", 2, 1, 4, 2, 3}));
      std::vector<SavedBuildRow> saved;
      ASSERT_EQ(db.ReadFavorMatches(saved), 0);
      ASSERT_EQ(saved.size(), 1u);
      EXPECT_EQ(saved[0].DecoProposal, "5*2;");
    }
    if (readOnly) {
      EXPECT_EQ(test::ReadFileBytes(user), before);
    } else {
      EXPECT_EQ(UserVersion(user), std::to_string(NewestUserSchemaVersion()));
    }
    EXPECT_TRUE(recorder.messages().empty()) << readOnly;
  }
}

// Backups that earlier releases wrote restore, and read, as they always did: one of a first
// release's file (version 0), and of versions 1 and 2.
TEST(UserSchemaTest, BackupsOfEarlierVersionsRestoreTheSame) {
  TempDir old;
  CatalogueBuilder{old.path()};
  WriteFirstReleaseFile(old.path() + "user.db");
  MessageRecorder recorder;
  const std::string backup = old.path() + "backup.vexa";
  {
    CMatchDatabase db(old.path());
    ASSERT_TRUE(WriteBackup(db, backup).Done);
  }
  for (const char* version : {"0", "1", "2"}) {
    const std::string earlier = old.path() + "backup-" + version + ".vexa";
    std::filesystem::copy_file(backup, earlier);
    // The tables of the versions after it.
    const std::string drop = std::string(version) == "2"
                                 ? "DROP TABLE SavedSearch; DROP TABLE RecentSearch;"
                                 : "DROP TABLE SavedSearch; DROP TABLE RecentSearch; "
                                   "DROP TABLE PendingConfig;";
    RunSql(earlier, drop + " PRAGMA user_version = " + version);
    TempDir other;
    CatalogueBuilder{other.path()};
    CMatchDatabase db(other.path());
    const BackupOutcome restored = RestoreBackup(db, earlier);
    ASSERT_TRUE(restored.Done) << version << ": " << restored.Message;
    for (const char* table : {"DefStone", "FixedList", "ExceptList", "FavorMatch"}) {
      const std::string all = std::string("select * from ") + table;
      EXPECT_EQ(SelectRows(other.path() + "user.db", all), SelectRows(old.path() + "user.db", all))
          << table;
    }
    std::vector<SavedBuildRow> saved;
    ASSERT_EQ(db.ReadFavorMatches(saved), 0);
    EXPECT_EQ(saved.size(), 1u);
  }
  EXPECT_TRUE(recorder.messages().empty());
}

// A file a newer release wrote is refused with the reason, and never changed: not at open, not
// by a change asked for afterwards.
TEST(UserSchemaTest, AFileOfANewerReleaseIsRefusedAndLeftAlone) {
  TempDir dir;
  CatalogueBuilder{dir.path()};
  const std::string user = dir.path() + "user.db";
  WriteFirstReleaseFile(user);
  RunSql(user, "PRAGMA user_version = 99");
  const std::string before = test::ReadFileBytes(user);
  MessageRecorder recorder;
  CMatchDatabase db(dir.path());
  ASSERT_EQ(recorder.messages().size(), 1u);
  EXPECT_EQ(recorder.messages()[0], "用户数据文件“" + user +
                                        "”是更新版本的配装器写的（数据版本99，"
                                        "这个版本只认识到" +
                                        std::to_string(NewestUserSchemaVersion()) +
                                        "），为免损坏数据，没有改动它；请使用更新版本的配装器");
  EXPECT_EQ(db.AddToFixedList(0, 1), 1);
  EXPECT_EQ(test::ReadFileBytes(user), before);
}

// Steps run in order, each with its version in one transaction; a failing step is rolled back
// whole and leaves the file at the version before it.
TEST(UserSchemaTest, StepsRunInOrderAndAFailingOneChangesNothing) {
  TempDir dir;
  const std::string path = dir.path() + "user.db";
  WriteFirstReleaseFile(path);
  const std::vector<SchemaStep> first = {UserSchemaSteps().front()};
  std::vector<SchemaStep> steps = first;
  steps.push_back({2,
                   "ALTER TABLE FavorMatch ADD COLUMN Note text DEFAULT '';"
                   "UPDATE FavorMatch SET Note = 'two';"});
  steps.push_back({3, "UPDATE FavorMatch SET Note = 'three'; INSERT INTO Missing VALUES(1);"});
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
  std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close);
  const SchemaOutcome outcome = MigrateUserSchema(db.get(), steps);
  EXPECT_FALSE(outcome.Done);
  EXPECT_FALSE(outcome.Newer);
  EXPECT_EQ(outcome.Version, 2);
  EXPECT_EQ(outcome.Error, "数据版本3的更新失败：no such table: Missing");
  db.reset();
  EXPECT_EQ(UserVersion(path), "2");
  EXPECT_EQ(SelectRows(path, "select Note from FavorMatch"), std::vector<std::string>{"two"});

  // Without the failing step the file is at its newest; run again, nothing changes.
  steps.pop_back();
  ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
  db.reset(raw);
  EXPECT_TRUE(MigrateUserSchema(db.get(), steps).Done);
  const SchemaOutcome newer = MigrateUserSchema(db.get(), first);
  EXPECT_TRUE(newer.Newer);  // version 2 is newer than the first step alone
  EXPECT_EQ(newer.Version, 2);
}

}  // namespace
}  // namespace vexa
