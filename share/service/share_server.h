// The share service over HTTP: takes shared builds and shows them.
//
//   POST /talq/vexashare.php               a share request; answers the build page's address,
//                                          "-1" for a malformed form, "-2" for a sender that
//                                          shares too often
//   GET  /talq/index.php?r=peizhuang/mini  the latest shares, newest first
//   GET  /talq/index.php?r=peizhuang/view&id=N   one build
//
// Requests are bounded (body size, header count) and slow clients time out; every request is
// logged as one line.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "share/service/share_store.h"

namespace httplib {
class Server;
}

namespace vexa::service {

struct ServerOptions {
  std::string Bind = "127.0.0.1";
  int Port = 80;           // 0: any free port
  int Rate = 10;           // shares one sender may make within a minute
  std::string PublicRoot;  // "http://host:port" for answers and links; empty: from the request
  int TimeoutSeconds = 5;  // for reading a request and writing an answer
};

class ShareServer {
 public:
  // `log` receives one line per request (stderr in the program).
  ShareServer(ShareStore& store, ServerOptions options,
              std::function<void(const std::string&)> log);
  ~ShareServer();
  ShareServer(const ShareServer&) = delete;
  ShareServer& operator=(const ShareServer&) = delete;

  // Binds; the port bound, or -1 with the reason in `error`.
  int Bind(std::string& error);
  // Serves until Stop, on the calling thread.
  void Serve();
  // Serves on a thread of its own (for tests); Stop ends it.
  void ServeInBackground();
  void Stop();

 private:
  void Route();
  std::string RootFor(const std::string& hostHeader) const;

  ShareStore& store_;
  ServerOptions options_;
  std::function<void(const std::string&)> log_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = -1;
};

// "sender" of a request: the hardware address it names together with the peer address.
std::string SenderOf(const std::string& mac, const std::string& peer);

}  // namespace vexa::service
