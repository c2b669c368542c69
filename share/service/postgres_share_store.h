// The share store in a PostgreSQL database (libpq), for several instances of the service behind
// one reverse proxy. The schema is made (or brought up to date) at start under an advisory lock,
// so instances that start together do not trip over each other. A share's rate check and insert
// run in one transaction that locks the table against other writers, so the limits hold across
// instances; the answer waits for the commit. A connection that breaks is made again with the
// next request; until the database answers, Add says Unavailable and Find and Latest fail
// with the reason.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "share/service/share_store.h"

struct pg_conn;

namespace vexa::service {

class PostgresShareStore : public ShareStore {
 public:
  // `address`: postgresql://USER[:PASSWORD]@HOST:PORT/DB (any form libpq takes). Throws
  // std::runtime_error when the database cannot be reached or the schema cannot be made.
  explicit PostgresShareStore(std::string address);
  ~PostgresShareStore() override;

  ShareVerdict Add(const SharedBuild& build, const std::string& sender, const std::string& peer,
                   long long now, const StoreLimits& limits) override;
  Result<StoredShare> Find(long long id) override;
  Result<std::vector<StoredShare>> Latest(int count) override;

 private:
  struct Finisher {
    void operator()(pg_conn* connection) const;
  };
  // A connection that answers, made again when the last one broke; nullptr while the database
  // cannot be reached (`error` says why).
  pg_conn* Connection(std::string& error);
  Result<std::vector<StoredShare>> Select(const std::string& where,
                                          const std::vector<std::string>& values);

  std::mutex mutex_;
  std::string address_;
  std::unique_ptr<pg_conn, Finisher> connection_;
};

// `address` with its password, if any, left out: for logs and messages.
std::string RedactedAddress(const std::string& address);

}  // namespace vexa::service
