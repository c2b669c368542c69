// The share store in one SQLite file in WAL mode, every share committed (and synced) before it
// is answered.
#pragma once

#include <mutex>

#include "share/service/share_store.h"
#include "store/sqlite/statement.h"

struct sqlite3;

namespace vexa::service {

class SqliteShareStore : public ShareStore {
 public:
  // Opens (creating when missing) the file at `path`. Throws std::runtime_error with SQLite's
  // message when it cannot.
  explicit SqliteShareStore(const std::string& path);
  ~SqliteShareStore() override;

  ShareVerdict Add(const SharedBuild& build, const std::string& sender, const std::string& peer,
                   long long now, const StoreLimits& limits) override;
  Result<StoredShare> Find(long long id) override;
  Result<std::vector<StoredShare>> Latest(int count) override;

 private:
  std::mutex mutex_;
  sqlite::Handle db_;
};

}  // namespace vexa::service
