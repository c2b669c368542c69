/*
 * Builds the backup in a temporary file and moves it into place as the last step, so a failure
 * before that leaves an earlier backup as it was. WriteBackup reads config.ini first, then copies
 * the pages of user.db, adds the VexaBackup table to the copy, closes it and commits the
 * replacement.
 */
#include "transfer/user_backup.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>
#include <vector>

#include "store/file_read.h"
#include "store/file_replace.h"
#include "store/gbk_literals.h"
#include "store/match_database.h"
#include "store/sqlite/statement.h"
#include "transfer/backup_file.h"

namespace vexa {

namespace {

constexpr size_t kMaxConfigBytes = 1 << 20;

}  // namespace

BackupOutcome WriteBackup(CMatchDatabase& db, const std::string& file) {
  const std::string what = "备份失败，没有写入备份文件";
  sqlite3* userData = UserBackupAccess::UserData(db);
  if (!userData) return backup_file::Failed(what, "user.db没有打开");
  // Stays empty when there is no config.ini, which is allowed. A file that exists but cannot be
  // read stops the backup, since it would otherwise be left out unnoticed.
  std::optional<std::string> config;
  {
    Result<std::string> text = ReadWholeFile(db.Paths().Config, kMaxConfigBytes);
    if (text.IsOk()) {
      config = std::move(text).Value();
    } else if (access(db.Paths().Config.c_str(), F_OK) == 0) {
      return backup_file::Failed(what, "无法读取config.ini：" + text.Message());
    }
  }
  // The cleanup, the temporary file and the replacement must all use this one resolved path.
  const std::string target = ResolveLinks(file);
  // What a backup to this file cut off by a kill left beside it goes now.
  RemoveLeftoverTemporaries(target);
  const Result<std::string> made = CreateTemporaryFor(target);
  if (!made.IsOk()) return backup_file::Failed(what, made.Message());
  const std::string& temporary = *made;
  // From here until the commit, failures must leave through this, or the temporary file stays
  // behind.
  auto fail = [&](const std::string& why) {
    unlink(temporary.c_str());
    return backup_file::Failed(what, why);
  };
  std::string contents;
  {
    Result<sqlite::Handle> opened = sqlite::Open(temporary, SQLITE_OPEN_READWRITE);
    if (!opened.IsOk()) return fail(opened.Message());
    sqlite::Handle copy = std::move(opened).Value();
    if (const Status copied = backup_file::CopyPages(userData, copy.get()); !copied.IsOk()) {
      return fail(copied.Message());
    }
    // Must follow the page copy: SQLite's online backup overwrites the whole destination database,
    // so a table made earlier would be lost.
    const Status table = sqlite::ExecScript(
        copy.get(), "create table VexaBackup(Name text primary key, Content text)");
    if (!table.IsOk()) return fail(table.Message());
    char created[32] = {};
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    std::strftime(created, sizeof created, "%Y-%m-%dT%H:%M:%SZ", &utc);
    std::vector<std::pair<std::string, std::string>> rows = {{"format", backup_file::kFormat},
                                                             {"created", created}};
    if (config) rows.emplace_back("config.ini", *config);
    for (const auto& [name, content] : rows) {
      // The statement lives for one round only, because sqlite3_close refuses a connection that
      // still has unfinalised statements.
      sqlite::Statement insert(copy.get(), "insert into VexaBackup values(?, ?)");
      if (insert.Bind(1, name) != SQLITE_OK || insert.Bind(2, content) != SQLITE_OK ||
          insert.Step() != SQLITE_DONE) {
        return fail(sqlite3_errmsg(copy.get()));
      }
    }
    contents = backup_file::Contents(copy.get());
    // release() gives up ownership so that the handle is not closed twice. Closing by hand lets an
    // error here count as a failed backup before the file is moved into place.
    if (sqlite3_close(copy.release()) != SQLITE_OK) return fail("cannot close the backup");
  }
  if (const Status committed = CommitReplacement(temporary, target); !committed.IsOk()) {
    return backup_file::Failed(what, committed.Message());
  }
  return {true, "备份完成：" + contents + (config ? "，以及config.ini" : "")};
}

}  // namespace vexa
