/*
 * Runs a throwaway PostgreSQL server by calling its command-line programs through the shell. The
 * constructor finds the programs, makes a folder, runs initdb, picks a port and calls Start; at
 * the first failing step it records the error and returns with started_ still false. Start, Stop
 * and the destructor drive pg_ctl through Run, which changes to the user nobody under root. Freeze
 * and Thaw signal the processes directly, and NewDatabase goes through libpq.
 */
#include "postgres_cluster.h"

#include <arpa/inet.h>
#include <glob.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

namespace vexa::test {
namespace {

// The newest installed server's programs.
std::string ServerPrograms() {
  glob_t found{};
  std::string bin;
  // glob sorts its matches by name, so of 15/bin/pg_ctl and 16/bin/pg_ctl the last is 16. With no
  // match the result stays empty, which the constructor reports.
  if (glob("/usr/lib/postgresql/*/bin/pg_ctl", 0, nullptr, &found) == 0 && found.gl_pathc > 0) {
    bin = std::filesystem::path(found.gl_pathv[found.gl_pathc - 1]).parent_path().string();
  }
  globfree(&found);
  return bin;
}

}  // namespace

int FreeLoopbackPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The zeroed address asks for port 0, which lets the kernel choose a free one; getsockname then
  // reads the choice back.
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

void PostgresCluster::Fail(const std::string& error) {
  if (error_.empty()) error_ = error;
  std::fprintf(stderr, "PostgreSQL cluster: %s\n", error.c_str());
}

PostgresCluster::PostgresCluster() : bin_(ServerPrograms()) {
  if (bin_.empty()) {
    Fail("PostgreSQL's server programs are missing (Debian package postgresql)");
    return;
  }
  std::string pattern = (std::filesystem::temp_directory_path() / "vexa-pg-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    Fail("no temporary folder");
    return;
  }
  // Set only once the folder exists, so after an earlier failure the destructor has nothing to
  // remove.
  root_ = pattern + "/";
  std::filesystem::create_directories(root_ + "socket");
  if (geteuid() == 0) {
    const passwd* nobody = getpwnam("nobody");
    if (!nobody) {
      Fail("no user 'nobody' to run PostgreSQL as");
      return;
    }
    // mkdtemp opens the folder to its owner alone, so nobody must own it to enter it and let
    // initdb create data/ inside.
    for (const std::string& path : {root_, root_ + "socket"}) {
      if (chown(path.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) {
        Fail("cannot hand " + path + " to nobody");
        return;
      }
    }
  }
  // No fsync while the cluster is made; the server itself runs with its durable defaults.
  if (Run(bin_ + "/initdb -D " + root_ +
          "data -U vexa --auth=trust -E UTF8 --no-sync "
          "> " +
          root_ + "initdb.log 2>&1") != 0) {
    Fail("initdb failed; see " + root_ + "initdb.log");
    return;
  }
  port_ = FreeLoopbackPort();
  Start();
}

PostgresCluster::~PostgresCluster() {
  if (started_) Run(bin_ + "/pg_ctl -D " + root_ + "data -m immediate -w stop > /dev/null 2>&1");
  if (!root_.empty()) {
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
}

int PostgresCluster::Run(const std::string& command) const {
  // The whole command, redirections included, goes between single quotes so that nobody also
  // writes the logs. A command must therefore hold no single quote itself; Start puts its options
  // in double quotes.
  const std::string full =
      geteuid() == 0 ? "runuser -u nobody -- sh -c '" + command + "'" : command;
  return std::system(full.c_str());
}

void PostgresCluster::Start() {
  const std::string options =
      "-p " + std::to_string(port_) + " -k " + root_ + "socket -c listen_addresses=127.0.0.1";
  // With -w pg_ctl returns once the server is ready or 60 seconds have passed, so a zero status
  // means that clients can connect.
  started_ = Run(bin_ + "/pg_ctl -D " + root_ + "data -l " + root_ + "server.log -w -t 60 -o \"" +
                 options + "\" start > /dev/null 2>&1") == 0;
  if (!started_) Fail("the PostgreSQL server did not start; see " + root_ + "server.log");
}

void PostgresCluster::Stop() {
  Run(bin_ + "/pg_ctl -D " + root_ + "data -m immediate -w stop > /dev/null 2>&1");
  started_ = false;
}

std::vector<int> PostgresCluster::Processes() const {
  std::vector<int> processes;
  std::ifstream pidFile(root_ + "data/postmaster.pid");
  int main = 0;
  // The first line of postmaster.pid is the main process; without the file the list is empty and
  // no signal is sent.
  if (!(pidFile >> main) || main <= 0) return processes;
  processes.push_back(main);
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    // /proc/PID/stat: "PID (NAME) STATE PPID ...", where NAME may hold blanks and parentheses.
    std::ifstream stat(entry.path() / "stat");
    const std::string line((std::istreambuf_iterator<char>(stat)), {});
    // From "812 (postgres) S 800 ..." the text after the last parenthesis gives state S and parent
    // 800, and stoi reads 812 from the start of the line. A process that has ended meanwhile gives
    // an empty line and is skipped.
    const size_t nameEnd = line.rfind(')');
    if (nameEnd == std::string::npos) continue;
    std::istringstream fields(line.substr(nameEnd + 1));
    std::string state;
    int parent = 0;
    if (fields >> state >> parent && parent == main) processes.push_back(std::stoi(line));
  }
  return processes;
}

void PostgresCluster::Freeze() {
  // The main process stops first, so it cannot react to its children being stopped.
  for (const int process : Processes()) kill(process, SIGSTOP);
}

void PostgresCluster::Thaw() {
  // Stopped processes stay listed in /proc, so they are found again; the children wake before the
  // main process.
  const std::vector<int> processes = Processes();
  for (auto process = processes.rbegin(); process != processes.rend(); ++process) {
    kill(*process, SIGCONT);
  }
}

std::string PostgresCluster::NewDatabase() {
  // The number grows even when creation fails, so a name is not used twice in one cluster.
  const std::string name = "vexa_" + std::to_string(++databases_);
  const std::string base = "postgresql://vexa@127.0.0.1:" + std::to_string(port_) + "/";
  PGconn* connection = PQconnectdb((base + "postgres").c_str());
  PGresult* result = PQexec(connection, ("CREATE DATABASE " + name).c_str());
  // A failed connection also ends here, as libpq reports a fatal status for a null result. The
  // message must be read before PQfinish frees the connection.
  const bool made = PQresultStatus(result) == PGRES_COMMAND_OK;
  if (!made) Fail(std::string() + "CREATE DATABASE: " + PQerrorMessage(connection));
  PQclear(result);
  PQfinish(connection);
  return made ? base + name : std::string();
}

PostgresCluster& PostgresCluster::Shared() {
  // Built on the first call and destroyed at program exit, which stops the server and removes its
  // folder.
  static PostgresCluster cluster;
  return cluster;
}

}  // namespace vexa::test
