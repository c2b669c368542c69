// The share service over HTTP: takes shared builds and shows them.
//
//   POST /talq/vexashare.php               a share request; answers the build page's address,
//                                          "-1" for a malformed form (or a full store), "-2"
//                                          for a sender or an address that shares too often
//   GET  /talq/index.php?r=peizhuang/mini  the latest shares, newest first
//   GET  /talq/index.php?r=peizhuang/view&id=N   one build
//   GET  /planner/...                      the web planner's files, with a web root (static_site.h)
//
// It is meant to hold on the open internet, so every bound is enforced while a request is read,
// not after: the header bytes (per-connection memory) and count, the body (Content-Length only:
// a chunked body is refused, as the planner never sends one), a deadline for the headers and one
// for the whole request, the connections per address and in all; conflicting framing is
// refused. An event loop serves every connection, so slow clients hold no worker; the store calls
// run on workers of their own, so a database that is slow or silent holds no connection but the
// ones waiting for it. Every request is logged as one line, control characters escaped.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "share/service/share_store.h"
#include "share/service/shared_build.h"

namespace vexa::service {

struct ServerOptions {
  std::string Bind = "127.0.0.1";
  int Port = 80;                  // 0: any free port
  int Rate = 10;                  // shares one sender (hardware address and peer) may make a minute
  int AddressRate = 30;           // shares one peer address may make a minute, whatever it sends
  long long MaxShares = 1000000;  // shares the store keeps at most; more are refused ("-1")
  // "http://host:port" for answers and links; empty: the address the request arrived at (never
  // the Host header, which the client chooses).
  std::string PublicRoot;
  int IdleSeconds = 5;      // no byte read or written for this long: the connection goes
  int HeaderSeconds = 10;   // the headers of a request must be in within this
  int RequestSeconds = 30;  // the whole request, from its first byte to its answer
  int ConnectionsPerAddress = 16;
  int Connections = 512;
  // The web planner's folder, served under /planner/; empty: no planner.
  std::string WebRoot;
};

// How the limits read in numbers (for the documentation and the tests).
inline constexpr size_t kMaxRequestHeaders = 64;  // a request with more gets 431
// A request with more query arguments gets 414: before this limit ran out, a few hundred ran
// libmicrohttpd out of the connection's memory and ended the connection without an answer.
inline constexpr size_t kMaxQueryArguments = 100;
// A form longer than kMaxFormBytes (shared_build.h) gets 413.
inline constexpr size_t kConnectionMemory = 32 * 1024;  // header bytes and buffers, per connection

class ShareServer {
 public:
  // `log` receives one line per request (stderr in the program); it is called from the
  // server's thread.
  ShareServer(ShareStore& store, ServerOptions options,
              std::function<void(const std::string&)> log);
  ~ShareServer();
  ShareServer(const ShareServer&) = delete;
  ShareServer& operator=(const ShareServer&) = delete;

  // Starts listening and serving on a thread of the server's own; the port bound, or -1 with
  // the reason in `error`.
  int Bind(std::string& error);
  // Waits until RequestStop, then stops (for the program's main thread).
  void Serve();
  // Asks Serve to stop; only raises a flag, so a signal handler may call it.
  void RequestStop();
  // Stops serving and waits for the server's threads; idempotent.
  void Stop();

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

// "sender" of a request: the hardware address it names together with the peer address.
std::string SenderOf(const std::string& mac, const std::string& peer);

// A line of the log as written: control characters, backslashes and bytes above 0x7E as \xNN.
std::string EscapeForLog(const std::string& text);

}  // namespace vexa::service
