#include "share/service/share_server.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>

#include "share/service/share_pages.h"
#include "share/service/static_site.h"
#include "share/service/store_workers.h"

namespace vexa::service {
namespace {

// What a 503 answer asks the client to wait before it tries again.
constexpr const char* kRetryAfterSeconds = "5";

constexpr int kOverviewCount = 50;
constexpr unsigned kThreads = 4;
// Store calls run on workers of their own, reads and posts apart (a read never queues behind
// posts waiting for a writer's lock). A call bounds its own wait for the database, and a
// request that found its workers busy for this long is answered busy at once.
constexpr unsigned kReaders = 2;
constexpr unsigned kWriters = 2;
constexpr std::chrono::milliseconds kMostWorkerWait{1000};

using Clock = std::chrono::steady_clock;

// Wall-clock time, because it is stored with a share and must mean the same after a restart. The
// deadlines use the steady Clock instead, so setting the system time cuts no connection.
long long Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// A null address or a family other than IPv4 and IPv6 leaves the text at "?". The buffer has the
// IPv6 length, which is also enough for IPv4.
std::string AddressText(const sockaddr* address) {
  char text[INET6_ADDRSTRLEN] = "?";
  if (!address) return text;
  if (address->sa_family == AF_INET) {
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
  } else if (address->sa_family == AF_INET6) {
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text,
              sizeof text);
  }
  return text;
}

// "http://address:port" of the local end of a connection: where the request arrived.
std::string LocalRoot(int fd) {
  sockaddr_storage local{};
  socklen_t length = sizeof local;
  // The empty string on failure is what makes RootOf fall back to the configured address.
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) return {};
  const auto* address = reinterpret_cast<const sockaddr*>(&local);
  const int port = address->sa_family == AF_INET6
                       ? ntohs(reinterpret_cast<const sockaddr_in6*>(address)->sin6_port)
                       : ntohs(reinterpret_cast<const sockaddr_in*>(address)->sin_port);
  const std::string host = AddressText(address);
  return "http://" + (address->sa_family == AF_INET6 ? "[" + host + "]" : host) + ":" +
         std::to_string(port);
}

// An answer made by a store worker, away from the event loop, which then queues it.
struct Prepared {
  unsigned Status = MHD_HTTP_INTERNAL_SERVER_ERROR;
  const char* Type = "text/plain";
  std::string Body;
  size_t BodyBytes = 0;  // of the request, for the log
  std::string Refusal;
};

// What one request has gathered between the handler's calls.
struct RequestState {
  std::string Body;
  bool Refused = false;  // an answer is queued already
  // The connection waits for a store worker, which fills Ready and then resumes it.
  bool Suspended = false;
  std::mutex ReadyMutex;
  std::optional<Prepared> Ready;
};

// The request of a connection answered before its headers were read (too many query
// arguments): it is never handled, and there is nothing of it to free.
RequestState& AnsweredEarly() {
  static RequestState answered;
  return answered;
}

size_t QueryArgumentsOf(const char* uri) {
  const char* query = std::strchr(uri, '?');
  if (!query) return 0;
  return 1 + static_cast<size_t>(std::count(query + 1, query + std::strlen(query), '&'));
}

// What a header may be: its name a token (RFC 9110). (A NUL inside a value cannot be told:
// libmicrohttpd hands the value over as a C string that ends at it, for its own framing too.)
bool WellFormedHeader(const char* key, size_t keySize, const char* value, size_t valueSize) {
  static constexpr std::string_view kTokenMarks = "!#$%&'*+-.^_`|~";
  if (keySize == 0 || std::strlen(key) != keySize) return false;
  for (size_t i = 0; i < keySize; ++i) {
    const unsigned char c = static_cast<unsigned char>(key[i]);
    if (!std::isalnum(c) && kTokenMarks.find(static_cast<char>(c)) == std::string_view::npos) {
      return false;
    }
  }
  return !value || std::strlen(value) == valueSize;
}

