// Backups of the player's data: user.db and config.ini in one file, and back.
//
// A backup is an SQLite database: a copy of user.db taken with SQLite's online backup (one
// consistent snapshot, also while the desktop program has the file open), plus a table
// VexaBackup holding a format mark, the text of config.ini and when the backup was made.
// Restoring checks all of that first, then copies the snapshot's pages into user.db through
// the same online backup (a program that has user.db open sees the restored data at its next
// read) and replaces config.ini whole; when anything fails, the current data stays.
#pragma once

#include <string>

namespace vexa {

class CMatchDatabase;

struct BackupOutcome {
  bool Done = false;
  std::string Message;  // GBK: what was done, or why not
};

// Writes the backup of `db`'s user.db and of config.ini (as `db`'s paths name it) to `file`,
// replacing that file whole.
BackupOutcome WriteBackup(CMatchDatabase& db, const std::string& file);

// Puts the backup `file` back in place of `db`'s user.db and config.ini. A file that is not a
// backup of this program is refused. A backup made without a config.ini leaves config.ini as
// it is.
BackupOutcome RestoreBackup(CMatchDatabase& db, const std::string& file);

}  // namespace vexa
