// vexa-share-server: a share service for the planner's players.
#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdio>
#include <memory>

#include "share/service/postgres_share_store.h"
#include "share/service/share_server.h"

namespace {

vexa::service::ShareServer* running = nullptr;

extern "C" void OnSignal(int) {
  if (running) running->RequestStop();
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Share service of the armour-build planner: takes shared builds and shows them."};
  app.set_version_flag("--version", std::string("vexa-share-server ") + VEXA_VERSION);
  std::string dbPath;
  vexa::service::ServerOptions options;
  app.add_option("--db", dbPath,
                 "Where the shared builds are kept: the path of an SQLite file (made when "
                 "missing), or postgresql://USER@HOST:PORT/DB for a PostgreSQL database that "
                 "several instances share (a password, if any, in ~/.pgpass or PGPASSWORD)")
      ->required();
  app.add_option("--bind", options.Bind, "Address to listen on (default 127.0.0.1)");
  app.add_option("--port", options.Port, "Port (default 80)")->check(CLI::Range(0, 65535));
  app.add_option("--rate", options.Rate,
                 "Shares one sender (hardware address and peer) may make within a minute "
                 "(default 10)")
      ->check(CLI::Range(1, 100000));
  app.add_option("--rate-per-address", options.AddressRate,
                 "Shares one peer address may make within a minute, whatever hardware address it "
                 "sends (default 30)")
      ->check(CLI::Range(1, 1000000));
  app.add_option("--max-shares", options.MaxShares,
                 "Shares the database keeps at most; further ones are refused (default 1000000)")
      ->check(CLI::Range(1LL, 1000000000000LL));
  app.add_option("--connections-per-address", options.ConnectionsPerAddress,
                 "Connections one address may hold at once (default 16)")
      ->check(CLI::Range(1, 100000));
  app.add_option("--header-seconds", options.HeaderSeconds,
                 "A request's headers must be in within this many seconds (default 10)")
      ->check(CLI::Range(1, 3600));
  app.add_option("--request-seconds", options.RequestSeconds,
                 "A whole request must be in and answered within this many seconds (default 30)")
      ->check(CLI::Range(1, 3600));
  app.add_option("--idle-seconds", options.IdleSeconds,
                 "A connection with nothing read or written for this long is closed (default 5)")
      ->check(CLI::Range(1, 3600));
  app.add_option("--public-address", options.PublicRoot,
                 "The service's address as players reach it, e.g. http://share.example.org "
                 "(default: the address each request arrived at; never the Host header)");
  app.add_option("--web-root", options.WebRoot,
                 "The web planner's folder (a built site/), served under /planner/ "
                 "(default: no planner)")
      ->check(CLI::ExistingDirectory);
  CLI11_PARSE(app, argc, argv);

  vexa::Result<std::unique_ptr<vexa::service::ShareStore>> opened =
      vexa::service::OpenShareStore(dbPath);
  if (!opened.IsOk()) {
    std::fprintf(stderr, "vexa-share-server: %s\n", opened.Message().c_str());
    return 1;
  }
  std::unique_ptr<vexa::service::ShareStore> store = std::move(opened).Value();
  vexa::service::ShareServer server(*store, options, [](const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
  });
  std::string error;
  const int port = server.Bind(error);
  if (port < 0) {
    std::fprintf(stderr, "vexa-share-server: %s\n", error.c_str());
    return 1;
  }
  std::fprintf(stderr, "vexa-share-server: listening on %s:%d, builds in %s\n",
               options.Bind.c_str(), port, vexa::service::RedactedAddress(dbPath).c_str());
  running = &server;
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  server.Serve();
  running = nullptr;
  return 0;
}