// What a failure says, for its log line.
std::string WhatOf(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return "an unknown exception";
  }
}

// The time of a log line, in UTC.
std::string LogTime() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  gmtime_r(&now, &parts);
  char when[32];
  std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return when;
}

// A connection as the deadline watch sees it.
struct Watched {
  // -1 when MHD gave no descriptor; the watch then passes over the entry.
  int Fd = -1;
  Clock::time_point Since;  // the start of the current request (or of the connection)
  // Chooses the limit that applies: unset, the shorter header limit counts too; set, only the
  // request limit does.
  bool HeadersIn = false;
  // Keeps the watch from shutting down and logging the same connection on every round until MHD
  // reports it closed.
  bool Cut = false;
};

}  // namespace

// The pair is the key of the sender's rate limit, so one hardware address seen from two peers
// counts as two senders.
std::string SenderOf(const std::string& mac, const std::string& peer) { return mac + "@" + peer; }

// A newline becomes \x0A, so client text cannot start a new log line. The backslash itself becomes
// \x5C, so an escape in the output is never confused with the same characters typed by a client.
std::string EscapeForLog(const std::string& text) {
  static const char* const kHex = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    // Where char is signed, a byte such as 0xE5 would be negative and index before the start of
    // kHex; the cast makes it 229, giving "E5".
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte > 0x7E || c == '\\') {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += c;
    }
  }
  return out;
}

class ShareServer::Impl {
 public:
  // The store is kept by reference and must outlive the server; the options and the log function
  // are kept by value.
  Impl(ShareStore& store, ServerOptions options, std::function<void(const std::string&)> log)
      : store_(store), options_(std::move(options)), log_(std::move(log)) {}

  // Destroying a std::thread that is still joinable ends the program, so the watch must be joined
  // here if nobody called Stop.
  ~Impl() { Stop(); }

