// Backups of user.db and config.ini: what is restored is what was backed up, also when another
// program had the data open; what is not a backup is refused and changes nothing.
#include "transfer/user_backup.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "store/match_database.h"
#include "store/user_schema.h"
#include "test_support.h"

namespace vexa {
namespace {

using test::MessageRecorder;
using test::SelectRows;
using test::TempDir;

void MakeCatalogue(const std::string& dir) {
  test::CatalogueBuilder b(dir);
  b.AddSystem(1, "攻击", "gj").AddSkill("攻击强化", 1, 10, "gjqh").AddGrade(1, "兵士护石");
  b.AddPiece(kHead, 1, 1, {{1, 2}}).AddPiece(kBody, 1, 0, {});
}

// Every row of the four tables of user.db.
std::vector<std::string> UserRows(const std::string& dir) {
  std::vector<std::string> rows;
  for (const char* table : {"DefStone", "FixedList", "ExceptList", "FavorMatch"}) {
    for (std::string& row : SelectRows(dir + "user.db", std::string("select * from ") + table)) {
      rows.push_back(std::string(table) + ":" + row);
    }
  }
  return rows;
}

class UserBackupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeCatalogue(dir_.path());
    db_ = std::make_unique<CMatchDatabase>(dir_.path());
    ASSERT_EQ(db_->AddDefStone("护石", "兵士护石", "1", "攻击", "5", "无", "0"), 0);
    ASSERT_EQ(db_->SetUsedDefStone(1), 0);
    ASSERT_EQ(db_->AddToFixedList(kHead, 1), 0);
    ASSERT_EQ(db_->AddToExceptList(kBody, 1), 0);
    ASSERT_EQ(db_->AddFavorMatch("收藏", "备注", {"1", "1", "0", "0", "0"}, StoneSpec{}, 2, 1, 0,
                                 {{5, 1}}),
              0);
    test::WriteFileBytes(dir_.path() + "config.ini", "[Config]\r\nShareServicePort=8080\r\n");
  }

  TempDir dir_;
  MessageRecorder recorder_;
  std::unique_ptr<CMatchDatabase> db_;
};

TEST_F(UserBackupTest, ARestoreGivesBackWhatWasBackedUp) {
  const std::vector<std::string> before = UserRows(dir_.path());
  const std::string backup = dir_.path() + "backup.vexa";
  const BackupOutcome written = WriteBackup(*db_, backup);
  ASSERT_TRUE(written.Done) << written.Message;
  EXPECT_NE(written.Message.find("守护石1个"), std::string::npos);

  // Changed after the backup: a charm more, a list emptied, a build gone, other settings.
  ASSERT_EQ(db_->AddDefStone("新", "兵士护石", "0", "无", "0", "无", "0"), 0);
  ASSERT_EQ(db_->ClearFixedList(), 0);
  ASSERT_EQ(db_->DeleteFavorMatch(1), 0);
  test::WriteFileBytes(dir_.path() + "config.ini", "[Config]\r\nShareServicePort=1\r\n");
  ASSERT_NE(UserRows(dir_.path()), before);

  const BackupOutcome restored = RestoreBackup(*db_, backup);
  ASSERT_TRUE(restored.Done) << restored.Message;
  EXPECT_EQ(UserRows(dir_.path()), before);
  EXPECT_EQ(test::ReadFileBytes(dir_.path() + "config.ini"),
            "[Config]\r\nShareServicePort=8080\r\n");
  // The store goes on working on the restored file, with no trace of the backup's own table.
  std::vector<StoredCharm> charms;
  ASSERT_EQ(db_->ReadCharms(charms), 0);
  EXPECT_EQ(charms.size(), 1u);
  EXPECT_TRUE(SelectRows(dir_.path() + "user.db",
                         "select name from sqlite_master where name = 'VexaBackup'")
                  .empty());
  EXPECT_TRUE(recorder_.messages().empty());
}

// A backup cut off by a kill leaves its temporary file (and its journal) beside the target; the
// next backup to that file removes them, and nothing else.
TEST_F(UserBackupTest, TheNextBackupRemovesWhatAKilledOneLeft) {
  const std::string backup = dir_.path() + "backup.vexa";
  const std::vector<std::string> leftovers = {"backup.vexa.partial-4242-0",
                                              "backup.vexa.partial-4242-0-journal"};
  const std::vector<std::string> others = {"backup.vexa.bak", "other.vexa.partial-4242-0",
                                           "backup.vexa2"};
  for (const std::string& name : leftovers) test::WriteFileBytes(dir_.path() + name, "cut off");
  for (const std::string& name : others) test::WriteFileBytes(dir_.path() + name, "kept");
  const BackupOutcome written = WriteBackup(*db_, backup);
  ASSERT_TRUE(written.Done) << written.Message;
  for (const std::string& name : leftovers) {
    EXPECT_FALSE(std::filesystem::exists(dir_.path() + name)) << name;
  }
  for (const std::string& name : others)
    EXPECT_EQ(test::ReadFileBytes(dir_.path() + name), "kept") << name;
  // And the backup itself leaves none of its own.
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
    EXPECT_EQ(entry.path().filename().string().find(".partial-" + std::to_string(getpid())),
              std::string::npos)
        << entry.path();
  }
}

