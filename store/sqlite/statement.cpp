/*
 * Puts SQLite connections, prepared statements and transactions under owning objects, so that
 * leaving a scope finalizes, closes or rolls back. A Statement remembers how its preparation went,
 * and its binds and steps answer with that code when there is no statement, so a failed prepare
 * surfaces at the first checked call. Column values are read only after Step has returned
 * SQLITE_ROW. Open and ExecScript turn result codes into a Status with SQLite's message, while the
 * classes pass the codes on unchanged.
 */
#include "store/sqlite/statement.h"

#include <sqlite3.h>

namespace vexa::sqlite {

void Closer::operator()(sqlite3* db) const { sqlite3_close(db); }

Result<Handle> Open(const std::string& path, int flags, int busyMs) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
  // SQLite can hand back a connection even when opening fails, so the handle takes it before the
  // result is checked and the early return releases it too.
  Handle db(raw);
  // With no connection at all, as when memory runs out, only the bare code is left to describe.
  if (rc != SQLITE_OK) return Status::IoError(db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(rc));
  sqlite3_busy_timeout(db.get(), busyMs);
  return db;
}

void Statement::Finalizer::operator()(sqlite3_stmt* statement) const {
  sqlite3_finalize(statement);
}

Statement::Statement(sqlite3* db, std::string_view sql) : prepared_(SQLITE_MISUSE) {
  if (!db) return;
  sqlite3_stmt* raw = nullptr;
  // The length is passed because a string_view need not end in a null character.
  prepared_ = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
  statement_.reset(raw);
  // Empty or comment-only text prepares as SQLITE_OK with a null statement; left so, Bind and Step
  // would report success though nothing ran.
  if (prepared_ == SQLITE_OK && !statement_) prepared_ = SQLITE_MISUSE;  // no statement in `sql`
}

Statement::~Statement() = default;

int Statement::Bind(int index, long long value) {
  if (!statement_) return prepared_;
  return sqlite3_bind_int64(statement_.get(), index, value);
}

int Statement::Bind(int index, std::string_view text) {
  if (!statement_) return prepared_;
  // SQLITE_TRANSIENT has SQLite copy the text during the call, so the view may end before Step.
  return sqlite3_bind_text(statement_.get(), index, text.data(), static_cast<int>(text.size()),
                           SQLITE_TRANSIENT);
}

int Statement::BindColumn(int index, const Statement& row, int column) {
  if (!statement_) return prepared_;
  if (!row.statement_) return row.prepared_;
  return sqlite3_bind_value(statement_.get(), index,
                            sqlite3_column_value(row.statement_.get(), column));
}

int Statement::BindAll(const std::vector<Value>& values) {
  // Starting from the preparation's code skips the loop after a failed prepare and reports it even
  // when there are no values.
  int rc = prepared_;
  for (size_t i = 0; rc == SQLITE_OK && i < values.size(); ++i) {
    // Parameters count from 1, so values[0] goes to parameter 1.
    const int index = static_cast<int>(i) + 1;
    rc = std::visit([this, index](const auto& value) { return Bind(index, value); }, values[i]);
  }
  return rc;
}

int Statement::Step() {
  if (!statement_) return prepared_;
  return sqlite3_step(statement_.get());
}

int Statement::Reset() {
  if (!statement_) return prepared_;
  return sqlite3_reset(statement_.get());
}

int Statement::ColumnCount() const {
  return statement_ ? sqlite3_column_count(statement_.get()) : 0;
}

const char* Statement::ColumnName(int column) const {
  return sqlite3_column_name(statement_.get(), column);
}

bool Statement::IsNull(int column) const {
  return sqlite3_column_type(statement_.get(), column) == SQLITE_NULL;
}

long long Statement::Int64(int column) const {
  return sqlite3_column_int64(statement_.get(), column);
}

int Statement::Int(int column) const { return sqlite3_column_int(statement_.get(), column); }

std::string Statement::Text(int column) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_.get(), column));
  if (!text) return {};
  // The byte count is asked for after the text, since reading the text may convert the stored
  // value and change its length. Using the count also keeps embedded null characters.
  return std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement_.get(), column)));
}

// Members are initialised in the order of their declaration, so began_ is set before open_ reads
// it.
Transaction::Transaction(sqlite3* db, const char* begin)
    : db_(db),
      began_(db ? sqlite3_exec(db, begin, nullptr, nullptr, nullptr) : SQLITE_MISUSE),
      open_(began_ == SQLITE_OK) {}

Transaction::~Transaction() {
  if (open_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

int Transaction::Commit() {
  // A transaction that never began repeats its own failure; a second Commit after a successful one
  // gives SQLITE_MISUSE.
  if (!open_) return began_ == SQLITE_OK ? SQLITE_MISUSE : began_;
  const int rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) open_ = false;
  return rc;
}

Status ExecScript(sqlite3* db, const std::string& sql) {
  char* message = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
  if (rc == SQLITE_OK) return Status::Ok();
  // The message is copied before sqlite3_free releases SQLite's buffer.
  std::string error = message ? message : sqlite3_errmsg(db);
  sqlite3_free(message);
  return rc == SQLITE_BUSY || rc == SQLITE_LOCKED ? Status::Busy(std::move(error))
                                                  : Status::IoError(std::move(error));
}

}  // namespace vexa::sqlite
