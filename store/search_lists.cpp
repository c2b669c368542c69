// The searches the player keeps in user.db: saved by name, and the last ones searched.
#include <string>

#include "store/match_database.h"
#include "store/user_rows.h"

namespace vexa {

int CMatchDatabase::ReadSavedSearches(std::vector<SavedSearchRow>& searches) {
  CQueryResult rows;
  // The result is kept rather than returned at once, so that rows delivered before a failure still
  // reach the caller.
  const int failed = ReturnCode(
      Run(Connection::UserData, "select ID, Name, Request from SavedSearch order by ID", &rows));
  // Replaces whatever the caller's vector held, also after a failure.
  searches = SavedSearchRowsOf(rows);
  return failed;
}

int CMatchDatabase::SaveSearch(const std::string& name, const std::string& request) {
  // On a name already stored, the upsert changes only Request. The row keeps its ID, and with it
  // its place in ReadSavedSearches; deleting and inserting again could move it to the end.
  return ReturnCode(RunBound(Connection::UserData,
                             "insert into SavedSearch(Name, Request) values(?, ?) "
                             "on conflict(Name) do update set Request = excluded.Request",
                             {name, request}, nullptr));
}

int CMatchDatabase::DeleteSavedSearch(const std::string& name) {
  // A name that is not stored deletes no row and still returns 0.
  return ReturnCode(
      RunBound(Connection::UserData, "delete from SavedSearch where Name = ?", {name}, nullptr));
}

int CMatchDatabase::ReadRecentSearches(std::vector<std::string>& requests) {
  CQueryResult rows;
  const int failed = ReturnCode(
      Run(Connection::UserData, "select Request from RecentSearch order by ID desc", &rows));
  // Unlike the query results, which are appended to, the list starts afresh on each call.
  requests.clear();
  rows.Rewind();
  while (rows.MoveNext()) requests.push_back(rows.GetField("Request"));
  return failed;
}

int CMatchDatabase::RecordRecentSearch(const std::string& request) {
  // The three statements go together: the list never holds a request twice nor more than its
  // number.
  sqlite::Transaction transaction = BeginChange();
  // The && chain stops at the first failure, and the transaction's destructor then rolls back the
  // earlier steps. Deleting an equal request first gives the repeated one a new row instead of a
  // second copy. With 20 rows stored, an unseen request makes 21 and the last delete drops the
  // lowest ID; a repeated one goes 19, then 20, and nothing more is dropped.
  return ReturnCode(Checked(Connection::UserData, transaction.Began(), true) &&
                    RunBound(Connection::UserData, "delete from RecentSearch where Request = ?",
                             {request}, nullptr) &&
                    RunBound(Connection::UserData, "insert into RecentSearch(Request) values(?)",
                             {request}, nullptr) &&
                    RunBound(Connection::UserData,
                             "delete from RecentSearch where ID not in "
                             "(select ID from RecentSearch order by ID desc limit ?)",
                             {static_cast<long long>(kRecentSearches)}, nullptr) &&
                    Checked(Connection::UserData, transaction.Commit(), true));
}

}  // namespace vexa
