// The database object: files, user.db creation, statements, rows and the report rule.
#include "store/match_database.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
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

TEST(MatchDatabaseTest, FirstStartCreatesUserDatabaseWithItsTables) {
  TempDir dir;
  MakeCatalogue(dir.path());
  // The recorder is made before the database, because opening the files already happens in the
  // constructor and its messages have to be caught too.
  MessageRecorder recorder;
  { CMatchDatabase db(dir.path()); }
  EXPECT_TRUE(recorder.messages().empty());
  const std::string user = dir.path() + "user.db";
  // The rowid order of sqlite_master is the order in which the tables were created, so this fixes
  // both the set of tables and their sequence.
  EXPECT_EQ(SelectRows(user, "select name from sqlite_master where type='table' order by rowid"),
            (std::vector<std::string>{"DefStone", "FixedList", "ExceptList", "FavorMatch",
                                      "PendingConfig", "SavedSearch", "RecentSearch"}));
  // Each row joins a column's name with its declared type, in the order of declaration, so a
  // renamed, moved or retyped column shows up as a difference.
  EXPECT_EQ(SelectRows(user, "select name || ' ' || type from pragma_table_info('DefStone')"),
            (std::vector<std::string>{"ID INTEGER", "Name varchar(50)", "StoneLevel INT",
                                      "SlotNum INT", "SkillRankID1 INT", "SkillRankPoint1 INT",
                                      "SkillRankID2 INT", "SkillRankPoint2 INT", "isUsed INT"}));
  EXPECT_EQ(SelectRows(user, "select name from pragma_table_info('FavorMatch')").size(), 18u);
  EXPECT_EQ(SelectRows(user, "select name || ' ' || type from pragma_table_info('ExceptList')"),
            (std::vector<std::string>{"EquipPart INT", "EquipID INT"}));
  EXPECT_TRUE(SelectRows(user, "select * from DefStone").empty());
}

// Temporaries of settings writes cut off by a crash are removed at start; nothing else is.
TEST(MatchDatabaseTest, StartRemovesLeftoverSettingsTemporaries) {
  TempDir dir;
  MakeCatalogue(dir.path());
  // Two names carry the .partial ending, one of them with numbers after it, and both must go. The
  // .bak file shares only the config.ini beginning and must stay.
  for (const char* name : {"config.ini.partial", "config.ini.partial-77-3", "config.ini.bak"}) {
    std::ofstream(dir.path() + name) << "left";
  }
  MessageRecorder recorder;
  CMatchDatabase db(dir.path());
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "config.ini.partial"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "config.ini.partial-77-3"));
  EXPECT_TRUE(std::filesystem::exists(dir.path() + "config.ini.bak"));
}