TEST_F(UserBackupTest, ABackupWhileAnotherProgramWritesTakesTheCommittedData) {
  const std::vector<std::string> committed = UserRows(dir_.path());
  // Another program (the desktop) in the middle of a change that it has not committed.
  CMatchDatabase other(dir_.path());
  {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open((dir_.path() + "user.db").c_str(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, "begin immediate; insert into FixedList values(4, 1);", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    const BackupOutcome written = WriteBackup(*db_, dir_.path() + "backup.vexa");
    EXPECT_TRUE(written.Done) << written.Message;
    ASSERT_EQ(sqlite3_exec(raw, "commit", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
  }
  ASSERT_NE(UserRows(dir_.path()), committed);
  ASSERT_TRUE(RestoreBackup(other, dir_.path() + "backup.vexa").Done);
  EXPECT_EQ(UserRows(dir_.path()), committed);
}

TEST_F(UserBackupTest, WhatIsNotABackupIsRefusedAndChangesNothing) {
  ASSERT_TRUE(WriteBackup(*db_, dir_.path() + "good.vexa").Done);
  // A copy of user.db (no backup mark), text, nothing, a pipe, a backup with another mark.
  test::WriteFileBytes(dir_.path() + "copy.db", test::ReadFileBytes(dir_.path() + "user.db"));
  test::WriteFileBytes(dir_.path() + "text.vexa", "[Config]\r\n");
  ASSERT_EQ(mkfifo((dir_.path() + "pipe.vexa").c_str(), 0600), 0);
  test::WriteFileBytes(dir_.path() + "other.vexa", test::ReadFileBytes(dir_.path() + "good.vexa"));
  test::RunSql(dir_.path() + "other.vexa",
               "update VexaBackup set Content = 'other 2' where Name = 'format'");
  test::WriteFileBytes(dir_.path() + "cut.vexa",
                       test::ReadFileBytes(dir_.path() + "good.vexa").substr(0, 3000));
  // A backup that a newer release made: its data may have a shape this release cannot keep.
  test::WriteFileBytes(dir_.path() + "newer.vexa", test::ReadFileBytes(dir_.path() + "good.vexa"));
  test::RunSql(dir_.path() + "newer.vexa", "PRAGMA user_version = 99");

  ASSERT_EQ(db_->AddDefStone("新", "兵士护石", "0", "无", "0", "无", "0"), 0);
  const std::vector<std::string> now = UserRows(dir_.path());
  const std::string config = test::ReadFileBytes(dir_.path() + "config.ini");
  for (const char* name : {"copy.db", "text.vexa", "missing.vexa", "pipe.vexa", "other.vexa",
                           "cut.vexa", "newer.vexa"}) {
    const BackupOutcome outcome = RestoreBackup(*db_, dir_.path() + name);
    EXPECT_FALSE(outcome.Done) << name;
    EXPECT_FALSE(outcome.Message.empty()) << name;
    EXPECT_EQ(UserRows(dir_.path()), now) << name;
    EXPECT_EQ(test::ReadFileBytes(dir_.path() + "config.ini"), config) << name;
  }
  EXPECT_NE(RestoreBackup(*db_, dir_.path() + "newer.vexa").Message.find("数据版本99"),
            std::string::npos);
  EXPECT_TRUE(recorder_.messages().empty());
}

// A backup is a file from outside. One that holds more than the player's rows, or rows in
// other columns, is refused whole and leaves user.db as it was: no trigger, view, index or
// table of the file ever gets into user.db, and nothing of it runs.
TEST_F(UserBackupTest, BackupsOfAnotherShapeAreRefusedAndNothingOfThemRuns) {
  const std::string good = dir_.path() + "good.vexa";
  ASSERT_TRUE(WriteBackup(*db_, good).Done);
  struct Case {
    const char* name;
    const char* sql;  // what turns the good backup into this one
  };
  const std::vector<Case> cases = {
      {"trigger", "create trigger t after insert on DefStone begin delete from FavorMatch; end"},
      {"view", "create view Saved as select * from FavorMatch"},
      {"index", "create index ByName on DefStone(Name)"},
      {"other table", "create table Extra(x); insert into Extra values(1)"},
      {"charm table of other columns",
       "drop table DefStone; create table DefStone(ID INTEGER PRIMARY KEY, Name text, Level int);"
       "insert into DefStone values(1, 'x', 3)"},
      {"a column more", "alter table DefStone add column Note text"},
      {"generated column",
       "drop table FixedList; create table FixedList(EquipPart int, EquipID int, "
       "Twice int generated always as (EquipID * 2))"},
      {"virtual table", "drop table FixedList; create virtual table FixedList using fts5(a, b)"},
      {"table missing", "drop table ExceptList"},
      {"mark in a view",
       "create table Mark as select * from VexaBackup; drop table VexaBackup;"
       "create view VexaBackup as select * from Mark"},
      // The same names, but the saved builds' ID is no row ID here: it may hold no value, or the
      // same one twice, which user.db would renumber instead of taking.
      {"an ID that is no row ID",
       "create table Old as select * from FavorMatch; drop table FavorMatch;"
       "create table FavorMatch(ID int, Name varchar(50), Remark varchar(400), HeadEquipID int, "
       "BodyEquipID int, ArmEquipID int, WstEquipID int, LegEquipID int, DefStoneLevel int, "
       "DefStoneSlotNum int, StoneSkillRank1ID int, StoneSkillRank1Point int, StoneSkillRank2ID "
       "int, StoneSkillRank2Point int, WeaponSlotNum int, UseSex int, UseOccupation int, "
       "DecoProposal varchar(50));"
       "insert into FavorMatch select * from Old; update FavorMatch set ID = null; drop table Old"},
      {"a column of another type",
       "drop table FixedList; create table FixedList(EquipPart int, EquipID text)"},
      // Rows a charm dialog, the command line or a charm file would never store.
      {"a charm named too long",
       "insert into DefStone values(7, printf('%.*c', 51, 'x'), 1, 0, 0, 0, 0, 0, 0)"},
  };
  ASSERT_EQ(db_->AddDefStone("新", "兵士护石", "0", "无", "0", "无", "0"), 0);
  const std::vector<std::string> now = UserRows(dir_.path());
  const std::string config = test::ReadFileBytes(dir_.path() + "config.ini");
  const std::string schema = "select type, name from sqlite_master order by name";
  const std::vector<std::string> shape = SelectRows(dir_.path() + "user.db", schema);
  std::vector<std::string> messages;
  for (const Case& c : cases) {
    const std::string hostile = dir_.path() + "hostile.vexa";
    std::filesystem::copy_file(good, hostile, std::filesystem::copy_options::overwrite_existing);
    test::RunSql(hostile, c.sql);
    const BackupOutcome outcome = RestoreBackup(*db_, hostile);
    EXPECT_FALSE(outcome.Done) << c.name;
    messages.push_back(outcome.Message);
    EXPECT_EQ(UserRows(dir_.path()), now) << c.name;
    EXPECT_EQ(SelectRows(dir_.path() + "user.db", schema), shape) << c.name;
    EXPECT_EQ(test::ReadFileBytes(dir_.path() + "config.ini"), config) << c.name;
  }
  // Each says why; and a charm added afterwards deletes no saved build.
  EXPECT_EQ(messages[0], "这不是配装器的备份文件，没有恢复（里面有配装器的备份不会有的触发器“t”）");
  EXPECT_EQ(messages[4], "这不是配装器的备份文件，没有恢复（表DefStone的列和数据版本" +
                             std::to_string(NewestUserSchemaVersion()) + "的不同）");
  EXPECT_EQ(messages[8], "这不是配装器的备份文件，没有恢复（缺少表ExceptList）");
  EXPECT_EQ(messages[9], "这不是配装器的备份文件，没有恢复（没有配装器备份的标记）");
  EXPECT_EQ(messages[10], "这不是配装器的备份文件，没有恢复（表FavorMatch的列和数据版本" +
                              std::to_string(NewestUserSchemaVersion()) + "的不同）");
  EXPECT_EQ(messages[12], "这不是配装器的备份文件，没有恢复（守护石7的名称超过50个字）");
  ASSERT_EQ(db_->AddDefStone("又", "兵士护石", "0", "无", "0", "无", "0"), 0);
  EXPECT_EQ(SelectRows(dir_.path() + "user.db", "select count(*) from FavorMatch"),
            std::vector<std::string>{"1"});

  // SQLite's own statistics (a player who ran ANALYZE on user.db) are no code: such a backup
  // restores, and its statistics stay out of user.db.
  test::RunSql(good, "analyze");
  const BackupOutcome analysed = RestoreBackup(*db_, good);
  EXPECT_TRUE(analysed.Done) << analysed.Message;
  EXPECT_EQ(SelectRows(dir_.path() + "user.db", schema), shape);
  EXPECT_TRUE(recorder_.messages().empty());
}

}  // namespace
}  // namespace vexa
