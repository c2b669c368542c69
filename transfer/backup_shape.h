// The shape a backup must have before anything of it is taken, and the taking of its rows.
//
// A backup is a file from outside: players pass them around, and a file can hold more than
// rows (triggers, views, tables of other columns). Restoring therefore takes only rows: the
// file must first have exactly the shape this program writes at the file's schema version (the
// player's tables with their columns, PendingConfig, the backup's own VexaBackup, and no other
// table, view, trigger or index); then the rows of the player's tables are copied by column name
// into tables this program made itself. Nothing of the file's schema is ever run or kept.
#pragma once

#include <string>
#include <vector>

#include "store/sqlite/statement.h"
#include "store/status.h"

struct sqlite3;

namespace vexa::backup_shape {

struct Table {
  std::string Name;
  std::vector<std::string> Columns;
};

// Makes a connection to a file from outside safe to read: no schema SQL of the file is trusted
// to run functions with side effects, and nothing may write the schema directly.
void Harden(sqlite3* db);

// An empty user.db in memory at schema `version`, made by this release's steps up to it.
Result<sqlite::Handle> EmptyUserData(int version);

// The player's tables of `db` (not SQLite's own, PendingConfig or VexaBackup) with their
// columns, in the order they were made.
std::vector<Table> PlayerTables(sqlite3* db);

// Whether `db` has the backup's own table as this program makes it (Name, Content).
bool HasBackupTable(sqlite3* db);

// Why `backup` differs from the shape of a backup at schema `version`, as a player reads it
// (GBK); empty when it does not differ.
std::string ShapeFault(sqlite3* backup, int version);

// Appends every row of `table` in `from` to the table of that name in `to`, column by column
// by name.
Status CopyRows(sqlite3* from, sqlite3* to, const Table& table);

}  // namespace vexa::backup_shape
