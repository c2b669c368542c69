// A private PostgreSQL server for the tests: a cluster made with initdb in a temporary folder,
// listening on a free port of 127.0.0.1 with trust authentication, stopped and removed with the
// object. Run as the unprivileged user "nobody" when the tests run as root (PostgreSQL refuses
// root). Needs Debian's postgresql package (scripts/install-deps.sh installs it).
#pragma once

#include <string>

namespace vexa::test {

class PostgresCluster {
 public:
  // Makes and starts the cluster; a failure fails the calling test (check Started()).
  PostgresCluster();
  ~PostgresCluster();
  PostgresCluster(const PostgresCluster&) = delete;
  PostgresCluster& operator=(const PostgresCluster&) = delete;

  bool Started() const { return started_; }
  // A new, empty database, as the address the service takes.
  std::string NewDatabase();
  // Stops the server at once (as a crash would) and starts it again on the same port.
  void Stop();
  void Start();

  // One cluster for the whole test program, started on first use.
  static PostgresCluster& Shared();

 private:
  // Runs `command` (as the cluster's user); its exit status.
  int Run(const std::string& command) const;

  std::string bin_;   // the folder of initdb, pg_ctl
  std::string root_;  // the temporary folder: data/, socket/, log
  int port_ = 0;
  int databases_ = 0;
  bool started_ = false;
};

}  // namespace vexa::test
