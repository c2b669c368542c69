/*
 * Keeps a config.ini text in the PendingConfig table until it has replaced the file on disk.
 * Finishing goes in a fixed order under one write transaction: read the row, put the file in
 * place, delete the row, commit. A stop before the commit leaves the row, so the next call just
 * places the same text again.
 */
#include "store/pending_config.h"

#include <sqlite3.h>
#include <unistd.h>

#include "store/file_replace.h"
#include "store/sqlite/statement.h"

namespace vexa {

Status StagePendingConfig(sqlite3* userData, const std::string& content) {
  // Clearing first leaves a single row, which is why FinishPendingConfig steps its select only
  // once.
  if (Status cleared = sqlite::ExecScript(userData, "delete from PendingConfig"); !cleared.IsOk()) {
    return cleared;
  }
  sqlite::Statement insert(userData, "insert into PendingConfig(Content) values(?)");
  if (insert.Bind(1, content) != SQLITE_OK || insert.Step() != SQLITE_DONE) {
    return Status::IoError(sqlite3_errmsg(userData));
  }
  return Status::Ok();
}

Status FinishPendingConfig(sqlite3* userData, const std::string& configPath,
                           const std::string& written) {
  auto dropWritten = [&written] {
    if (!written.empty()) unlink(written.c_str());
  };
  if (written.empty()) {
    // Nearly every start finds nothing recorded: that is read without taking the write lock.
    sqlite::Statement any(userData, "select 1 from PendingConfig limit 1");
    const int found = any.Step();
    if (found == SQLITE_DONE) return Status::Ok();
    if (found != SQLITE_ROW) return Status::IoError(sqlite3_errmsg(userData));
  }
  sqlite::Transaction transaction(userData, "BEGIN IMMEDIATE");
  if (transaction.Began() != SQLITE_OK) {
    dropWritten();
    return Status::Busy(sqlite3_errmsg(userData));
  }
  std::string content;
  {
    // Read under the write lock, because another program may have finished the job since the
    // unlocked check; no row then means success, and the temporary file is dropped.
    sqlite::Statement read(userData, "select Content from PendingConfig");
    const int stepped = read.Step();
    if (stepped != SQLITE_ROW) {
      dropWritten();
      return stepped == SQLITE_DONE ? Status::Ok() : Status::IoError(sqlite3_errmsg(userData));
    }
    content = read.Text(0);
  }
  const Status placed = written.empty() ? ReplaceFile(configPath, content)
                                        : CommitReplacement(written, ResolveLinks(configPath));
  // Returning without a commit keeps the row for a later attempt.
  if (!placed.IsOk()) return placed;
  if (Status forgotten = sqlite::ExecScript(userData, "delete from PendingConfig");
      !forgotten.IsOk()) {
    return forgotten;
  }
  if (transaction.Commit() != SQLITE_OK) return Status::IoError(sqlite3_errmsg(userData));
  return Status::Ok();
}

}  // namespace vexa