  int Start(std::string& error) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(options_.Port));
    if (inet_pton(AF_INET, options_.Bind.c_str(), &address.sin_addr) != 1) {
      error = "not an IPv4 address: " + options_.Bind;
      return -1;
    }
    readers_ = std::make_unique<StoreWorkers>(kReaders, kMostWorkerWait);
    writers_ = std::make_unique<StoreWorkers>(kWriters, kMostWorkerWait);
    daemon_ = MHD_start_daemon(
        MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_USE_ERROR_LOG |
            MHD_ALLOW_SUSPEND_RESUME,
        static_cast<uint16_t>(options_.Port), nullptr, nullptr, &Impl::Handle, this,  //
        MHD_OPTION_EXTERNAL_LOGGER, &Impl::LibraryMessage, this,      // first: it logs the rest
        MHD_OPTION_SOCK_ADDR, reinterpret_cast<sockaddr*>(&address),  //
        MHD_OPTION_THREAD_POOL_SIZE, kThreads,                        //
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, kConnectionMemory,        //
        MHD_OPTION_CONNECTION_LIMIT, static_cast<unsigned>(options_.Connections),    //
        MHD_OPTION_PER_IP_CONNECTION_LIMIT,                                          //
        static_cast<unsigned>(options_.ConnectionsPerAddress),                       //
        MHD_OPTION_CONNECTION_TIMEOUT, static_cast<unsigned>(options_.IdleSeconds),  //
        MHD_OPTION_NOTIFY_CONNECTION, &Impl::ConnectionChanged, this,                //
        MHD_OPTION_NOTIFY_COMPLETED, &Impl::RequestCompleted, this,                  //
        MHD_OPTION_URI_LOG_CALLBACK, &Impl::UriSeen, this,                           //
        MHD_OPTION_END);
    if (!daemon_) {
      error = "cannot listen on " + options_.Bind + ":" + std::to_string(options_.Port);
      return -1;
    }
    const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT);
    port_ = info ? info->port : options_.Port;
    watch_ = std::thread([this] { WatchDeadlines(); });
    return port_;
  }

  void Stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    if (watch_.joinable()) watch_.join();
    // Every suspended connection is resumed before the daemon stops: the workers finish what
    // they hold (each call is bounded), and a request that comes meanwhile is answered busy.
    if (readers_) readers_->Stop();
    if (writers_) writers_->Stop();
    if (daemon_) MHD_stop_daemon(daemon_);
    daemon_ = nullptr;
  }

  // Takes no lock and wakes nobody; Serve finds the flag on its next poll.
  void RequestStop() { stopRequested_.store(true); }
  bool StopRequested() const { return stopRequested_.load(); }

 private:
  // What libmicrohttpd reports, among it the requests it answers itself before any handler
  // sees them (a header line it cannot parse, a request too large for a connection's memory):
  // those get their line in the log too.
  static void LibraryMessage(void* cls, const char* format, va_list arguments) {
    auto* self = static_cast<Impl*>(cls);
    if (!self->log_) return;
    char text[512];
    const int length = std::vsnprintf(text, sizeof text, format, arguments);
    if (length <= 0) return;
    std::string line(text, std::min<size_t>(static_cast<size_t>(length), sizeof text - 1));
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    self->log_(EscapeForLog(LogTime() + " - libmicrohttpd: " + line));
  }

  // ---- Connections and their deadlines ----

  static void ConnectionChanged(void* cls, MHD_Connection* connection, void** socketContext,
                                MHD_ConnectionNotificationCode code) {
    auto* self = static_cast<Impl*>(cls);
    std::lock_guard<std::mutex> lock(self->mutex_);
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
      const MHD_ConnectionInfo* info =
          MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
      // The time starts at the connection, so a client that connects and sends nothing runs into
      // the header limit as well.
      self->watched_[connection] = {info ? info->connect_fd : -1, Clock::now(), false, false};
      *socketContext = connection;
    } else {
      // Forgotten before MHD closes the socket, so the watch never shuts down a reused number.
      self->watched_.erase(connection);
    }
  }

  static void RequestCompleted(void* cls, MHD_Connection* connection, void** requestContext,
                               MHD_RequestTerminationCode) {
    auto* self = static_cast<Impl*>(cls);
    auto* state = static_cast<RequestState*>(*requestContext);
    if (state != &AnsweredEarly()) delete state;
    *requestContext = nullptr;
    std::lock_guard<std::mutex> lock(self->mutex_);
    auto found = self->watched_.find(connection);
    if (found != self->watched_.end()) {
      found->second.Since = Clock::now();  // the next request on this connection starts afresh
      found->second.HeadersIn = false;
    }
  }

  // Since is left alone, so the time spent on the headers counts towards the request limit: with
  // the default 30 seconds, headers complete after 8 leave 22 for the rest.
  void HeadersIn(MHD_Connection* connection) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = watched_.find(connection);
    if (found != watched_.end()) found->second.HeadersIn = true;
  }

  // A connection past a deadline is shut down; MHD then sees it end and closes it.
  void WatchDeadlines() {
    const auto headerLimit = std::chrono::seconds(options_.HeaderSeconds);
    const auto requestLimit = std::chrono::seconds(options_.RequestSeconds);
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
      // Releases the mutex while it sleeps. A timeout, a chance wake-up and Stop all lead to one
      // more pass, so no predicate is needed; a cut can come about 200 ms after its limit.
      wake_.wait_for(lock, std::chrono::milliseconds(200));
      const Clock::time_point now = Clock::now();
      // The lock is held for the whole pass, so no callback can erase an entry under the loop.
      for (auto& [connection, watched] : watched_) {
        const auto age = now - watched.Since;
        // With the defaults of 10 and 30 seconds, a connection aged 11 is late without its headers
        // but not with them; at 31 it is late either way.
        const bool late = (!watched.HeadersIn && age > headerLimit) || age > requestLimit;
        if (late && !watched.Cut && watched.Fd >= 0) {
          // Shut down rather than closed: the descriptor belongs to MHD, and its number cannot be
          // given to another socket until MHD closes it.
          shutdown(watched.Fd, SHUT_RDWR);
          watched.Cut = true;
          if (log_) {
            // The log function runs here with mutex_ held, so it must not call Stop, which locks
            // the same mutex.
            log_(EscapeForLog(
                "- connection cut: " + std::string(watched.HeadersIn ? "request" : "headers") +
                " not complete in time"));
          }
        }
      }
    }
  }

  // ---- Requests ----

  // The request line is in, its query not yet parsed: a request of too many arguments is
  // answered 414 here, on its socket, and the connection closed; libmicrohttpd would otherwise
  // run out of the connection's memory parsing them and close it without a word.
  static void* UriSeen(void* cls, const char* uri, MHD_Connection* connection) {
    auto* self = static_cast<Impl*>(cls);
    const size_t arguments = QueryArgumentsOf(uri);
    if (arguments <= kMaxQueryArguments) return nullptr;
    static constexpr std::string_view kAnswer =
        "HTTP/1.1 414 URI Too Long\r\nContent-Type: text/plain; charset=utf-8\r\n"
        "X-Share-Refusal: too many query arguments\r\nContent-Length: 24\r\n"
        "Connection: close\r\n\r\ntoo many query arguments";
    if (const MHD_ConnectionInfo* info =
            MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD)) {
      (void)send(info->connect_fd, kAnswer.data(), kAnswer.size(), MSG_NOSIGNAL);
      shutdown(info->connect_fd, SHUT_RDWR);
    }
    const std::string path(uri, std::strchr(uri, '?'));
    self->Log(connection, path.c_str(), "-", MHD_HTTP_URI_TOO_LONG, 0,
              "too many query arguments (" + std::to_string(arguments) + ")");
    return &AnsweredEarly();
  }

  // Whatever a request meets (a store that throws, a row of the database that no reader
  // foresaw), it costs that request a 500 and a log line, never the instance.
  static MHD_Result Handle(void* cls, MHD_Connection* connection, const char* url,
                           const char* method, const char* version, const char* uploadData,
                           size_t* uploadSize, void** requestContext) {
    auto* self = static_cast<Impl*>(cls);
    std::string what;
    try {
      return HandleRequest(cls, connection, url, method, version, uploadData, uploadSize,
                           requestContext);
    } catch (...) {
      what = WhatOf(std::current_exception());
    }
    if (uploadSize) *uploadSize = 0;
    if (auto* state = static_cast<RequestState*>(*requestContext);
        state && state != &AnsweredEarly()) {
      if (state->Refused) return MHD_NO;  // an answer is queued already: end the connection
      state->Refused = true;
    }
    return self->Reply(connection, url, method, MHD_HTTP_INTERNAL_SERVER_ERROR, "text/plain",
                       "internal error", 0, "internal error: " + what);
  }

  static MHD_Result HandleRequest(void* cls, MHD_Connection* connection, const char* url,
                                  const char* method, const char*, const char* uploadData,
                                  size_t* uploadSize, void** requestContext) {
    auto* self = static_cast<Impl*>(cls);
    auto* state = static_cast<RequestState*>(*requestContext);
    if (state == &AnsweredEarly()) return MHD_NO;  // answered and closed already
    if (!state) {
      // The headers are in: judge them before any body is read.
      state = new RequestState;
      *requestContext = state;
      self->HeadersIn(connection);
      const std::optional<std::pair<unsigned, std::string>> refusal =
          RefuseHeaders(connection, method);
      if (refusal) {
        state->Refused = true;
        return self->Reply(connection, url, method, refusal->first, "text/plain", refusal->second,
                           state->Body.size(), refusal->second);
      }
      if (std::strcmp(method, "POST") == 0) return MHD_YES;  // the body comes next
    }
    if (state->Suspended) {
      // Resumed: a store worker has made the answer.
      state->Suspended = false;
      state->Refused = true;
      Prepared answer;
      {
        std::lock_guard<std::mutex> lock(state->ReadyMutex);
        answer = std::move(*state->Ready);
        state->Ready.reset();
      }
      return self->Reply(connection, url, method, answer.Status, answer.Type, answer.Body,
                         answer.BodyBytes, answer.Refusal);
    }
    if (state->Refused) {
      *uploadSize = 0;  // what follows an answered request is dropped
      return MHD_YES;
    }
    if (*uploadSize > 0) {
      if (state->Body.size() + *uploadSize > kMaxFormBytes) {
        state->Refused = true;
        *uploadSize = 0;
        return self->Reply(connection, url, method, MHD_HTTP_CONTENT_TOO_LARGE, "text/plain",
                           "form too large", state->Body.size(), "form too large");
      }
      state->Body.append(uploadData, *uploadSize);
      *uploadSize = 0;
      return MHD_YES;
    }
    return self->Route(connection, url, method, *state);
  }

  // Leaves `work` (a store call and the answer made of it) to a store worker, the connection
  // suspended meanwhile; `busy` answers in its place when the request waited too long for a
  // worker or the server is stopping.
  MHD_Result Defer(StoreWorkers& workers, MHD_Connection* connection, RequestState& state,
                   std::function<Prepared()> work, Prepared busy) {
    MHD_suspend_connection(connection);
    state.Suspended = true;
    auto finish = [connection, &state](Prepared answer) {
      {
        std::lock_guard<std::mutex> lock(state.ReadyMutex);
        state.Ready = std::move(answer);
      }
      MHD_resume_connection(connection);  // the state is the event loop's again from here
    };
    const bool queued = workers.Submit([finish, work = std::move(work), busy](bool late) mutable {
      finish(late ? std::move(busy) : Guarded(work, busy.BodyBytes));
    });
    if (!queued) finish(std::move(busy));
    return MHD_YES;
  }

  // `work`'s answer; an exception it meets costs a 500, as on the event loop.
  static Prepared Guarded(const std::function<Prepared()>& work, size_t bodyBytes) {
    try {
      return work();
    } catch (...) {
      return {MHD_HTTP_INTERNAL_SERVER_ERROR, "text/plain", "internal error", bodyBytes,
              "internal error: " + WhatOf(std::current_exception())};
    }
  }

  // Why the headers alone refuse the request: too many, a body framed other than by one
  // Content-Length, or one too long. Nothing when they may pass.
  static std::optional<std::pair<unsigned, std::string>> RefuseHeaders(MHD_Connection* connection,
                                                                       const char* method) {
    const int count = MHD_get_connection_values(connection, MHD_HEADER_KIND, nullptr, nullptr);
    if (count < 0 || static_cast<size_t>(count) > kMaxRequestHeaders) {
      return std::pair{MHD_HTTP_REQUEST_HEADER_FIELDS_TOO_LARGE, std::string("too many headers")};
    }
    // A name that is no token ("Transfer-Encoding :") would slip past the checks below by its
    // spelling.
    bool wellFormed = true;
    MHD_get_connection_values_n(
        connection, MHD_HEADER_KIND,
        [](void* cls, MHD_ValueKind, const char* key, size_t keySize, const char* value,
           size_t valueSize) {
          if (WellFormedHeader(key, keySize, value, valueSize)) return MHD_YES;
          *static_cast<bool*>(cls) = false;
          return MHD_NO;
        },
        &wellFormed);
    if (!wellFormed) return std::pair{MHD_HTTP_BAD_REQUEST, std::string("malformed header")};
    struct Framing {
      int Lengths = 0;
      std::string First;
      bool Differ = false;
      bool Chunked = false;
    } framing;
    MHD_get_connection_values(
        connection, MHD_HEADER_KIND,
        [](void* cls, MHD_ValueKind, const char* key, const char* value) {
          auto* f = static_cast<Framing*>(cls);
          if (strcasecmp(key, MHD_HTTP_HEADER_CONTENT_LENGTH) == 0) {
            const std::string text = value ? value : "";
            if (f->Lengths++ == 0) f->First = text;
            f->Differ |= text != f->First;
          } else if (strcasecmp(key, MHD_HTTP_HEADER_TRANSFER_ENCODING) == 0) {
            f->Chunked = true;
          }
          return MHD_YES;
        },
        &framing);
    if (framing.Differ) {
      return std::pair{MHD_HTTP_BAD_REQUEST, std::string("conflicting Content-Length headers")};
    }
    if (framing.Chunked) {
      // The planner always says how long its form is; a body of unknown length is not taken.
      return std::pair{MHD_HTTP_LENGTH_REQUIRED, std::string("no Transfer-Encoding, please")};
    }
    if (framing.Lengths > 0 && std::strcmp(method, "POST") == 0) {
      char* end = nullptr;
      const unsigned long long length = std::strtoull(framing.First.c_str(), &end, 10);
      if (length > kMaxFormBytes) {
        return std::pair{MHD_HTTP_CONTENT_TOO_LARGE, std::string("form too large")};
      }
    }
    return std::nullopt;
  }

  MHD_Result Route(MHD_Connection* connection, const char* url, const char* method,
                   RequestState& state) {
    const std::string path = url;
    const bool post = std::strcmp(method, "POST") == 0;
    const bool get = std::strcmp(method, "GET") == 0 || std::strcmp(method, "HEAD") == 0;
    if (post && path == "/talq/vexashare.php") return Share(connection, url, method, state);
    if (get && path == "/talq/index.php") return Page(connection, url, method, state);
    if (get && !options_.WebRoot.empty() && IsSitePath(path)) {
      return Site(connection, url, method, path);
    }
    return Reply(connection, url, method, MHD_HTTP_NOT_FOUND, "text/html", NotFoundPage(),
                 state.Body.size(), {});
  }

  MHD_Result Site(MHD_Connection* connection, const char* url, const char* method,
                  const std::string& path) {
    // A header the client did not send reads as the empty string.
    auto header = [connection](const char* name) {
      const char* value = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, name);
      return std::string(value ? value : "");
    };
    const bool gzip = header(MHD_HTTP_HEADER_ACCEPT_ENCODING).find("gzip") != std::string::npos;
    SiteReply reply =
        ServeSiteFile(options_.WebRoot, path, gzip, header(MHD_HTTP_HEADER_IF_NONE_MATCH));
    // A missing file gets the service's own 404 page through Reply, which also writes the log
    // line.
    if (reply.Status == MHD_HTTP_NOT_FOUND) {
      return Reply(connection, url, method, MHD_HTTP_NOT_FOUND, "text/html", NotFoundPage(), 0, {});
    }
    // MHD sends after this method returns and `reply` is gone, so it must have its own copy.
    MHD_Response* response = MHD_create_response_from_buffer(reply.Body.size(), reply.Body.data(),
                                                             MHD_RESPMEM_MUST_COPY);
    if (!response) return MHD_NO;
    // The file's headers are passed on as they come; this is why the answer is not sent through
    // Reply, which sets a text type with a charset.
    for (const auto& [name, value] : reply.Headers) {
      MHD_add_response_header(response, name.c_str(), value.c_str());
    }
    const MHD_Result queued = MHD_queue_response(connection, reply.Status, response);
    // Drops only this method's reference; a queued response stays alive until MHD has sent it.
    MHD_destroy_response(response);
    Log(connection, url, method, reply.Status, 0, {});
    return queued;
  }

  // The overview and the build pages; 503 while the database cannot be read.
  MHD_Result Page(MHD_Connection* connection, const char* url, const char* method,
                  RequestState& state) {
    const char* route = MHD_lookup_connection_value(connection, MHD_GET_ARGUMENT_KIND, "r");
    const std::string r = route ? route : "";
    const size_t bodyBytes = state.Body.size();
    const Prepared busy{MHD_HTTP_SERVICE_UNAVAILABLE, "text/html", UnavailablePage(), bodyBytes,
                        "storage: busy: no store worker free in time"};
    if (r == "peizhuang/mini") {
      return Defer(
          *readers_, connection, state,
          [this, root = RootOf(connection), bodyBytes]() -> Prepared {
            const Result<std::vector<StoredShare>> latest = store_.Latest(kOverviewCount);
            if (!latest.IsOk()) return Unavailable(bodyBytes, latest.GetStatus());
            return {MHD_HTTP_OK, "text/html", OverviewPage(*latest, root), 0, {}};
          },
          busy);
    }
    if (r == "peizhuang/view") {
      const char* idValue = MHD_lookup_connection_value(connection, MHD_GET_ARGUMENT_KIND, "id");
      const std::string idText = idValue ? idValue : "";
      bool numeric = !idText.empty() && idText.size() <= 18;
      for (const char c : idText) numeric = numeric && c >= '0' && c <= '9';
      if (numeric) {
        return Defer(
            *readers_, connection, state,
            [this, id = std::stoll(idText), root = RootOf(connection), bodyBytes]() -> Prepared {
              const Result<StoredShare> share = store_.Find(id);
              if (share.IsOk()) {
                return {MHD_HTTP_OK,
                        "text/html",
                        BuildPage(*share, root, !options_.WebRoot.empty()),
                        0,
                        {}};
              }
              if (share.GetStatus().Code() != StatusCode::kNotFound) {
                return Unavailable(bodyBytes, share.GetStatus());
              }
              return {MHD_HTTP_NOT_FOUND, "text/html", NotFoundPage(), bodyBytes, {}};
            },
            busy);
      }
    }
    return Reply(connection, url, method, MHD_HTTP_NOT_FOUND, "text/html", NotFoundPage(),
                 bodyBytes, {});
  }

  static Prepared Unavailable(size_t bodyBytes, const Status& why) {
    return {MHD_HTTP_SERVICE_UNAVAILABLE, "text/html", UnavailablePage(), bodyBytes,
            "storage: " + why.Message()};
  }

  MHD_Result Share(MHD_Connection* connection, const char* url, const char* method,
                   RequestState& state) {
    const size_t bodyBytes = state.Body.size();
    Result<SharedBuild> build = ParseShareForm(state.Body);
    if (!build.IsOk()) {
      return Reply(connection, url, method, MHD_HTTP_OK, "text/plain", "-1", bodyBytes,
                   build.Message());
    }
    const Prepared busy{MHD_HTTP_SERVICE_UNAVAILABLE, "text/plain", "-1", bodyBytes,
                        "storage: busy: no store worker free in time"};
    return Defer(
        *writers_, connection, state,
        [this, build = std::move(*build), peer = PeerOf(connection), root = RootOf(connection),
         bodyBytes]() -> Prepared {
          const StoreLimits limits{options_.Rate, options_.AddressRate, options_.MaxShares};
          const ShareVerdict verdict =
              store_.Add(build, SenderOf(build.HardwareAddress, peer), peer, Now(), limits);
          const std::string& error = verdict.Reason;
          switch (verdict.Kind) {
            case ShareVerdict::Stored:
              return {MHD_HTTP_OK, "text/plain", root + BuildPagePath(verdict.Id), bodyBytes, {}};
            case ShareVerdict::TooOften:
              return {MHD_HTTP_OK, "text/plain", "-2", bodyBytes, error};
            case ShareVerdict::Full:
              return {MHD_HTTP_OK, "text/plain", "-1", bodyBytes, error};
            case ShareVerdict::Unavailable:
              return {MHD_HTTP_SERVICE_UNAVAILABLE, "text/plain", "-1", bodyBytes,
                      "storage: " + error};
            case ShareVerdict::Failed:
              break;
          }
          return {MHD_HTTP_INTERNAL_SERVER_ERROR, "text/plain", "-1", bodyBytes,
                  "storage: " + error};
        },
        busy);
  }

  // The port is left out, so all connections from one address count as the same peer. Without
  // connection info the result is "?".
  static std::string PeerOf(MHD_Connection* connection) {
    const MHD_ConnectionInfo* info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    return AddressText(info ? info->client_addr : nullptr);
  }

  // Tried in order: the configured root, the local end of this connection, then the bind address
  // with the bound port. The local end matters when the server listens on all interfaces, where
  // the bind address is no use in a link.
  std::string RootOf(MHD_Connection* connection) const {
    if (!options_.PublicRoot.empty()) return options_.PublicRoot;
    const MHD_ConnectionInfo* info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    const std::string local = info ? LocalRoot(info->connect_fd) : std::string();
    return local.empty() ? "http://" + options_.Bind + ":" + std::to_string(port_) : local;
  }

  // `bodyBytes` is the size of the request's body, for the log, not of the answer. An empty
  // `refusal` means no X-Share-Refusal header and no refusal in the log line.
  MHD_Result Reply(MHD_Connection* connection, const char* url, const char* method, unsigned status,
                   const char* type, const std::string& body, size_t bodyBytes,
                   const std::string& refusal) {
    // The copy lets callers pass a temporary string as the body.
    MHD_Response* response = MHD_create_response_from_buffer(
        body.size(), const_cast<char*>(body.data()), MHD_RESPMEM_MUST_COPY);
    // MHD_NO makes MHD close the connection; no log line is written for it.
    if (!response) return MHD_NO;
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE,
                            (std::string(type) + "; charset=utf-8").c_str());
    if (!refusal.empty()) MHD_add_response_header(response, "X-Share-Refusal", refusal.c_str());
    // The store is away or busy for a moment: the client may try again soon.
    if (status == MHD_HTTP_SERVICE_UNAVAILABLE) {
      MHD_add_response_header(response, MHD_HTTP_HEADER_RETRY_AFTER, kRetryAfterSeconds);
    }
    const MHD_Result queued = MHD_queue_response(connection, status, response);
    MHD_destroy_response(response);
    Log(connection, url, method, status, bodyBytes, refusal);
    return queued;
  }

  void Log(MHD_Connection* connection, const char* url, const char* method, unsigned status,
           size_t bodyBytes, const std::string& refusal) const {
    if (!log_) return;
    std::string line = LogTime() + " " + PeerOf(connection) + " " + method + " " + url + " " +
                       std::to_string(status) + " " + std::to_string(bodyBytes) + "B";
    if (!refusal.empty()) line += " refused: " + refusal;
    log_(EscapeForLog(line));
  }

  ShareStore& store_;
  ServerOptions options_;
  std::function<void(const std::string&)> log_;
  std::unique_ptr<StoreWorkers> readers_;
  std::unique_ptr<StoreWorkers> writers_;
  MHD_Daemon* daemon_ = nullptr;
  int port_ = -1;
  std::atomic<bool> stopRequested_{false};

  std::mutex mutex_;  // guards watched_ and stopping_
  std::condition_variable wake_;
  // An entry lives from MHD's notice that a connection started to its notice that it closed;
  // kept-alive requests share one.
  std::map<MHD_Connection*, Watched> watched_;
  bool stopping_ = false;
  std::thread watch_;
};

// Opens no socket and starts no thread; that waits for Bind.
ShareServer::ShareServer(ShareStore& store, ServerOptions options,
                         std::function<void(const std::string&)> log)
    : impl_(std::make_unique<Impl>(store, std::move(options), std::move(log))) {}

// Defined here because the unique_ptr needs the complete Impl to delete it, and the header only
// declares that class.
ShareServer::~ShareServer() = default;

int ShareServer::Bind(std::string& error) { return impl_->Start(error); }

// Requests are served on other threads; this one only polls the flag every 100 ms. If RequestStop
// came first, it goes straight to Stop.
void ShareServer::Serve() {
  while (!impl_->StopRequested()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  impl_->Stop();
}

void ShareServer::RequestStop() { impl_->RequestStop(); }

void ShareServer::Stop() { impl_->Stop(); }

}  // namespace vexa::service
