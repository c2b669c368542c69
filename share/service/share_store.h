// Where the share service keeps the shared builds: one SQLite file in WAL mode, every share
// committed (and synced) before its address is answered, so a restart or a kill loses nothing
// that was acknowledged. Safe to use from the server's threads.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "share/service/shared_build.h"

struct sqlite3;

namespace vexa::service {

struct StoredShare {
  long long Id = 0;
  long long Created = 0;  // seconds since the epoch
  SharedBuild Build;
};

class ShareStore {
 public:
  // Opens (creating when missing) the file at `path`. Throws std::runtime_error with SQLite's
  // message when it cannot.
  explicit ShareStore(const std::string& path);
  ~ShareStore();
  ShareStore(const ShareStore&) = delete;
  ShareStore& operator=(const ShareStore&) = delete;

  // Stores the build unless `sender` already shared `limit` builds in the 60 seconds before
  // `now`. Returns the new ID, 0 when the sender is over the limit, -1 on a database failure
  // (with `error`).
  long long Add(const SharedBuild& build, const std::string& sender, long long now, int limit,
                std::string& error);

  std::optional<StoredShare> Find(long long id);
  // The newest first.
  std::vector<StoredShare> Latest(int count);

 private:
  struct Closer {
    void operator()(sqlite3* db) const;
  };
  std::mutex mutex_;
  std::unique_ptr<sqlite3, Closer> db_;
};

}  // namespace vexa::service
