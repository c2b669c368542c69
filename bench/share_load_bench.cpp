// Load on the share service: N instances of vexa-share-server on one database (an SQLite file,
// or a PostgreSQL database on a private cluster), M clients spread over them, each posting a
// share, reading its page and reading the overview, as fast as answers come. Prints, per back
// end and size: requests answered, throughput, the median and 99th percentile latency, and the
// errors (a refused connection, a status other than 200, a share without an address).
//
//   build/bin/share_load_bench [--seconds S] [--clients M]
#include <fcntl.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "postgres_cluster.h"

// POSIX leaves this declaration to the program. Instance passes it to posix_spawn so that a server
// starts with the benchmark's own environment.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Already percent-encoded, so it is sent as the raw request body. Clients post the same bytes in
// each round, which keeps the work per post alike.
const std::string kForm =
    "remark=load&author_name=bench&weapon_slot_num=2&head_id=1&head_name=%E5%A4%B4&body_id=5&"
    "body_name=%E7%94%B2&arm_id=0&arm_name=x&wst_id=0&wst_name=x&leg_id=0&leg_name=x&"
    "stone_str=%E6%97%A0&deco_str=x&skill_point_str=x&skill_str=&cailiao_str=&"
    "other_attribute=x&mac=AA-BB-CC-DD-EE-FF\r\n";

// One vexa-share-server process, stopped with the object.
class Instance {
 public:
  // Starts the server on a port picked beforehand and then polls it, so that Load does not begin
  // measuring while the process is still starting up.
  Instance(const std::string& database) : port_(vexa::test::FreeLoopbackPort()) {
    const std::string port = std::to_string(port_);
    std::vector<std::string> args = {VEXA_SHARE_SERVER,
                                     "--db",
                                     database,
                                     "--port",
                                     port,
                                     "--rate",
                                     "100000",
                                     "--rate-per-address",
                                     "1000000",
                                     "--connections-per-address",
                                     "10000"};
    // posix_spawn takes a null-terminated array of writable char pointers. These point into the
    // strings of `args`, which must therefore be complete by now and stay alive until the call
    // returns.
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The server's stderr is discarded so that its messages do not break up the table; its stdout
    // is still inherited.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn(&pid_, VEXA_SHARE_SERVER, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    httplib::Client probe("127.0.0.1", port_);
    // An HTTP answer with any status ends the wait. Otherwise it sleeps up to 300 times 20 ms, 6
    // seconds in all besides the time of the probes, and goes on.
    for (int i = 0; i < 300 && !probe.Get("/talq/index.php?r=peizhuang/mini"); ++i) usleep(20000);
  }
  ~Instance() {
    kill(pid_, SIGTERM);
    // Waiting for the exit means the process has let go of its port and database files before the
    // caller deletes the folder.
    waitpid(pid_, nullptr, 0);
  }
  int Port() const { return port_; }

 private:
  int port_;
  pid_t pid_ = 0;
};

// Filled per client thread and then merged by Load. A failed request has its latency recorded too,
// so `latencies` holds `requests` entries.
struct Figures {
  long long requests = 0, errors = 0;
  std::vector<double> latencies;  // milliseconds
};

// Clients are dealt out in turn: with 16 clients and 4 instances, clients 0, 4, 8 and 12 share the
// first. `instances` must not be empty, because its size is the divisor.
Figures Load(const std::vector<std::unique_ptr<Instance>>& instances, int clients, double seconds) {
  std::mutex mutex;
  Figures all;
  const Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                   std::chrono::duration<double>(seconds));
  std::vector<std::thread> threads;
  for (int c = 0; c < clients; ++c) {
    threads.emplace_back([&, c] {
      // Counting in a thread's own Figures keeps the clients from waiting on a lock while they are
      // being timed.
      Figures mine;
      httplib::Client client("127.0.0.1", instances[c % instances.size()]->Port());
      client.set_read_timeout(10, 0);
      auto timed = [&](auto&& request) {
        const Clock::time_point start = Clock::now();
        const bool ok = request();
        mine.latencies.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        ++mine.requests;
        if (!ok) ++mine.errors;
      };
      // The deadline is looked at between rounds only, so a round begun just before it still
      // finishes.
      while (Clock::now() < end) {
        std::string page;
        timed([&] {
          auto r = client.Post("/talq/vexashare.php", kForm, "application/x-www-form-urlencoded");
          if (!r || r->status != 200) return false;
          const size_t at = r->body.find("/talq/");
          if (at == std::string::npos) return false;
          page = r->body.substr(at);
          return true;
        });
        // A failed post leaves `page` empty, and the round then makes two requests instead of
        // three.
        if (!page.empty()) {
          timed([&] {
            auto r = client.Get(page.c_str());
            return r && r->status == 200;
          });
        }
        timed([&] {
          auto r = client.Get("/talq/index.php?r=peizhuang/mini");
          return r && r->status == 200;
        });
      }
      std::lock_guard<std::mutex> lock(mutex);
      all.requests += mine.requests;
      all.errors += mine.errors;
      all.latencies.insert(all.latencies.end(), mine.latencies.begin(), mine.latencies.end());
    });
  }
  for (std::thread& t : threads) t.join();
  return all;
}

// With 10 values, 0.50 picks index 5 and 0.99 picks index 9; the min keeps a fraction of 1 inside
// the vector. nth_element reorders the caller's values, which does not disturb a later call.
double Percentile(std::vector<double>& values, double fraction) {
  if (values.empty()) return 0;
  const size_t at = std::min(values.size() - 1, static_cast<size_t>(fraction * values.size()));
  std::nth_element(values.begin(), values.begin() + at, values.end());
  return values[at];
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 5;
  int clients = 16;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--seconds") seconds = std::atof(argv[i + 1]);
    if (option == "--clients") clients = std::atoi(argv[i + 1]);
  }
  vexa::test::PostgresCluster cluster;
  std::printf("%-11s %9s %7s %9s %8s %8s %8s %7s\n", "back end", "instances", "clients", "requests",
              "req/s", "p50 ms", "p99 ms", "errors");
  for (const char* backEnd : {"sqlite", "postgresql"}) {
    for (int count : {1, 2, 4}) {
      std::string database;
      const std::string folder =
          (std::filesystem::temp_directory_path() / ("vexa-load-" + std::to_string(getpid())))
              .string();
      if (std::string(backEnd) == "sqlite") {
        // Each size starts from an empty folder, so shares stored by the previous run do not weigh
        // on this one.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        database = folder + "/shares.db";
      } else {
        if (!cluster.Started()) {
          std::printf("%-11s (no cluster: %s)\n", backEnd, cluster.Error().c_str());
          break;
        }
        database = cluster.NewDatabase();
      }
      std::vector<std::unique_ptr<Instance>> instances;
      for (int i = 0; i < count; ++i) instances.push_back(std::make_unique<Instance>(database));
      Figures figures = Load(instances, clients, seconds);
      std::printf("%-11s %9d %7d %9lld %8.0f %8.2f %8.2f %7lld\n", backEnd, count, clients,
                  figures.requests, figures.requests / seconds, Percentile(figures.latencies, 0.50),
                  Percentile(figures.latencies, 0.99), figures.errors);
      std::fflush(stdout);
      // The servers must be stopped before the folder goes, since they have the SQLite file in
      // use.
      instances.clear();
      std::filesystem::remove_all(folder);
    }
  }
  return 0;
}
