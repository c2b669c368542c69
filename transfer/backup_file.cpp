/*
 * Copies one open SQLite database over another, and builds the texts that tell the player what was
 * stored or why it failed.
 */
#include "transfer/backup_file.h"

#include <unistd.h>

#include "store/gbk_literals.h"
#include "store/match_database.h"

namespace vexa {

// The handle stays owned by `db`, so callers must not close it; RestoreBackup tests it for null
// first.
sqlite3* UserBackupAccess::UserData(CMatchDatabase& db) { return db.Handle(Connection::UserData); }

namespace backup_file {
namespace {

// A query that fails counts as 0, like an empty table.
long long Count(sqlite3* db, const std::string& table) {
  sqlite::Statement count(db, "select count(*) from " + table);
  return count.Step() == SQLITE_ROW ? count.Int64(0) : 0;
}

}  // namespace

Status CopyPages(sqlite3* from, sqlite3* to) {
  sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
  if (!backup) return Status::IoError(sqlite3_errmsg(to));
  int rc = SQLITE_OK;
  for (int attempt = 0; attempt < 3; ++attempt) {
    // Each step first waits out the connections' busy time-outs.
    rc = sqlite3_backup_step(backup, -1);
    // Only a lock is worth another try; SQLITE_DONE and other errors end the loop.
    if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED) break;
    usleep(50 * 1000);  // (<chrono> has a literal GBK cannot hold)
  }
  const int finished = sqlite3_backup_finish(backup);
  // Both codes are needed: finish does not report a step that ended on a lock.
  if (rc != SQLITE_DONE || finished != SQLITE_OK) {
    return Status::IoError(rc != SQLITE_DONE ? sqlite3_errstr(rc) : sqlite3_errmsg(to));
  }
  return Status::Ok();
}

BackupOutcome Failed(const std::string& what, const std::string& why) {
  return {false, what + "（" + why + "）"};
}

std::string Contents(sqlite3* db) {
  return "守护石" + std::to_string(Count(db, "DefStone")) + "个，固定装备" +
         std::to_string(Count(db, "FixedList")) + "件，排除装备" +
         std::to_string(Count(db, "ExceptList")) + "件，收藏配装" +
         std::to_string(Count(db, "FavorMatch")) + "个";
}

}  // namespace backup_file
}  // namespace vexa
