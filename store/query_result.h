// The rows of one query, read through a cursor.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "store/value_ranges.h"

namespace vexa {

// A row maps column names to value texts; SQL NULL is stored as the text "NULL". Column names
// are looked up without making a string of them.
using QueryRow = std::map<std::string, std::string, std::less<>>;

// Created empty by the caller, filled by CMatchDatabase::Query, and owner of its rows.
// Not shared between threads: every query collects into a result of its own.
class CQueryResult {
 public:
  CQueryResult() = default;

  // Makes the row at the cursor current and advances the cursor. When no row is left,
  // clears the current row and returns false.
  bool MoveNext();

  // The value of `column` in the current row; the empty text when there is no current row or
  // the row has no such column.
  const std::string& GetField(std::string_view column) const;
  // The same value read as a number, as the program reads every number it stores (AtoI: 0 for
  // no value, clamped to the int range); `range` clamps it further.
  int GetInt(std::string_view column) const;
  int GetInt(std::string_view column, ValueRange range) const {
    return range.Clamp(GetInt(column));
  }

  // The next MoveNext starts again at the first row.
  void Rewind() { cursor_ = 0; }

  // Appends rows collected by one query and sets the cursor to the first of all rows; the
  // current row stays as it was.
  void AppendRows(std::vector<QueryRow>&& rows);

  size_t RowCount() const { return rows_.size(); }
  bool Empty() const { return rows_.empty(); }
  const std::vector<QueryRow>& Rows() const { return rows_; }

 private:
  std::vector<QueryRow> rows_;
  // Index of the current row in rows_, or npos for none.
  size_t current_ = kNone;
  size_t cursor_ = 0;
  static constexpr size_t kNone = static_cast<size_t>(-1);
};

}  // namespace vexa
