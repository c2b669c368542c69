// The share store in a PostgreSQL database (libpq), for several instances of the service behind
// one reverse proxy. The schema is made (or brought up to date) at start under an advisory lock,
// so instances that start together do not trip over each other. A share's rate check and insert
// run in one transaction that locks the table against other writers, so the limits hold across
// instances; the answer waits for the commit. A connection that breaks is made again with the
// next request; until the database answers, Add says Unavailable and Find and Latest fail
// with the reason. Each call takes at most a few seconds, its wait for the connection included,
// whatever the database does (see postgres_waits.h); a share whose call ran out of time is
// refused by the database should its commit still arrive.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "share/service/postgres_waits.h"
#include "share/service/share_store.h"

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
  // A connection that answers, made again when the last one broke or ran out of time; nullptr
  // while the database cannot be reached by `deadline` (`error` says why).
  PGconn* Connection(pg::Clock::time_point deadline, std::string& error);
  Result<std::vector<StoredShare>> Select(const std::string& where,
                                          const std::vector<std::string>& values);

  // Calls take turns on the connection; a call waits for its turn only until its deadline,
  // and not at all while the last call found the database silent and another is finding out.
  class Turns {
   public:
    bool Take(pg::Clock::time_point deadline);
    void Give(bool silent);

   private:
    std::mutex mutex_;
    std::condition_variable given_;
    bool taken_ = false;
    bool silent_ = false;
  };
  class Turn;

  Turns turns_;
  std::string address_;
  pg::Connection connection_;
};

// `address` with its password, if any, left out: for logs and messages.
std::string RedactedAddress(const std::string& address);

}  // namespace vexa::service
