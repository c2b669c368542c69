// The share store in one SQLite file in WAL mode, every share committed (and synced) before it
// is answered.
#pragma once

#include <chrono>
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
  // Writes go through one connection, one at a time; reads through another, so that a read
  // never waits behind a post that waits for another writer's lock (WAL readers are not
  // held up by writers).
  std::mutex mutex_;
  sqlite::Handle db_;
  std::chrono::steady_clock::time_point busySince_;  // of the writer's current wait for a lock
  std::mutex readMutex_;
  sqlite::Handle reader_;
};

}  // namespace vexa::service
