// user.db's shape by number (SQLite's PRAGMA user_version) and the steps between the numbers.
//
// Version 1 is the first release's four tables (DefStone, FixedList, ExceptList, FavorMatch);
// version 2 adds PendingConfig; version 3 SavedSearch and RecentSearch.
// Each later version is one step from the one before: SQL run in one transaction together with
// the new number, so that a file is always at one version or the next, never between. A file
// at version 0 is one written before versions were kept (or a new, empty one): when it holds
// the four tables it already is version 1 and is left as it is (a read-only file still opens);
// otherwise step 1 makes what is missing. A file of a newer version than the steps know was
// written by a newer release and is never changed.
#pragma once

#include <string>
#include <vector>

#include "store/status.h"

struct sqlite3;

namespace vexa {

// The first release's four tables, which every version keeps.
inline constexpr const char* kUserTables[] = {"DefStone", "FixedList", "ExceptList", "FavorMatch"};
// Version 2's bookkeeping table (see store/pending_config.h): not the player's data, so never
// backed up as such nor restored.
inline constexpr const char* kPendingConfigTable = "PendingConfig";

struct SchemaStep {
  int Version = 0;  // what the step brings the file to: the one before plus one
  std::string Sql;  // one or more statements
};

// The steps of this release, in order; the last one's version is the newest it writes.
const std::vector<SchemaStep>& UserSchemaSteps();
int NewestUserSchemaVersion();

struct SchemaOutcome {
  bool Done = false;
  int Version = 0;     // the file's version afterwards (as it reads, when not Done)
  bool Newer = false;  // refused: a newer release wrote it
  std::string Error;   // GBK, why not Done
};

// The version `db` is at: its user_version, or 1 for a file of version 0 that holds the four
// tables. IoError with SQLite's reason when it cannot be read.
Result<int> UserSchemaVersionOf(sqlite3* db);

// Brings `db` to the last version of `steps`, one step at a time, each in a transaction begun
// with BEGIN IMMEDIATE. A step that fails is rolled back and ends the run: the file stays at the
// version before it. A file newer than `steps` know is refused and not changed.
SchemaOutcome MigrateUserSchema(sqlite3* db, const std::vector<SchemaStep>& steps);

// The message for a file (`what`, GBK: "用户数据文件“…”" or "这个备份") that a newer release wrote.
std::string NewerSchemaMessage(const std::string& what, int version);

}  // namespace vexa
