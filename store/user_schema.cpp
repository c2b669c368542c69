#include "store/user_schema.h"

#include <sqlite3.h>

#include "store/gbk_literals.h"
#include "store/sqlite/statement.h"

namespace vexa {
namespace {

bool HoldsTheFirstTables(sqlite3* db) {
  for (const char* table : kUserTables) {
    sqlite::Statement has(db, "select 1 from sqlite_master where type = 'table' and name = ?");
    if (has.Bind(1, table) != SQLITE_OK || has.Step() != SQLITE_ROW) return false;
  }
  return true;
}

}  // namespace

const std::vector<SchemaStep>& UserSchemaSteps() {
  static const std::vector<SchemaStep> kSteps = {
      // The first release's tables; IF NOT EXISTS heals a file that a first start left half
      // made (killed in between, or two first starts at once) without touching stored rows.
      {1,
       "CREATE TABLE IF NOT EXISTS DefStone(ID INTEGER PRIMARY KEY, Name varchar(50), "
       "StoneLevel int, SlotNum int, SkillRankID1 int, SkillRankPoint1 int, SkillRankID2 int, "
       "SkillRankPoint2 int, isUsed int);"
       "CREATE TABLE IF NOT EXISTS FixedList(EquipPart int, EquipID int);"
       "CREATE TABLE IF NOT EXISTS ExceptList(EquipPart int, EquipID int);"
       "CREATE TABLE IF NOT EXISTS FavorMatch(ID INTEGER PRIMARY KEY, Name varchar(50), "
       "Remark varchar(400), HeadEquipID int, BodyEquipID int, ArmEquipID int, WstEquipID int, "
       "LegEquipID int, DefStoneLevel int, DefStoneSlotNum int, StoneSkillRank1ID int, "
       "StoneSkillRank1Point int, StoneSkillRank2ID int, StoneSkillRank2Point int, "
       "WeaponSlotNum int, UseSex int, UseOccupation int, DecoProposal varchar(50));"},
      // config.ini's text while a restore puts it in place: stored in the same transaction as
      // the restored rows, so that a restore cut off between user.db and config.ini is
      // completed at the next start instead of leaving one file old and the other new.
      {2, "CREATE TABLE IF NOT EXISTS PendingConfig(Content text NOT NULL);"},
      // Searches kept by name to run again, and the last requests searched, newest last. A
      // request is its text (search_request.h), so that a later release can add to it.
      {3,
       "CREATE TABLE IF NOT EXISTS SavedSearch(ID INTEGER PRIMARY KEY, "
       "Name varchar(50) NOT NULL UNIQUE, Request text NOT NULL);"
       "CREATE TABLE IF NOT EXISTS RecentSearch(ID INTEGER PRIMARY KEY, Request text NOT NULL);"},
  };
  return kSteps;
}

int NewestUserSchemaVersion() { return UserSchemaSteps().back().Version; }

Result<int> UserSchemaVersionOf(sqlite3* db) {
  sqlite::Statement read(db, "PRAGMA user_version");
  if (read.Step() != SQLITE_ROW) return Status::IoError(db ? sqlite3_errmsg(db) : "no database");
  const int version = read.Int(0);
  if (version == 0 && HoldsTheFirstTables(db)) return 1;
  return version;
}

SchemaOutcome MigrateUserSchema(sqlite3* db, const std::vector<SchemaStep>& steps) {
  SchemaOutcome outcome;
  const Result<int> version = UserSchemaVersionOf(db);
  if (!version.IsOk()) {
    outcome.Version = -1;
    outcome.Error = version.Message();
    return outcome;
  }
  outcome.Version = *version;
  const int newest = steps.empty() ? 0 : steps.back().Version;
  if (outcome.Version > newest) {
    outcome.Newer = true;
    outcome.Error = NewerSchemaMessage("这个文件", outcome.Version);
    return outcome;
  }
  for (const SchemaStep& step : steps) {
    if (step.Version <= outcome.Version) continue;
    sqlite::Transaction transaction(db, "BEGIN IMMEDIATE");
    Status stepped = transaction.Began() == SQLITE_OK ? sqlite::ExecScript(db, step.Sql)
                                                      : Status::Busy(sqlite3_errmsg(db));
    if (stepped.IsOk()) {
      stepped = sqlite::ExecScript(db, "PRAGMA user_version = " + std::to_string(step.Version));
    }
    if (stepped.IsOk() && transaction.Commit() != SQLITE_OK) {
      stepped = Status::IoError(sqlite3_errmsg(db));
    }
    if (!stepped.IsOk()) {
      outcome.Error =
          "数据版本" + std::to_string(step.Version) + "的更新失败：" + stepped.Message();
      return outcome;  // the transaction rolls back: the file stays at the version before
    }
    outcome.Version = step.Version;
  }
  outcome.Done = true;
  return outcome;
}

std::string NewerSchemaMessage(const std::string& what, int version) {
  return what + "是更新版本的配装器写的（数据版本" + std::to_string(version) +
         "，这个版本只认识到" + std::to_string(NewestUserSchemaVersion()) +
         "），为免损坏数据，没有改动它；请使用更新版本的配装器";
}

}  // namespace vexa
