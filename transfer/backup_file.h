// What writing and restoring a backup share: the file's mark, the page copy between two
// connections and the summary of what a file holds. Internal to transfer/.
#pragma once

#include <sqlite3.h>

#include <string>

#include "store/sqlite/statement.h"
#include "store/status.h"
#include "transfer/user_backup.h"

namespace vexa {

class CMatchDatabase;

// The one door into CMatchDatabase that backups need: its user.db connection.
struct UserBackupAccess {
  static sqlite3* UserData(CMatchDatabase& db);
};

namespace backup_file {

inline constexpr const char* kFormat = "vexa-equip-matcher user data backup 1";
// The backup's own table: the mark, config.ini's text and when the backup was made.
inline constexpr const char* kOwnTable = "VexaBackup";

// Copies every page of `from` into `to` in one step, trying again a few times while another
// connection holds a lock. The destination is written in one transaction: when the copy fails
// it keeps what it had.
Status CopyPages(sqlite3* from, sqlite3* to);

// A failure: `what` (GBK) with the reason in brackets.
BackupOutcome Failed(const std::string& what, const std::string& why);

// "守护石N个，固定装备M件，排除装备K件，收藏配装J个"
std::string Contents(sqlite3* db);

}  // namespace backup_file
}  // namespace vexa
