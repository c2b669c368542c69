// A private PostgreSQL server for the tests: a cluster made with initdb in a temporary folder,
// listening on a free port of 127.0.0.1 with trust authentication, stopped and removed with the
// object. Run as the unprivileged user "nobody" when the tests run as root (PostgreSQL refuses
// root). Needs Debian's postgresql package (scripts/install-deps.sh installs it).
#pragma once

#include <string>
#include <vector>

namespace vexa::test {

// A port of 127.0.0.1 that nothing listens on just now.
int FreeLoopbackPort();

class PostgresCluster {
 public:
  // Makes and starts the cluster; Started() says whether it did, Error() why not.
  PostgresCluster();
  ~PostgresCluster();
  PostgresCluster(const PostgresCluster&) = delete;
  PostgresCluster& operator=(const PostgresCluster&) = delete;

  bool Started() const { return started_; }
  const std::string& Error() const { return error_; }
  // A new, empty database, as the address the service takes; empty (see Error()) when it
  // cannot be made.
  std::string NewDatabase();
  // Stops the server at once (as a crash would) and starts it again on the same port.
  void Stop();
  void Start();
  // Stops the server's processes where they are (SIGSTOP), as a hung server or host would be,
  // and lets them go on again.
  void Freeze();
  void Thaw();
  // The port the server listens on.
  int Port() const { return port_; }

  // One cluster for the whole test program, started on first use.
  static PostgresCluster& Shared();

 private:
  void Fail(const std::string& error);
  // The server's main process and its children, the main process first.
  std::vector<int> Processes() const;
  // Runs `command` (as the cluster's user); its exit status.
  int Run(const std::string& command) const;

  std::string bin_;   // the folder of initdb, pg_ctl
  std::string root_;  // the temporary folder: data/, socket/, log
  int port_ = 0;
  int databases_ = 0;
  bool started_ = false;
  std::string error_;
};

}  // namespace vexa::test
