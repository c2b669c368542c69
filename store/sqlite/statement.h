// A small layer over SQLite's C API, shared by the planner's store and the share service (which
// links nothing else of the planner): one prepared statement with checked binds and typed
// columns, and a transaction that rolls back unless committed. Result codes are SQLite's.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "store/status.h"

struct sqlite3;
struct sqlite3_stmt;

namespace vexa::sqlite {

// Closes a connection when its owner lets it go (sqlite3_close; a connection with statements
// still open is then closed by SQLite when the last of them is finalized).
struct Closer {
  void operator()(sqlite3* db) const;
};
// The owner of an SQLite connection: every connection the program opens is held by one.
using Handle = std::unique_ptr<sqlite3, Closer>;

// Opens `path` with `flags` (SQLITE_OPEN_...), waiting up to `busyMs` for another writer's
// lock at each statement. IoError with SQLite's reason when it cannot be opened.
Result<Handle> Open(const std::string& path, int flags, int busyMs = 5000);

// A value bound to a statement parameter.
using Value = std::variant<long long, std::string>;

class Statement {
 public:
  // Prepares the first statement of `sql` on `db` (which may be null: then nothing is
  // prepared and every call answers SQLITE_MISUSE).
  Statement(sqlite3* db, std::string_view sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // SQLITE_OK when the statement was prepared, otherwise why not.
  [[nodiscard]] int Prepared() const { return prepared_; }

  // Bind the parameter at `index` (from 1); text is copied.
  [[nodiscard]] int Bind(int index, long long value);
  [[nodiscard]] int Bind(int index, std::string_view text);
  // Binds the value in `column` of `row`'s current row as it is (any type, NULL too): how a row
  // goes from one connection to another.
  [[nodiscard]] int BindColumn(int index, const Statement& row, int column);
  // Binds `values` to parameters 1, 2, ... in order; stops at the first failure.
  [[nodiscard]] int BindAll(const std::vector<Value>& values);

  // SQLITE_ROW with a row to read, SQLITE_DONE at the end, otherwise the failure.
  [[nodiscard]] int Step();
  // Makes the statement ready to run again, bindings kept. Returns the last step's failure, if
  // any.
  int Reset();

  // Columns of the current row.
  int ColumnCount() const;
  const char* ColumnName(int column) const;
  bool IsNull(int column) const;
  long long Int64(int column) const;
  int Int(int column) const;
  std::string Text(int column) const;  // the empty text for NULL

 private:
  struct Finalizer {
    void operator()(sqlite3_stmt* statement) const;
  };
  std::unique_ptr<sqlite3_stmt, Finalizer> statement_;
  int prepared_;
};

// BEGIN (or another beginning, such as "BEGIN IMMEDIATE") on construction; ROLLBACK on
// destruction unless Commit succeeded.
class Transaction {
 public:
  explicit Transaction(sqlite3* db, const char* begin = "BEGIN");
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  // SQLITE_OK when the transaction began, otherwise why not.
  [[nodiscard]] int Began() const { return began_; }
  // Commits a transaction that began; its failure leaves it to be rolled back.
  [[nodiscard]] int Commit();

 private:
  sqlite3* db_;
  int began_;
  bool open_;
};

// Runs every statement of `sql` (our own text, no parameters). False with SQLite's message in
// `error` when one fails; those before it stay done.
Status ExecScript(sqlite3* db, const std::string& sql);

}  // namespace vexa::sqlite
