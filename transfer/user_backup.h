// Backups of the player's data: user.db and config.ini in one file, and back.
//
// A backup is an SQLite database: a copy of user.db taken with SQLite's online backup (one
// consistent snapshot, also while the desktop program has the file open), plus a table
// VexaBackup holding a format mark, the text of config.ini and when the backup was made.
// Restoring treats the file as data from outside: it takes the rows of the player's tables
// only, after the file has shown exactly the shape of a backup (backup_shape.h), and puts them
// into user.db in one transaction together with config.ini's text, which then replaces
// config.ini whole (pending_config.h). A program that has user.db open sees the restored data at
// its next read. When anything fails before that transaction, the current data stay; after
// it, a kill leaves nothing in between: the next start finishes config.ini.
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
