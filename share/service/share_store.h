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

// What one share may not pass: shares a minute per sender and per peer address, and shares
// kept in all.
struct StoreLimits {
  int PerSender = 10;
  int PerAddress = 30;
  long long MaxShares = 1000000;
};

struct ShareVerdict {
  enum Kind { Stored, TooOften, Full, Failed } Kind = Failed;
  long long Id = 0;  // of the share Stored
};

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

  // Stores the build unless `sender` or `peer` (its address) already shared as many builds as
  // the limits allow in the 60 seconds before `now`, or the store holds MaxShares already;
  // `error` then says which. The check and the insert are one transaction, so several
  // instances on one file keep the limits together.
  ShareVerdict Add(const SharedBuild& build, const std::string& sender, const std::string& peer,
                   long long now, const StoreLimits& limits, std::string& error);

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
