// libpq calls whose every wait ends at a deadline: connecting, sending a statement and reading
// its result poll the connection's socket instead of blocking in the library, so that a database
// that stopped answering (a server hung, a host gone without a word) costs the caller the time
// left to it and no more. A connection that ran out of time is in an unknown state (a statement
// may be on its way or half answered) and is only good for PQfinish.
#pragma once

#include <libpq-fe.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace vexa::service::pg {

using Clock = std::chrono::steady_clock;

struct ResultClearer {
  void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultClearer>;

struct Finisher {
  void operator()(PGconn* connection) const { PQfinish(connection); }
};
using Connection = std::unique_ptr<PGconn, Finisher>;

// Connects as PQconnectdbParams does (`keys` and `values` end with nullptr), in non-blocking
// mode. The connection comes back whatever its state: CONNECTION_OK when it is made; otherwise
// PQerrorMessage says why, and `late` is set when the deadline passed first. nullptr only when
// libpq is out of memory.
Connection Connect(const char* const* keys, const char* const* values, Clock::time_point deadline,
                   bool& late);

// Runs one statement `sql` with `values` bound as text parameters $1, $2, ... on a connection
// from Connect. nullptr when the statement could not be sent or its result not read (the
// connection broke: PQerrorMessage says why), with `late` set when the deadline passed first.
Result Run(PGconn* connection, const char* sql, const std::vector<std::string>& values,
           Clock::time_point deadline, bool& late);

}  // namespace vexa::service::pg
