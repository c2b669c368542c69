#include "share/service/postgres_waits.h"

#include <poll.h>

#include <cerrno>

namespace vexa::service::pg {
namespace {

// Waits until `socket` is ready for `events`; false when the deadline passed first. An error of
// poll itself counts as ready: libpq's next call then meets it and says what it is.
bool Ready(int socket, short events, Clock::time_point deadline) {
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd watched{socket, events, 0};
    const int answer = poll(&watched, 1, static_cast<int>(left));
    if (answer > 0 || (answer < 0 && errno != EINTR)) return true;
  }
}

}  // namespace

Connection Connect(const char* const* keys, const char* const* values, Clock::time_point deadline,
                   bool& late) {
  late = false;
  Connection connection(PQconnectStartParams(keys, values, 1));
  if (!connection || PQstatus(connection.get()) == CONNECTION_BAD) return connection;
  // The polling loop of libpq's documentation: wait for what the last step asked for.
  PostgresPollingStatusType step = PGRES_POLLING_WRITING;
  while (step != PGRES_POLLING_OK && step != PGRES_POLLING_FAILED) {
    const short events = step == PGRES_POLLING_READING ? POLLIN : POLLOUT;
    if (!Ready(PQsocket(connection.get()), events, deadline)) {
      late = true;
      return connection;
    }
    step = PQconnectPoll(connection.get());
  }
  // Statements are then sent without waiting in the library (Run flushes them); should the mode
  // not be taken, a send may wait for a full socket to drain, which a small statement never meets.
  if (step == PGRES_POLLING_OK) PQsetnonblocking(connection.get(), 1);
  return connection;
}

Result Run(PGconn* connection, const char* sql, const std::vector<std::string>& values,
           Clock::time_point deadline, bool& late) {
  late = false;
  std::vector<const char*> pointers;
  for (const std::string& value : values) pointers.push_back(value.c_str());
  if (!PQsendQueryParams(connection, sql, static_cast<int>(pointers.size()), nullptr,
                         pointers.data(), nullptr, nullptr, 0)) {
    return nullptr;
  }
  // Sending may wait for the server to take what it was sent, and has to read meanwhile.
  for (int flushed = PQflush(connection); flushed != 0; flushed = PQflush(connection)) {
    if (flushed < 0) return nullptr;
    if (!Ready(PQsocket(connection), POLLIN | POLLOUT, deadline)) {
      late = true;
      return nullptr;
    }
    if (!PQconsumeInput(connection)) return nullptr;
  }
  // One statement has one result; the library wants to be read until it says there is none.
  Result first;
  for (;;) {
    while (PQisBusy(connection)) {
      if (!Ready(PQsocket(connection), POLLIN, deadline)) {
        late = true;
        return nullptr;
      }
      if (!PQconsumeInput(connection)) return nullptr;
    }
    Result next(PQgetResult(connection));
    if (!next) return first;
    if (!first) first = std::move(next);
  }
}

}  // namespace vexa::service::pg
