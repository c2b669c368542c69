// Where the share service keeps the shared builds. Two back ends: one SQLite file (the default,
// for a small group on one host) and a PostgreSQL database that several instances share. Either
// way a share is committed before its address is answered, so a restart or a kill loses nothing
// that was acknowledged, and the rate limits are checked in the same transaction as the insert,
// so they hold across every instance on one database. Safe to use from the server's threads.
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "share/service/shared_build.h"
#include "store/status.h"

namespace vexa::service {

// What one share may not pass: shares a minute per sender and per peer address, and shares
// kept in all.
struct StoreLimits {
  int PerSender = 10;
  int PerAddress = 30;
  long long MaxShares = 1000000;
};

struct ShareVerdict {
  // Unavailable: the database cannot be reached just now (nothing was stored; the service
  // answers 503 and tries again with the next request).
  enum Kind { Stored, TooOften, Full, Failed, Unavailable } Kind = Failed;
  long long Id = 0;    // of the share Stored
  std::string Reason;  // why it was not Stored, for the log
};

struct StoredShare {
  long long Id = 0;
  long long Created = 0;  // seconds since the epoch
  SharedBuild Build;
};

class ShareStore {
 public:
  virtual ~ShareStore() = default;

  // Stores the build unless `sender` or `peer` (its address) already shared as many builds as
  // the limits allow in the 60 seconds before `now`, or the store holds MaxShares already;
  // the verdict's Reason then says which.
  virtual ShareVerdict Add(const SharedBuild& build, const std::string& sender,
                           const std::string& peer, long long now, const StoreLimits& limits) = 0;

  // The share `id`: NotFound when there is none; another code (with the reason) when the
  // database could not be read just now.
  virtual Result<StoredShare> Find(long long id) = 0;
  // The newest first; a failed read as for Find.
  virtual Result<std::vector<StoredShare>> Latest(int count) = 0;
};

// The store `database` names: a postgresql:// (or postgres://) address, or else the path of an
// SQLite file (created when missing). The schema is created, or brought up to date, at once.
// IoError with the reason when the store cannot be opened.
Result<std::unique_ptr<ShareStore>> OpenShareStore(const std::string& database);

// Whether `database` names a PostgreSQL database rather than an SQLite file.
bool IsPostgresAddress(const std::string& database);

}  // namespace vexa::service
