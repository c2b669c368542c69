#include "store/query_result.h"

#include "store/atoi.h"

namespace vexa {

bool CQueryResult::MoveNext() {
  if (cursor_ >= rows_.size()) {
    current_ = kNone;
    return false;
  }
  current_ = cursor_++;
  return true;
}

const std::string& CQueryResult::GetField(std::string_view column) const {
  static const std::string kEmpty;
  if (current_ == kNone) return kEmpty;
  const QueryRow& row = rows_[current_];
  auto it = row.find(column);
  return it == row.end() ? kEmpty : it->second;
}

int CQueryResult::GetInt(std::string_view column) const { return AtoI(GetField(column)); }

void CQueryResult::AppendRows(std::vector<QueryRow>&& rows) {
  // Appending may move the vector; current_ is an index, so it stays valid.
  for (auto& row : rows) rows_.push_back(std::move(row));
  cursor_ = 0;
}

}  // namespace vexa
