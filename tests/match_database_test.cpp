// The database object: files, user.db creation, statements, rows and the report rule.
#include "store/match_database.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "store/encoding.h"
#include "test_support.h"

namespace vexa {
namespace {

using test::CatalogueBuilder;
using test::MessageRecorder;
using test::SelectRows;
using test::TempDir;

// A minimal catalogue so that loading the tables reports nothing.
void MakeCatalogue(const std::string& dir) { CatalogueBuilder builder(dir); }

TEST(MatchDatabaseTest, FirstStartCreatesUserDatabaseWithItsFourTables) {
  TempDir dir;
  MakeCatalogue(dir.path());
  MessageRecorder recorder;
  { CMatchDatabase db(dir.path()); }
  EXPECT_TRUE(recorder.messages().empty());
  const std::string user = dir.path() + "user.db";
  EXPECT_EQ(SelectRows(user, "select name from sqlite_master where type='table' order by rowid"),
            (std::vector<std::string>{"DefStone", "FixedList", "ExceptList", "FavorMatch"}));
  EXPECT_EQ(SelectRows(user, "select name || ' ' || type from pragma_table_info('DefStone')"),
            (std::vector<std::string>{"ID INTEGER", "Name varchar(50)", "StoneLevel INT",
                                      "SlotNum INT", "SkillRankID1 INT", "SkillRankPoint1 INT",
                                      "SkillRankID2 INT", "SkillRankPoint2 INT", "isUsed INT"}));
  EXPECT_EQ(SelectRows(user, "select name from pragma_table_info('FavorMatch')").size(), 18u);
  EXPECT_EQ(SelectRows(user, "select name || ' ' || type from pragma_table_info('ExceptList')"),
            (std::vector<std::string>{"EquipPart INT", "EquipID INT"}));
  EXPECT_TRUE(SelectRows(user, "select * from DefStone").empty());
}

TEST(MatchDatabaseTest, ExistingUserDatabaseIsOpenedNotRecreated) {
  TempDir dir;
  MakeCatalogue(dir.path());
  MessageRecorder recorder;
  {
    CMatchDatabase db(dir.path());
    ASSERT_EQ(db.AddToFixedList(2, 17), 0);
  }
  CMatchDatabase db(dir.path());
  CQueryResult rows;
  ASSERT_EQ(db.GetFixedList(rows), 0);
  ASSERT_TRUE(rows.MoveNext());
  EXPECT_EQ(rows.GetField("EquipID"), "17");
  EXPECT_TRUE(recorder.messages().empty());
}

TEST(MatchDatabaseTest, MissingCatalogueReportsEachTableLoadOnce) {
  TempDir dir;
  MessageRecorder recorder;
  CMatchDatabase db(dir.path());
  // Every catalogue table is read once, with one message each, before anything else happens:
  // the five armour tables and Deco first, as the skill points need them.
  ASSERT_EQ(recorder.messages().size(), 10u);
  EXPECT_EQ(recorder.messages()[0], "sqlite3 exec:no such table: Equip_Head");
  EXPECT_EQ(recorder.messages()[5], "sqlite3 exec:no such table: Deco");
  EXPECT_EQ(recorder.messages()[6], "sqlite3 exec:no such table: Skill");
  EXPECT_EQ(recorder.messages()[9], "sqlite3 exec:no such table: Material");
  EXPECT_FALSE(db.Catalogue().WasRead(CatalogueTable::Armour));
  EXPECT_EQ(db.Catalogue().MaterialName(1), "error");
  EXPECT_TRUE(std::filesystem::exists(dir.path() + "test.db"));
  recorder.clear();
  CQueryResult skills;
  EXPECT_EQ(db.GetAllSkills(skills), 1);
  EXPECT_EQ(recorder.messages(), (std::vector<std::string>{"sqlite3 exec:no such table: Skill"}));
}

TEST(MatchDatabaseTest, RowsCarryNullAsTextAndMissingColumnsAsEmpty) {
  TempDir dir;
  CatalogueBuilder builder(dir.path());
  builder.Exec("INSERT INTO Skill VALUES(NULL, 3, 10, 'gj');");
  MessageRecorder recorder;
  CMatchDatabase db(dir.path());
  CQueryResult rows;
  EXPECT_EQ(rows.GetField("Name"), "");  // no current row yet
  ASSERT_EQ(db.GetAllSkills(rows), 0);
  ASSERT_TRUE(rows.MoveNext());
  EXPECT_EQ(rows.GetField("Name"), "NULL");
  EXPECT_EQ(rows.GetField("SkillRankPoint"), "10");
  EXPECT_EQ(rows.GetField("NoSuchColumn"), "");
  EXPECT_FALSE(rows.MoveNext());
  EXPECT_EQ(rows.GetField("Name"), "");
  rows.Rewind();
  EXPECT_TRUE(rows.MoveNext());
}

TEST(MatchDatabaseTest, QueryKeepsRowsDeliveredBeforeAFailure) {
  TempDir dir;
  CatalogueBuilder builder(dir.path());
  builder.AddSkill("a", 1, 10, "a");
  MessageRecorder recorder;
  CMatchDatabase db(dir.path());
  CQueryResult rows;
  int rc = db.Query(Connection::Catalogue, "select Name from Skill; select * from Missing;", rows);
  EXPECT_NE(rc, 0);
  EXPECT_EQ(rows.RowCount(), 1u);
  EXPECT_EQ(db.ErrorText(Connection::Catalogue), "sqlite3 exec:no such table: Missing");
  // Execute and Query report nothing themselves; the operations do.
  EXPECT_TRUE(recorder.messages().empty());
}

TEST(MatchDatabaseTest, ErrorTextDescribesThisThreadsStatement) {
  TempDir dir;
  MakeCatalogue(dir.path());
  MessageRecorder recorder;
  CMatchDatabase db(dir.path());
  std::atomic<bool> mismatch{false};
  auto hammer = [&](const std::string& table) {
    for (int i = 0; i < 300; ++i) {
      CQueryResult rows;
      db.Query(Connection::Catalogue, "select * from " + table, rows);
      if (db.ErrorText(Connection::Catalogue) != "sqlite3 exec:no such table: " + table) {
        mismatch = true;
      }
      db.QueryBound(Connection::Catalogue, "select * from " + table + " where 1 = ?", {1LL}, &rows);
      if (db.ErrorText(Connection::Catalogue) != "sqlite3 exec:no such table: " + table) {
        mismatch = true;
      }
    }
  };
  std::thread other(hammer, "OtherThreadTable");
  hammer("ThisThreadTable");
  other.join();
  EXPECT_FALSE(mismatch);
}

TEST(MatchDatabaseTest, UserDatabaseThatIsNotADatabaseFailsEveryOperationCleanly) {
  TempDir dir;
  MakeCatalogue(dir.path());
  { std::ofstream(dir.path() + "user.db") << "this is no database, just text of some length"; }
  MessageRecorder recorder;
  CMatchDatabase db(dir.path());
  EXPECT_TRUE(recorder.messages().empty());  // an existing file is opened, not checked
  CQueryResult rows;
  EXPECT_EQ(db.GetAllDefStones(rows), 1);
  EXPECT_EQ(db.AddToFixedList(0, 1), 1);
  EXPECT_EQ(recorder.messages(), (std::vector<std::string>{"sqlite3 exec:file is not a database",
                                                           "sqlite3 exec:file is not a database"}));
}

TEST(MatchDatabaseTest, HalfMadeUserDatabaseHealsKeepingItsRows) {
  // An empty file, and one where a first start was killed after its first table.
  for (const bool withCharm : {false, true}) {
    TempDir dir;
    MakeCatalogue(dir.path());
    const std::string user = dir.path() + "user.db";
    { std::ofstream touch(user); }
    if (withCharm) {
      sqlite3* half = nullptr;
      ASSERT_EQ(sqlite3_open(user.c_str(), &half), SQLITE_OK);
      ASSERT_EQ(sqlite3_exec(half,
                             "CREATE TABLE DefStone(ID INTEGER PRIMARY KEY, Name varchar(50), "
                             "StoneLevel int, SlotNum int, SkillRankID1 int, SkillRankPoint1 int, "
                             "SkillRankID2 int, SkillRankPoint2 int, isUsed int);"
                             "insert into DefStone values(7, 'kept', 1, 2, 1, 3, 0, 0, 1);",
                             nullptr, nullptr, nullptr),
                SQLITE_OK);
      sqlite3_close(half);
    }
    MessageRecorder recorder;
    CMatchDatabase db(dir.path());
    CQueryResult fixed, charms;
    EXPECT_EQ(db.GetFixedList(fixed), 0);
    EXPECT_EQ(db.GetAllDefStones(charms), 0);
    EXPECT_EQ(charms.RowCount(), withCharm ? 1u : 0u);
    EXPECT_EQ(SelectRows(user, "select name from sqlite_master where type='table' order by name"),
              (std::vector<std::string>{"DefStone", "ExceptList", "FavorMatch", "FixedList"}));
    EXPECT_TRUE(recorder.messages().empty());
  }
}

// A change that takes two statements is stored whole or not at all: a trigger makes the second
// statement fail, as a kill or a full disk would.
TEST(MatchDatabaseTest, TwoStatementChangesAreStoredWholeOrNotAtAll) {
  TempDir dir;
  MakeCatalogue(dir.path());
  MessageRecorder recorder;
  CMatchDatabase db(dir.path());
  ASSERT_EQ(db.Execute(Connection::UserData,
                       "insert into DefStone values(1, 'a', 1, 1, 0, 0, 0, 0, 0);"
                       "insert into DefStone values(2, 'b', 1, 1, 0, 0, 0, 0, 0);"),
            0);
  ASSERT_EQ(db.SetUsedDefStone(1), 0);
  ASSERT_EQ(db.AddToExceptList(0, 5), 0);
  ASSERT_EQ(db.Execute(Connection::UserData,
                       "CREATE TRIGGER failMark BEFORE UPDATE OF isUsed ON DefStone "
                       "WHEN NEW.isUsed = 1 BEGIN SELECT RAISE(ABORT, 'disk full'); END;"
                       "CREATE TRIGGER failInsert BEFORE INSERT ON FixedList "
                       "BEGIN SELECT RAISE(ABORT, 'disk full'); END;"),
            0);
  EXPECT_EQ(db.SetUsedDefStone(2), 1);
  EXPECT_EQ(db.AddToFixedList(0, 5), 1);
  EXPECT_EQ(recorder.messages(),
            (std::vector<std::string>{"sqlite3 exec:disk full", "sqlite3 exec:disk full"}));
  const std::string user = dir.path() + "user.db";
  EXPECT_EQ(SelectRows(user, "select ID from DefStone where isUsed = 1"),
            std::vector<std::string>{"1"});  // still the charm in use
  EXPECT_EQ(SelectRows(user, "select EquipPart || '|' || EquipID from ExceptList"),
            std::vector<std::string>{"0|5"});  // still excluded, not on neither list
  // The connection is usable afterwards: no transaction is left open.
  EXPECT_EQ(db.Execute(Connection::UserData, "DROP TRIGGER failMark; DROP TRIGGER failInsert;"), 0);
  EXPECT_EQ(db.SetUsedDefStone(2), 0);
  EXPECT_EQ(SelectRows(user, "select ID from DefStone where isUsed = 1"),
            std::vector<std::string>{"2"});
}

TEST(MatchDatabaseTest, ReadOnlyUserDatabaseKeepsItsDataAndReportsWrites) {
  if (geteuid() == 0) GTEST_SKIP() << "root ignores file permissions";
  TempDir dir;
  MakeCatalogue(dir.path());
  MessageRecorder recorder;
  {
    CMatchDatabase db(dir.path());
    ASSERT_EQ(db.AddToExceptList(1, 5), 0);
  }
  chmod((dir.path() + "user.db").c_str(), 0444);
  CMatchDatabase db(dir.path());
  EXPECT_EQ(db.AddToFixedList(1, 5), 1);
  ASSERT_EQ(recorder.messages().size(), 1u);
  EXPECT_EQ(recorder.messages()[0], "sqlite3 exec:attempt to write a readonly database");
  CQueryResult rows;
  EXPECT_EQ(db.GetExceptList(rows), 0);
  EXPECT_EQ(rows.RowCount(), 1u);
}

TEST(MatchDatabaseTest, ReadOnlyDirectoryPreventsCreationAndIsReportedOnce) {
  if (geteuid() == 0) GTEST_SKIP() << "root ignores file permissions";
  TempDir dir;
  MakeCatalogue(dir.path());
  chmod(dir.path().c_str(), 0555);
  MessageRecorder recorder;
  CMatchDatabase db(dir.path());
  chmod(dir.path().c_str(), 0755);
  ASSERT_EQ(recorder.messages().size(), 1u);
  EXPECT_EQ(recorder.messages()[0].rfind("sqlite3 exec:", 0), 0u);
}

TEST(MatchDatabaseTest, LockedUserDatabaseReportsAndLosesNothing) {
  TempDir dir;
  MakeCatalogue(dir.path());
  MessageRecorder recorder;
  CMatchDatabase db(dir.path());
  ASSERT_EQ(db.AddToFixedList(3, 9), 0);

  // Another process holds a write lock on user.db.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((dir.path() + "user.db").c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_EQ(db.AddToExceptList(3, 9), 1);
  EXPECT_EQ(recorder.messages(), (std::vector<std::string>{"sqlite3 exec:database is locked"}));
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);