TEST(MatchDatabaseTest, ExistingUserDatabaseIsOpenedNotRecreated) {
  TempDir dir;
  MakeCatalogue(dir.path());
  MessageRecorder recorder;
  {
    // This object lives in its own block, so it is destroyed before the second one opens the same
    // file. The row (2, 17) can then reach the second one only through the disk.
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

// A test.db that is no catalogue (empty, cut short, or a pipe) is refused once with the
// reason, and left closed: nothing hangs, nothing reads a damaged file as if whole.
TEST(MatchDatabaseTest, ACatalogueThatIsNoneIsRefusedOnce) {
  struct Case {
    const char* label;
    std::function<void(const std::string& path)> make;
    const char* cause;
  };
  // Opening a FIFO for reading normally blocks until someone opens it for writing, and nobody does
  // here, so the pipe case would hang if the path were simply opened. The causes are only the
  // beginning of what follows the path in the message.
  const Case cases[] = {
      {"an empty file", [](const std::string& path) { std::ofstream touch(path); },
       "这不是配装器的游戏数据（没有装备、技能等数据表）"},
      {"a pipe", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
       "这不是普通文件（管道、设备或套接字）"},
      {"a file whose last page is cut off",
       [](const std::string& path) {
         {
           // Keeping everything up to and including the last slash turns the path of test.db back
           // into the folder form that the builder takes. The builder's block ends before the file
           // is measured and cut, so its work on the file is over by then.
           CatalogueBuilder b(path.substr(0, path.rfind('/') + 1));
           for (int id = 1; id < 300; ++id) b.AddPiece(kLeg, id, 1, {{1, id % 7}});
         }
         // A database file records its size in pages in its header, so one that is 1024 bytes
         // shorter than it was no longer matches its own header.
         std::filesystem::resize_file(path, std::filesystem::file_size(path) - 1024);
       },
       "文件已损坏"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    c.make(dir.path() + "test.db");
    MessageRecorder recorder;
    CMatchDatabase db(dir.path());
    ASSERT_EQ(recorder.messages().size(), 1u) << c.label;
    // rfind from position 0 can match only at the very start, so the message has to begin with
    // this text while anything may follow the cause.
    EXPECT_EQ(recorder.messages()[0].rfind(
                  "无法打开游戏数据文件“" + dir.path() + "test.db”：" + c.cause, 0),
              0u)
        << c.label << ": " << recorder.messages()[0];
    EXPECT_FALSE(db.IsOpen(Connection::Catalogue)) << c.label;
    EXPECT_FALSE(db.Catalogue().WasRead(CatalogueTable::Armour)) << c.label;
    recorder.clear();
    CQueryResult skills;
    // The query still returns 1, so a caller can tell a closed catalogue from an empty one
    // although no message appears.
    EXPECT_EQ(db.GetAllSkills(skills), 1) << c.label;
    EXPECT_TRUE(recorder.messages().empty()) << c.label;  // said once already
  }
  // A user.db that is a pipe is refused the same way, and changes say nothing was stored.
  TempDir dir;
  MakeCatalogue(dir.path());
  // Only user.db is bad this time. The catalogue beside it is good, so the single message expected
  // below is about user.db alone.
  ASSERT_EQ(mkfifo((dir.path() + "user.db").c_str(), 0600), 0);
  MessageRecorder recorder;
  CMatchDatabase db(dir.path());
  EXPECT_EQ(recorder.messages(),
            (std::vector<std::string>{"无法打开用户数据文件“" + dir.path() +
                                      "user.db”：这不是普通文件（管道、设备或套接字）"}));
  EXPECT_EQ(db.AddToFixedList(0, 1), 1);
}

// A catalogue missing some tables is read: each missing one is said once, naming the file.
TEST(MatchDatabaseTest, ACatalogueMissingATableSaysWhichOnce) {
  TempDir dir;
  // The builder is a temporary that is destroyed at the end of this statement, so the table is
  // gone from the file before the database object opens it.
  CatalogueBuilder(dir.path()).Exec("DROP TABLE Skill;");
  MessageRecorder recorder;
  CMatchDatabase db(dir.path());
  EXPECT_EQ(recorder.messages(),
            (std::vector<std::string>{"sqlite3 exec:no such table: Skill\r\n文件：" + dir.path() +
                                      "test.db"}));
  // The table that failed is marked as not read while the armour table is, so one missing table
  // does not stop the loading of the others.
  EXPECT_FALSE(db.Catalogue().WasRead(CatalogueTable::Skills));
  EXPECT_TRUE(db.Catalogue().WasRead(CatalogueTable::Armour));
}

// Every file that cannot be opened is reported once, naming it and the cause; test.db is
// never created.
TEST(MatchDatabaseTest, FailedOpensAreReportedOnceWithFileAndCause) {
  TempDir dir;
  const std::string base = dir.path();
  // Each folder name has 200 bytes, below the usual limit of 255 for one name, so only the total
  // is too long: three names with their slashes make 603 bytes on top of the base, above the 512
  // that the message gives.
  const std::string longDir = base + std::string(200, 'x') + "/" + std::string(200, 'y') + "/" +
                              std::string(200, 'z') + "/";
  struct Case {
    const char* name;
    // Ends with a slash, since the file names are appended to it directly, both here and in the
    // expected messages.
    std::string dataDir;
    std::function<void(const std::string&)> prepare;
    std::vector<std::string> expected;
  };
  auto none = [](const std::string&) {};
  // The helpers build the whole message, because the cases below compare for equality and not just
  // for the beginning.
  auto openUser = [](const std::string& d, const char* cause) {
    return "无法打开用户数据文件“" + d + "user.db”：" + cause;
  };
  auto openGame = [](const std::string& d, const char* cause) {
    return "无法打开游戏数据文件“" + d + "test.db”：" + cause;
  };
  const std::vector<Case> cases = {
      {"test.db missing",
       base + "a/",
       [](const std::string& d) { std::filesystem::create_directory(d); },
       {openGame(base + "a/", "文件不存在")}},
      {"folder missing",
       base + "b/",
       none,
       {openUser(base + "b/", "文件夹不存在"), openGame(base + "b/", "文件夹不存在")}},
      {"a file where the folder should be",
       base + "c/",
       [](const std::string& d) { std::ofstream(d.substr(0, d.size() - 1)) << "x"; },
       {openUser(base + "c/", "路径上有一个文件占了文件夹的位置"),
        openGame(base + "c/", "路径上有一个文件占了文件夹的位置")}},
      {"user.db a folder",
       base + "d/",
       [](const std::string& d) {
         // Creates the data folder and, inside it, a folder called user.db in one call; the
         // builder then adds a sound catalogue next to it, so only the user database fails.
         std::filesystem::create_directories(d + "user.db");
         CatalogueBuilder builder(d);
       },
       {openUser(base + "d/", "这是一个文件夹，不是文件")}},
      {"test.db no database",
       base + "e/",
       [](const std::string& d) {
         std::filesystem::create_directory(d);
         std::ofstream(d + "test.db") << "plain text that is no database file at all";
       },
       {openGame(base + "e/", "这不是数据库文件")}},
      {"path too long",
       longDir,
       none,
       {openUser(longDir, "路径太长（最多 512 字节）"),
        openGame(longDir, "路径太长（最多 512 字节）")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Prepared before the recorder and the database exist, so the messages collected afterwards
    // come from opening the files.
    c.prepare(c.dataDir);
    MessageRecorder recorder;
    CMatchDatabase db(c.dataDir);
    // Comparing whole vectors also fixes the count and the order: where both files fail, user.db
    // is reported before test.db.
    EXPECT_EQ(recorder.messages(), c.expected);
    // Only the case with a folder for user.db has a readable catalogue, so it is exempt here.
    // Making one side a std::string compares the characters and not two pointers.
    EXPECT_FALSE(db.Catalogue().WasRead(CatalogueTable::Armour) &&
                 c.name != std::string("user.db a folder"));
    EXPECT_GT(db.FailureCount(), 0);
    // The last expected message names test.db in every case where the catalogue fails, which picks
    // out those cases without another field in the table.
    if (c.expected.back().find("test.db") != std::string::npos) {
      EXPECT_FALSE(db.IsOpen(Connection::Catalogue));
      // SQLite's plain open call creates a missing file, so the missing catalogue must also be
      // checked on disk: a failed start may not leave an empty test.db behind.
      EXPECT_FALSE(c.name == std::string("test.db missing") &&
                   std::filesystem::exists(c.dataDir + "test.db"));
    }
  }
}

TEST(MatchDatabaseTest, PermissionFailuresNameTheirCause) {
  // Root passes permission checks, so both opens would succeed and neither message would appear.
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not hold for root";
  TempDir dir;
  const std::string locked = dir.path() + "locked/";
  std::filesystem::create_directory(locked);
  CatalogueBuilder(locked.c_str());
  // The catalogue has to be written before these calls. Mode 0 makes test.db unreadable, while
  // 0555 lets the folder be searched but not written, so test.db is found and refused and user.db
  // cannot be created.
  chmod((locked + "test.db").c_str(), 0);
  chmod(locked.c_str(), 0555);
  MessageRecorder recorder;
  { CMatchDatabase db(locked); }
  // Write permission on the folder is needed to delete what is in it, so it is given back before
  // the temporary directory is cleaned up, and before a failed check could matter.
  chmod(locked.c_str(), 0755);
  EXPECT_EQ(recorder.messages(),
            (std::vector<std::string>{
                "无法打开用户数据文件“" + locked + "user.db”：文件夹不可写，无法创建文件",
                "无法打开游戏数据文件“" + locked + "test.db”：没有读取这个文件的权限"}));
}

// A user.db that could not be opened: reads fail quietly (the open was reported), a change
// says that it was not stored, and every failure is counted.
TEST(MatchDatabaseTest, ClosedUserDatabaseFailsQuietlyForReadsAndLoudlyForChanges) {
  TempDir dir;
  MakeCatalogue(dir.path());
  std::filesystem::create_directory(dir.path() + "user.db");
  MessageRecorder recorder;
  CMatchDatabase db(dir.path());
  ASSERT_EQ(recorder.messages().size(), 1u);
  recorder.clear();
  // Taken after the failed open, which has itself been counted, so the difference below covers the
  // operations of this test alone.
  const int before = db.FailureCount();
  CQueryResult rows;
  EXPECT_EQ(db.GetAllDefStones(rows), 1);
  EXPECT_EQ(db.GetFixedList(rows), 1);
  EXPECT_TRUE(recorder.messages().empty());
  EXPECT_EQ(db.AddToFixedList(0, 1), 1);
  EXPECT_EQ(db.SetUsedDefStone(1), 1);
  EXPECT_EQ(db.ClearExceptList(), 1);
  EXPECT_EQ(recorder.messages(),
            std::vector<std::string>(3, "用户数据文件未能打开，这项改动没有保存。"));
  // Two reads and three changes failed, which makes five: the silent reads count as much as the
  // changes that spoke up.
  EXPECT_EQ(db.FailureCount(), before + 5);
  // The two files are independent, so the catalogue has been loaded although user.db is closed.
  EXPECT_TRUE(db.Catalogue().WasRead(CatalogueTable::Armour));
}

// Folder names are bytes: one written in GBK (from an archive made on another system) opens.
TEST(MatchDatabaseTest, DataFolderNamedInGbkOpens) {
  TempDir dir;
  const std::string folder = dir.path() + "存档/";  // GBK bytes, not valid UTF-8
  std::string unused;
  // Guards the premise of the test: if the folder name could be converted from UTF-8, opening it
  // would prove nothing about names in another encoding.
  ASSERT_FALSE(TryLocalToUtf8("x", unused) && TryUtf8ToLocal(folder, unused));
  std::filesystem::create_directory(folder);
  MakeCatalogue(folder);
  MessageRecorder recorder;
  CMatchDatabase db(folder);
  EXPECT_TRUE(recorder.messages().empty());
  EXPECT_TRUE(db.IsOpen(Connection::UserData));
  EXPECT_TRUE(std::filesystem::exists(folder + "user.db"));
}

TEST(MatchDatabaseTest, RowsCarryNullAsTextAndMissingColumnsAsEmpty) {
  TempDir dir;
  CatalogueBuilder builder(dir.path());
  // The first column is Name, so this row has a null name next to real numbers in the other
  // columns.
  builder.Exec("INSERT INTO Skill VALUES(NULL, 3, 10, 'gj');");
  MessageRecorder recorder;
  CMatchDatabase db(dir.path());
  CQueryResult rows;
  EXPECT_EQ(rows.GetField("Name"), "");  // no current row yet
  ASSERT_EQ(db.GetAllSkills(rows), 0);
  ASSERT_TRUE(rows.MoveNext());
  // A null arrives as the four letters NULL, whereas an unknown column or a missing current row
  // gives an empty string, so the two can be told apart.
  EXPECT_EQ(rows.GetField("Name"), "NULL");
  EXPECT_EQ(rows.GetField("SkillRankPoint"), "10");
  EXPECT_EQ(rows.GetField("NoSuchColumn"), "");
  EXPECT_FALSE(rows.MoveNext());
  EXPECT_EQ(rows.GetField("Name"), "");
  // Rewind goes back to before the first row, not onto it: MoveNext has to be called again before
  // fields can be read, and with a single row it succeeds once more.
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
  // The statements run in turn. The first delivers its one row before the second fails on the
  // missing table, so the return value, and not the row count, tells whether the query succeeded.
  int rc = db.Query(Connection::Catalogue, "select Name from Skill; select * from Missing;", rows);
  EXPECT_NE(rc, 0);
  EXPECT_EQ(rows.RowCount(), 1u);
  EXPECT_EQ(db.ErrorText(Connection::Catalogue), "sqlite3 exec:no such table: Missing");
  // Execute and Query report nothing themselves; the operations do.
  EXPECT_TRUE(recorder.messages().empty());
}

TEST(MatchDatabaseTest, UserDatabaseThatIsNotADatabaseFailsEveryOperationCleanly) {
  TempDir dir;
  MakeCatalogue(dir.path());
  { std::ofstream(dir.path() + "user.db") << "this is no database, just text of some length"; }
  MessageRecorder recorder;
  CMatchDatabase db(dir.path());
  EXPECT_EQ(recorder.messages(), (std::vector<std::string>{"无法打开用户数据文件“" + dir.path() +
                                                           "user.db”：这不是数据库文件"}));
  recorder.clear();
  CQueryResult rows;
  EXPECT_EQ(db.GetAllDefStones(rows), 1);
  // The read above fails without a word and this change reports, which is why two failed
  // operations leave one message.
  EXPECT_EQ(db.AddToFixedList(0, 1), 1);
  EXPECT_EQ(recorder.messages(),
            (std::vector<std::string>{"用户数据文件未能打开，这项改动没有保存。"}));
  // The file is left as it was found.
  std::ifstream kept(dir.path() + "user.db");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}),
            "this is no database, just text of some length");
}

TEST(MatchDatabaseTest, HalfMadeUserDatabaseHealsKeepingItsRows) {
  // An empty file, and one where a first start was killed after its first table.
  for (const bool withCharm : {false, true}) {
    // Each round has a fresh folder, so the second one does not find the tables made by the first.
    TempDir dir;
    MakeCatalogue(dir.path());
    const std::string user = dir.path() + "user.db";
    { std::ofstream touch(user); }
    if (withCharm) {
      sqlite3* half = nullptr;
      // A file of zero bytes is a valid empty database to SQLite, so the same touched file serves
      // both rounds and here gains its first table and a row.
      ASSERT_EQ(sqlite3_open(user.c_str(), &half), SQLITE_OK);
      ASSERT_EQ(sqlite3_exec(half,
                             "CREATE TABLE DefStone(ID INTEGER PRIMARY KEY, Name varchar(50), "
                             "StoneLevel int, SlotNum int, SkillRankID1 int, SkillRankPoint1 int, "
                             "SkillRankID2 int, SkillRankPoint2 int, isUsed int);"
                             "insert into DefStone values(7, 'kept', 1, 2, 1, 3, 0, 0, 1);",
                             nullptr, nullptr, nullptr),
                SQLITE_OK);
      // Closed before the database object opens the file, as the process that made the first table
      // would be gone.
      sqlite3_close(half);
    }
    MessageRecorder recorder;
    CMatchDatabase db(dir.path());
    CQueryResult fixed, charms;
    // FixedList was in neither starting file, so a successful read shows that the missing tables
    // were added.
    EXPECT_EQ(db.GetFixedList(fixed), 0);
    EXPECT_EQ(db.GetAllDefStones(charms), 0);
    // With the charm the count is 1, so the table that was already there was kept with its row and
    // not made anew; the empty file gives 0.
    EXPECT_EQ(charms.RowCount(), withCharm ? 1u : 0u);
    // Sorted by name, so the order in which the tables were added plays no part in this check.
    EXPECT_EQ(SelectRows(user, "select name from sqlite_master where type='table' order by name"),
              (std::vector<std::string>{"DefStone", "ExceptList", "FavorMatch", "FixedList",
                                        "PendingConfig", "RecentSearch", "SavedSearch"}));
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
  // Both charms start with isUsed 0, the last value, so the mark seen later can only come from the
  // calls below.
  ASSERT_EQ(db.Execute(Connection::UserData,
                       "insert into DefStone values(1, 'a', 1, 1, 0, 0, 0, 0, 0);"
                       "insert into DefStone values(2, 'b', 1, 1, 0, 0, 0, 0, 0);"),
            0);
  ASSERT_EQ(db.SetUsedDefStone(1), 0);
  ASSERT_EQ(db.AddToExceptList(0, 5), 0);
  // The WHEN clause lets an update that clears isUsed pass and stops only one that sets it to 1.
  // RAISE(ABORT) undoes just the statement that failed and leaves the transaction open with its
  // earlier changes, so undoing those is up to the code under test.
  ASSERT_EQ(db.Execute(Connection::UserData,
                       "CREATE TRIGGER failMark BEFORE UPDATE OF isUsed ON DefStone "
                       "WHEN NEW.isUsed = 1 BEGIN SELECT RAISE(ABORT, 'disk full'); END;"
                       "CREATE TRIGGER failInsert BEFORE INSERT ON FixedList "
                       "BEGIN SELECT RAISE(ABORT, 'disk full'); END;"),
            0);
  // Were the first statement kept, charm 1 would have lost its mark without charm 2 gaining it,
  // and no charm would be in use.
  EXPECT_EQ(db.SetUsedDefStone(2), 1);
  EXPECT_EQ(db.AddToFixedList(0, 5), 1);
  const std::string failed = "sqlite3 exec:disk full\r\n文件：" + dir.path() + "user.db";
  // One message for each failed operation, not one for each statement or for the undoing.
  EXPECT_EQ(recorder.messages(), (std::vector<std::string>{failed, failed}));
  const std::string user = dir.path() + "user.db";
  EXPECT_EQ(SelectRows(user, "select ID from DefStone where isUsed = 1"),
            std::vector<std::string>{"1"});  // still the charm in use
  EXPECT_EQ(SelectRows(user, "select EquipPart || '|' || EquipID from ExceptList"),
            std::vector<std::string>{"0|5"});  // still excluded, not on neither list
  // The connection is usable afterwards: no transaction is left open.
  EXPECT_EQ(db.Execute(Connection::UserData, "DROP TRIGGER failMark; DROP TRIGGER failInsert;"), 0);
  // The same call that failed above now succeeds, so the triggers were its only obstacle and the
  // failure left nothing behind that blocks later changes.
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
  // The mode changes only after the first object has closed the file, because permissions are
  // checked when a file is opened and a connection already open could go on writing.
  chmod((dir.path() + "user.db").c_str(), 0444);
  CMatchDatabase db(dir.path());
  EXPECT_EQ(db.AddToFixedList(1, 5), 1);
  // Exactly one message means that opening the read-only file was accepted in silence and only the
  // write was reported.
  ASSERT_EQ(recorder.messages().size(), 1u);
  EXPECT_EQ(recorder.messages()[0],
            "sqlite3 exec:attempt to write a readonly database\r\n文件：" + dir.path() + "user.db");
  CQueryResult rows;
  // The piece (1, 5) is still on this list after the attempt to fix it, so reading works and the
  // failed change took nothing away.
  EXPECT_EQ(db.GetExceptList(rows), 0);
  EXPECT_EQ(rows.RowCount(), 1u);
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
  // A second connection counts as a rival for the lock even within one process, so it can stand in
  // for another program. An exclusive transaction keeps other connections from writing.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  // The lock is not released until this call has returned, so waiting cannot help and the change
  // has to fail in the end.
  EXPECT_EQ(db.AddToExceptList(3, 9), 1);
  EXPECT_EQ(recorder.messages(),
            (std::vector<std::string>{"sqlite3 exec:database is locked\r\n文件：" + dir.path() +
                                      "user.db"}));
  // Released before the list is read, so the check below measures what is stored and not the lock.
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);

  CQueryResult fixed;
  ASSERT_EQ(db.GetFixedList(fixed), 0);
  // Piece (3, 9) was fixed before the failed attempt to exclude it, and it is still on the fixed
  // list.
  EXPECT_EQ(fixed.RowCount(), 1u);
}

// Another process writing user.db for a moment is waited for: the change goes through.
TEST(MatchDatabaseTest, BriefLockOfAnotherProcessIsWaitedOut) {
  TempDir dir;
  MakeCatalogue(dir.path());
  MessageRecorder recorder;
  CMatchDatabase db(dir.path());
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((dir.path() + "user.db").c_str(), &other), SQLITE_OK);
  // The lock is taken here, before the thread starts, so the thread's COMMIT cannot come before
  // the lock it is meant to release.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  std::thread release([other] {
    usleep(300 * 1000);  // <chrono> cannot be compiled with GBK literals
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  });
  // Runs on this thread while the other one holds the lock for about 300 ms; returning 0 means the
  // call waited and then stored the row.
  EXPECT_EQ(db.AddToExceptList(3, 9), 0);
  // Joined before the connection is closed, since the thread still uses it for its COMMIT.
  release.join();
  sqlite3_close(other);
  EXPECT_TRUE(recorder.messages().empty());
  EXPECT_EQ(SelectRows(dir.path() + "user.db", "select EquipID from ExceptList"),
            (std::vector<std::string>{"9"}));
}

TEST(MatchDatabaseTest, ProgramDirectoryWithChineseNameOpensBothFiles) {
  // The folder name is a u8 literal with a space in it, unlike the GBK folder name in the test
  // above, so both encodings of a folder are covered.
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
  // Moves to the root, so a result derived from the working directory would differ between the two
  // calls.
  std::filesystem::current_path("/");
  const std::string after = CMatchDatabase::ExecutableDir();
  // Restored before the checks, so a failing assertion cannot leave the process in the root for
  // the tests that follow.
  std::filesystem::current_path(cwd);
  EXPECT_EQ(before, after);
  ASSERT_FALSE(after.empty());
  // The slash is needed because file names are appended to the folder without a separator.
  EXPECT_EQ(after.back(), '/');
  // The test program itself is looked up under its own name, which proves the folder is the right
  // one and not merely the same twice; renaming the program means changing this name.
  EXPECT_TRUE(std::filesystem::exists(after + "match_database_test"));
}

}  // namespace
}  // namespace vexa