  CQueryResult fixed;
  ASSERT_EQ(db.GetFixedList(fixed), 0);
  EXPECT_EQ(fixed.RowCount(), 1u);
}

TEST(MatchDatabaseTest, ProgramDirectoryWithChineseNameOpensBothFiles) {
  TempDir dir(U8(u8"配装器 数据"));
  CatalogueBuilder(dir.path()).AddSkill("攻击强化", 1, 10, "gjqh");
  MessageRecorder recorder;
  CMatchDatabase db(dir.path());
  CQueryResult rows;
  ASSERT_EQ(db.GetSkillByName("攻击强化", rows), 0);
  EXPECT_EQ(rows.RowCount(), 1u);
  EXPECT_TRUE(std::filesystem::exists(dir.path() + "user.db"));
  EXPECT_TRUE(recorder.messages().empty());
}

TEST(MatchDatabaseTest, ExecutableDirIgnoresTheWorkingDirectory) {
  const std::string before = CMatchDatabase::ExecutableDir();
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path("/");
  const std::string after = CMatchDatabase::ExecutableDir();
  std::filesystem::current_path(cwd);
  EXPECT_EQ(before, after);
  ASSERT_FALSE(after.empty());
  EXPECT_EQ(after.back(), '/');
  EXPECT_TRUE(std::filesystem::exists(after + "match_database_test"));
}

}  // namespace
}  // namespace vexa
