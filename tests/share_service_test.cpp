// The share service as clients meet it: over HTTP on loopback, with the forms the planner
// sends, and with every kind of bad request. Compiled as UTF-8 (it includes the HTTP library,
// whose headers a GBK build cannot take), like the pages the service writes.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "postgres_cluster.h"
#include "share/service/share_server.h"
#include "share/service/share_store.h"
#include "share_form_fields.h"
#include "test_support.h"

extern char** environ;

namespace vexa::service {
namespace {

using test::TempDir;

// The back ends every test of the service runs against.
const char* const kSqlite = "sqlite";
const char* const kPostgres = "postgresql";

// A fresh database of `backEnd`: an SQLite file in `dir`, or a new database in the tests'
// PostgreSQL cluster.
std::string FreshDatabase(const std::string& backEnd, const TempDir& dir) {
  if (backEnd == kSqlite) return dir.path() + "shares.db";
  const std::string database = test::PostgresCluster::Shared().NewDatabase();
  EXPECT_FALSE(database.empty()) << test::PostgresCluster::Shared().Error();
  return database;
}

class ShareServiceTest : public ::testing::TestWithParam<std::string> {
 protected:
  void Start(int rate = 10) {
    if (database_.empty()) database_ = FreshDatabase(GetParam(), dir_);
    store_ = OpenShareStore(database_).Value();
    ServerOptions options;
    options.Port = 0;
    options.Rate = rate;
    options.IdleSeconds = 2;
    server_ = std::make_unique<ShareServer>(*store_, options, [this](const std::string& line) {
      std::lock_guard<std::mutex> lock(logMutex_);
      log_.push_back(line);
    });
    std::string error;
    port_ = server_->Bind(error);
    ASSERT_GT(port_, 0) << error;
    client_ = std::make_unique<httplib::Client>("127.0.0.1", port_);
    client_->set_read_timeout(5, 0);
  }
  void TearDown() override {
    client_.reset();
    if (server_) server_->Stop();
  }
  // The answer's body, or "<status>" when the status is not 200, or "<no answer>".
  std::string Post(const std::string& body) {
    auto result = client_->Post("/talq/vexashare.php", body, "application/x-www-form-urlencoded");
    if (!result) return "<no answer>";
    if (result->status != 200) return "<" + std::to_string(result->status) + ">";
    return result->body;
  }
  std::string Get(const std::string& path, int* status = nullptr) {
    auto result = client_->Get(path.c_str());
    if (status) *status = result ? result->status : 0;
    return result ? result->body : "<no answer>";
  }

  TempDir dir_;
  std::string database_;
  std::unique_ptr<ShareStore> store_;
  std::unique_ptr<ShareServer> server_;
  std::unique_ptr<httplib::Client> client_;
  int port_ = 0;
  std::mutex logMutex_;
  std::vector<std::string> log_;
};

TEST_P(ShareServiceTest, ASharedBuildGetsAPageAndTheOverview) {
  Start();
  const std::string address = Post(Form({{"remark", "%3Cscript%3Ealert(1)%3C%2Fscript%3E"}}));
  const std::string prefix = "http://127.0.0.1:" + std::to_string(port_) + "/talq/index.php?";
  ASSERT_EQ(address.rfind(prefix + "r=peizhuang/view&id=", 0), 0u) << address;
  EXPECT_EQ(Post(Form()), prefix + "r=peizhuang/view&id=2");

  int status = 0;
  const std::string page = Get(address.substr(address.find("/talq")), &status);
  EXPECT_EQ(status, 200);
  EXPECT_NE(page.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
  EXPECT_EQ(page.find("<script>"), std::string::npos);
  EXPECT_NE(page.find("头盔"), std::string::npos);
  EXPECT_NE(page.find("x-y"), std::string::npos);
  EXPECT_NE(page.find("(余:3)"), std::string::npos);

  const std::string overview = Get("/talq/index.php?r=peizhuang/mini", &status);
  EXPECT_EQ(status, 200);
  const size_t newest = overview.find("id=2");
  const size_t older = overview.find("id=1");
  ASSERT_NE(newest, std::string::npos);
  ASSERT_NE(older, std::string::npos);
  EXPECT_LT(newest, older);

  Get("/talq/index.php?r=peizhuang/view&id=99", &status);
  EXPECT_EQ(status, 404);
  Get("/talq/index.php?r=peizhuang/view&id=1x", &status);
  EXPECT_EQ(status, 404);
  Get("/talq/index.php?r=peizhuang/other", &status);
  EXPECT_EQ(status, 404);
  std::lock_guard<std::mutex> lock(logMutex_);
  ASSERT_FALSE(log_.empty());
  EXPECT_NE(log_.front().find("POST /talq/vexashare.php 200"), std::string::npos);
}

TEST_P(ShareServiceTest, MalformedFormsAreRefusedAndNothingIsStored) {
  Start();
  struct Case {
    const char* label;
    std::string body;
  };
  const Case cases[] = {
      {"empty body", ""},
      {"only a line break", "\r\n"},
      {"a missing field", Form({{"mac", ""}})},
      {"an unknown field", Form({{"extra", "1"}})},
      {"a field twice", Form() + "&remark=x"},
      {"an empty author", Form({{"author_name", "<empty>"}})},
      {"an empty remark", Form({{"remark", "<empty>"}})},
      {"an empty piece name", Form({{"arm_name", "<empty>"}})},
      {"no '=' in a pair", "remark&author_name=x\r\n"},
      {"an invalid escape", Form({{"remark", "%G1"}})},
      {"a cut escape", Form({{"remark", "abc%4"}})},
      {"invalid UTF-8", Form({{"remark", "%FF%FE"}})},
      {"an overlong UTF-8 form", Form({{"remark", "%C0%AF"}})},
      {"a control character", Form({{"author_name", "a%00b"}})},
      {"weapon slots out of range", Form({{"weapon_slot_num", "4"}})},
      {"a negative ID", Form({{"head_id", "-1"}})},
      {"an ID past the tables", Form({{"leg_id", "300"}})},
      {"a number with text", Form({{"body_id", "5x"}})},
      {"a mac that is none", Form({}, "AA-BB-CC-DD-EE")},
      {"a text over its bound", Form({{"author_name", std::string(101, 'a')}})},
      {"a field over its bound", Form({{"deco_str", std::string(2001, 'a')}})},
  };
  for (const Case& c : cases) EXPECT_EQ(Post(c.body), "-1") << c.label;
  EXPECT_TRUE(store_->Latest(10)->empty());
  // Past the form limit the request is not even read.
  EXPECT_EQ(Post(Form({{"deco_str", std::string(9 * 1024, 'a')}})), "<413>");
  EXPECT_EQ(Post(std::string(100 * 1024, 'a')), "<413>");
  EXPECT_EQ(Post(Form()).rfind("http://", 0), 0u);  // and the service still serves
}

TEST_P(ShareServiceTest, TooManyHeadersAreRefused) {
  Start();
  httplib::Headers headers;
  for (int i = 0; i < 100; ++i) headers.emplace("X-Filler-" + std::to_string(i), "1");
  auto result =
      client_->Post("/talq/vexashare.php", headers, Form(), "application/x-www-form-urlencoded");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 431);
  EXPECT_TRUE(store_->Latest(10)->empty());
}

TEST_P(ShareServiceTest, OneSenderSharingTooOftenGetsMinusTwo) {
  Start(3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Post(Form()).rfind("http://", 0), 0u) << i;
  EXPECT_EQ(Post(Form()), "-2");
  // Another sender is not held back.
  EXPECT_EQ(Post(Form({}, "11-22-33-44-55-66")).rfind("http://", 0), 0u);
  // Hundreds of requests in a row: each is answered, none stored past the limit.
  for (int i = 0; i < 300; ++i) ASSERT_EQ(Post(Form()), "-2") << i;
  EXPECT_EQ(store_->Latest(1000)->size(), 4u);
}

TEST_P(ShareServiceTest, ASlowClientTimesOutAndOthersAreServed) {
  Start();
  httplib::Client slow("127.0.0.1", port_);
  std::thread stalled([this] {
    // Opens a connection, sends half a request, and waits.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port_));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    const std::string half = "POST /talq/vexashare.php HTTP/1.1\r\nContent-Length: 500\r\n\r\nre";
    send(fd, half.data(), half.size(), MSG_NOSIGNAL);
    char buffer[64];
    // The service gives up on it: the connection is closed on us.
    recv(fd, buffer, sizeof buffer, 0);
    close(fd);
  });
  EXPECT_EQ(Post(Form()).rfind("http://", 0), 0u);
  stalled.join();
}

TEST_P(ShareServiceTest, SharesSurviveARestart) {
  Start();
  ASSERT_EQ(Post(Form()).rfind("http://", 0), 0u);
  ASSERT_EQ(Post(Form()).rfind("http://", 0), 0u);
  TearDown();
  server_.reset();
  store_.reset();
  Start();
  EXPECT_EQ(store_->Latest(10)->size(), 2u);
  EXPECT_NE(Get("/talq/index.php?r=peizhuang/view&id=2").find("x-y"), std::string::npos);
}

// The program itself, killed in the middle of its work: every share it answered is kept.
class ShareServerProgramTest : public ::testing::TestWithParam<std::string> {};

TEST_P(ShareServerProgramTest, NothingAnsweredIsLostToAKill) {
  TempDir dir;
  const std::string db = FreshDatabase(GetParam(), dir);
  const int port = 20000 + static_cast<int>(getpid() % 20000);
  auto start = [&] {
    const std::string portText = std::to_string(port);
    const char* argv[] = {
        VEXA_SHARE_SERVER, "--db", db.c_str(),           "--port", portText.c_str(),
        "--rate",          "1000", "--rate-per-address", "1000",   nullptr};
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, VEXA_SHARE_SERVER, nullptr, nullptr, const_cast<char* const*>(argv),
                          environ),
              0);
    return pid;
  };
  pid_t server = start();
  // Four clients post without pause; the program is killed while they do.
  std::mutex mutex;
  std::vector<long long> acknowledged;
  std::atomic<bool> killed{false};
  auto poster = [&] {
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(0, 200000);
    while (!killed.load()) {
      auto result = client.Post("/talq/vexashare.php", Form(), "application/x-www-form-urlencoded");
      const size_t at =
          result && result->status == 200 ? result->body.find("&id=") : std::string::npos;
      if (at == std::string::npos) {
        usleep(20000);  // still starting, or killed
        continue;
      }
      std::lock_guard<std::mutex> lock(mutex);
      acknowledged.push_back(std::stoll(result->body.substr(at + 4)));
    }
  };
  std::vector<std::thread> posters;
  for (int i = 0; i < 4; ++i) posters.emplace_back(poster);
  for (int waited = 0; waited < 1000; ++waited) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (acknowledged.size() >= 60) break;
    }
    usleep(10000);
  }
  kill(server, SIGKILL);
  waitpid(server, nullptr, 0);
  killed = true;
  for (std::thread& t : posters) t.join();
  ASSERT_GE(acknowledged.size(), 60u);
  std::unique_ptr<ShareStore> store = OpenShareStore(db).Value();
  for (long long id : acknowledged)
    EXPECT_TRUE(store->Find(id).IsOk()) << "share " << id << " is lost";
}

// ---- The service as an attacker meets it: a real instance, raw sockets ----

// The program, started with `arguments` on a free port, its log in a file.
class ServiceProcess {
 public:
  ServiceProcess(const TempDir& dir, std::vector<std::string> arguments) : dir_(dir) {
    port_ = 20000 + static_cast<int>((getpid() * 7 + ++starts_) % 20000);
    std::vector<std::string> args = {VEXA_SHARE_SERVER, "--db", dir.path() + "shares.db", "--port",
                                     std::to_string(port_)};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (dir.path() + "log").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    EXPECT_EQ(posix_spawn(&pid_, VEXA_SHARE_SERVER, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    for (int i = 0; i < 200 && Exchange("GET /talq/index.php?r=peizhuang/mini HTTP/1.1\r\n"
                                        "Host: x\r\nConnection: close\r\n\r\n")
                                   .empty();
         ++i) {
      usleep(20000);
    }
  }
  ~ServiceProcess() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  int Port() const { return port_; }

  // Connects from `source` (any 127.x address), sends `request` and reads until the service
  // closes or `waitMs` pass; returns what came back.
  std::string Exchange(const std::string& request, const char* source = "127.0.0.1",
                       int waitMs = 3000) const {
    const int fd = Connect(source);
    if (fd < 0) return {};
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string answer = ReadAll(fd, waitMs);
    close(fd);
    return answer;
  }
  int Connect(const char* source = "127.0.0.1") const {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, source, &local.sin_addr);
    bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port_));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      close(fd);
      return -1;
    }
    return fd;
  }
  static std::string ReadAll(int fd, int waitMs) {
    timeval timeout{waitMs / 1000, (waitMs % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::string answer;
    char buffer[4096];
    for (ssize_t got; (got = recv(fd, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, got);
    return answer;
  }
  // The most memory the process has held, in MB.
  long PeakMegabytes() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6)) / 1024;
    }
    return -1;
  }
  std::string Log() const {
    std::ifstream in(dir_.path() + "log");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  const TempDir& dir_;
  pid_t pid_ = 0;
  int port_ = 0;
  static inline int starts_ = 0;
};

std::string Status(const std::string& answer) {
  return answer.rfind("HTTP/1.", 0) == 0 ? answer.substr(9, 3) : "<none>";
}

std::string PostRequest(const std::string& body, const std::string& extraHeaders = {}) {
  return "POST /talq/vexashare.php HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Type: "
         "application/x-www-form-urlencoded\r\n" +
         extraHeaders + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// "r=peizhuang/mini" and more arguments, `count` in all.
std::string QueryArguments(int count) {
  std::string query = "r=peizhuang/mini";
  for (int i = 1; i < count; ++i) query += "&a" + std::to_string(i) + "=1";
  return query;
}

std::string AnswerBody(const std::string& answer) {
  const size_t start = answer.find("\r\n\r\n");
  return start == std::string::npos ? std::string() : answer.substr(start + 4);
}

TEST(ShareServiceAttackTest, RequestsThatBreakTheRulesAreRefusedWhileRead) {
  TempDir dir;
  ServiceProcess service(dir, {"--rate", "1000", "--rate-per-address", "1000"});
  auto headers = [](int count) {
    std::string lines;
    for (int i = 0; i < count; ++i) lines += "X-Filler-" + std::to_string(i) + ": 1\r\n";
    return lines;
  };
  struct Case {
    const char* label;
    std::string request;
    std::string status;
  };
  const Case cases[] = {
      // Host, Connection, Content-Type and Content-Length, and the fillers.
      {"61 headers in all pass", PostRequest(Form(), headers(57)), "200"},
      {"64 headers pass", PostRequest(Form(), headers(60)), "200"},
      {"65 headers are too many", PostRequest(Form(), headers(61)), "431"},
      {"a flood of header bytes", PostRequest(Form(), std::string(2 << 20, 'h') + ": 1\r\n"),
       "431"},
      {"two different lengths", PostRequest(Form(), "Content-Length: 5\r\n"), "400"},
      {"a length that is no number",
       "POST /talq/vexashare.php HTTP/1.1\r\nHost: x\r\nContent-Length: 1e3\r\n\r\n" +
           std::string(1000, 'a'),
       "400"},
      {"a chunked body",
       "POST /talq/vexashare.php HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"
       "10000\r\n" +
           std::string(0x10000, 'a') + "\r\n",
       "411"},
      {"a long announced body",
       "POST /talq/vexashare.php HTTP/1.1\r\nHost: x\r\nContent-Length: 536870912\r\n\r\n", "413"},
      // A header name must be a name: a blank before the colon would hide what it frames.
      {"a blank before the colon", PostRequest(Form(), "Transfer-Encoding : chunked\r\n"), "400"},
      // A line without a colon (here a NUL inside the name) is refused by libmicrohttpd itself.
      {"a name cut by a NUL", PostRequest(Form(), std::string("Con") + '\0' + "tent-Type: x\r\n"),
       "400"},
      {"too many query arguments",
       "GET /talq/index.php?" + QueryArguments(500) + " HTTP/1.1\r\nHost: x\r\n\r\n", "414"},
      {"a few query arguments",
       "GET /talq/index.php?" + QueryArguments(20) + " HTTP/1.1\r\nHost: x\r\n\r\n", "200"},
  };
  for (const Case& c : cases) {
    const std::string answer = service.Exchange(c.request);
    EXPECT_EQ(Status(answer), c.status) << c.label << "\n" << answer.substr(0, 300);
  }
  // Each answer has its line in the log, the early ones too.
  const std::string log = service.Log();
  EXPECT_NE(log.find("/talq/index.php 414 0B refused: too many query arguments (500)"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("refused: malformed header"), std::string::npos) << log;
  // The answers libmicrohttpd gives on its own (the flood, the line without a colon).
  EXPECT_NE(log.find("libmicrohttpd: Error processing request (HTTP response code is 431"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("libmicrohttpd: Error processing request (HTTP response code is 400"),
            std::string::npos)
      << log;
  // A chunked body of half a gigabyte is refused before it is read: memory stays small.
  const int fd = service.Connect();
  const std::string head =
      "POST /talq/vexashare.php HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n";
  send(fd, head.data(), head.size(), MSG_NOSIGNAL);
  const std::string chunk = "100000\r\n" + std::string(0x100000, 'a') + "\r\n";
  for (int i = 0; i < 512; ++i) {
    if (send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL) < 0) break;  // refused and closed
  }
  EXPECT_EQ(Status(ServiceProcess::ReadAll(fd, 1000)), "411");
  close(fd);
  EXPECT_LT(service.PeakMegabytes(), 100);
}

TEST(ShareServiceAttackTest, SlowClientsHoldNoOneElseAndMissTheirDeadline) {
  TempDir dir;
  ServiceProcess service(dir, {"--header-seconds", "2", "--request-seconds", "4", "--idle-seconds",
                               "30", "--connections-per-address", "16"});
  // 64 clients from one address, each sending a header byte now and then.
  std::vector<int> slow;
  for (int i = 0; i < 64; ++i) slow.push_back(service.Connect("127.0.0.1"));
  const std::string start = "GET /talq/index.php?r=peizhuang/mini HTTP/1.1\r\nX-Slow: ";
  for (int fd : slow) send(fd, start.data(), start.size(), MSG_NOSIGNAL);
  // Meanwhile others, from another address, are answered at once, again and again.
  for (int probe = 0; probe < 10; ++probe) {
    for (int fd : slow) send(fd, "a", 1, MSG_NOSIGNAL);
    EXPECT_EQ(Status(service.Exchange(
                  PostRequest(Form({}, "11-22-33-44-55-" + std::to_string(10 + probe))),
                  "127.0.0.2", 2000)),
              "200")
        << probe;
    usleep(100000);
  }
  // Past the header deadline every slow client has been cut off, however busily it trickles.
  usleep(2500000);
  int open = 0;
  for (int fd : slow) {
    send(fd, "a", 1, MSG_NOSIGNAL);
    char byte;
    timeval timeout{0, 200000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    const ssize_t got = recv(fd, &byte, 1, 0);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) ++open;
    close(fd);
  }
  EXPECT_EQ(open, 0);
  EXPECT_NE(service.Log().find("connection cut: headers not complete in time"), std::string::npos);
}

// The web planner's folder over HTTP: the server decodes the path before it is judged, so
// encoded dots and slashes reach nothing outside the folder either.
TEST(ShareServiceAttackTest, ThePlannerFolderAndNothingOutsideIt) {
  TempDir dir;
  ASSERT_EQ(mkdir((dir.path() + "site").c_str(), 0755), 0);
  test::WriteFileBytes(dir.path() + "site/index.html", "<!doctype html><title>planner</title>");
  test::WriteFileBytes(dir.path() + "secret.js", "secret");
  ServiceProcess service(dir, {"--web-root", dir.path() + "site"});
  auto get = [&service](const std::string& target, const std::string& headers = "") {
    return service.Exchange("GET " + target + " HTTP/1.1\r\nHost: x\r\n" + headers +
                            "Connection: close\r\n\r\n");
  };
  const std::string page = get("/planner/?skill=%E6%94%BB&run=1");
  EXPECT_EQ(page.substr(0, 12), "HTTP/1.1 200") << page;
  EXPECT_NE(page.find("Cross-Origin-Embedder-Policy: require-corp"), std::string::npos);
  EXPECT_NE(page.find("<title>planner</title>"), std::string::npos);
  EXPECT_EQ(get("/planner").substr(0, 12), "HTTP/1.1 301");
  for (const char* target :
       {"/planner/../secret.js", "/planner/%2e%2e/secret.js", "/planner/%2E%2E%2Fsecret.js",
        "/planner/..%2fsecret.js", "/planner/%252e%252e/secret.js", "/planner/../shares.db",
        "/planner/../log"}) {
    SCOPED_TRACE(target);
    const std::string answer = get(target);
    EXPECT_EQ(answer.substr(0, 12), "HTTP/1.1 404") << answer.substr(0, 200);
    EXPECT_EQ(answer.find("secret"), std::string::npos);
  }
  // A decoded NUL ends the path where it stands: what is left is the folder itself.
  EXPECT_EQ(get("/planner/%00/../../secret.js").find("secret"), std::string::npos);
  // A shared build's page opens its build in the planner: the pieces, the weapon slots and the
  // charm and decoration texts as stored, each value percent-encoded whole.
  const std::string stored = service.Exchange(PostRequest(Form()));
  const size_t path = stored.find("/talq/index.php?r=peizhuang/view&id=");
  ASSERT_NE(path, std::string::npos) << stored;
  const std::string buildPage = get(stored.substr(path, stored.find_first_of("\r\n", path) - path));
  EXPECT_NE(buildPage.find("/planner/?shared=1&amp;pieces=1,"), std::string::npos) << buildPage;
  EXPECT_NE(buildPage.find("&amp;charm=%E6%97%A0&amp;decorations=%E7%A9%BA%28%E4%BD%99%3A3%29"),
            std::string::npos);
  EXPECT_NE(buildPage.find(">在配装器中打开</a>"), std::string::npos);

  // Without a web root there is no planner, and no page offers it.
  TempDir plain;
  ServiceProcess without(plain, {});
  auto plainGet = [&without](const std::string& target) {
    return without.Exchange("GET " + target + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  };
  EXPECT_EQ(plainGet("/planner/").substr(0, 12), "HTTP/1.1 404");
  const std::string plainStored = without.Exchange(PostRequest(Form()));
  const size_t plainPath = plainStored.find("/talq/index.php?r=peizhuang/view&id=");
  ASSERT_NE(plainPath, std::string::npos) << plainStored;
  const std::string plainPage = plainGet(
      plainStored.substr(plainPath, plainStored.find_first_of("\r\n", plainPath) - plainPath));
  EXPECT_NE(plainPage.find("全部分享"), std::string::npos);
  EXPECT_EQ(plainPage.find("在配装器中打开"), std::string::npos);
}

TEST(ShareServiceAttackTest, AddressesLimitsLinksAndTheLog) {
  TempDir dir;
  ServiceProcess service(dir, {"--rate", "10", "--rate-per-address", "5", "--max-shares", "7"});
  // One address with a new hardware address each time: five a minute, not thirty.
  int published = 0, tooOften = 0;
  for (int i = 0; i < 30; ++i) {
    const std::string answer = AnswerBody(
        service.Exchange(PostRequest(Form({}, "AA-BB-CC-DD-EE-" + std::to_string(10 + i)))));
    published += answer.rfind("http://", 0) == 0;
    tooOften += answer == "-2";
  }
  EXPECT_EQ(published, 5);
  EXPECT_EQ(tooOften, 25);
  // Links name where the request arrived, never the Host header the client chose.
  const std::string link = AnswerBody(service.Exchange(
      "POST /talq/vexashare.php HTTP/1.1\r\nHost: evil.example\r\nConnection: close\r\n"
      "Content-Length: " +
          std::to_string(Form().size()) + "\r\n\r\n" + Form(),
      "127.0.0.3"));
  EXPECT_EQ(link.rfind("http://127.0.0.1:" + std::to_string(service.Port()) + "/talq/", 0), 0u)
      << link;
  // The store is capped: past seven shares in all, "-1".
  EXPECT_EQ(AnswerBody(service.Exchange(PostRequest(Form()), "127.0.0.4")),
            "http://127.0.0.1:" + std::to_string(service.Port()) +
                "/talq/index.php?r=peizhuang/view&id=7");
  EXPECT_EQ(AnswerBody(service.Exchange(PostRequest(Form()), "127.0.0.5")), "-1");
  // A line break in a path cannot forge a line of the log.
  service.Exchange(
      "GET /talq/index.php%0A2026-01-01T00:00:00Z%20forged HTTP/1.1\r\nHost: x\r\n"
      "Connection: close\r\n\r\n");
  usleep(100000);
  const std::string log = service.Log();
  EXPECT_EQ(log.find("\n2026-01-01T00:00:00Z forged"), std::string::npos) << log;
  EXPECT_NE(log.find("\\x0A2026-01-01T00:00:00Z forged"), std::string::npos) << log;
}

// Another writer holding the store for a moment is waited out: the share goes through.
TEST_P(ShareServiceTest, AWriterHoldingTheStoreIsWaitedOut) {
  Start();
  if (GetParam() == kPostgres) {
    PGconn* other = PQconnectdb(database_.c_str());
    PQclear(PQexec(other, "BEGIN; LOCK TABLE shares IN EXCLUSIVE MODE"));
    std::thread release([other] {
      usleep(500 * 1000);
      PQclear(PQexec(other, "COMMIT"));
    });
    EXPECT_EQ(Post(Form()).rfind("http://", 0), 0u);
    release.join();
    PQfinish(other);
    return;
  }
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((dir_.path() + "shares.db").c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  std::thread release([other] {
    usleep(500 * 1000);
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  });
  EXPECT_EQ(Post(Form()).rfind("http://", 0), 0u);
  release.join();
  sqlite3_close(other);
}

// Another session holding the PostgreSQL table (a migration, VACUUM FULL, LOCK TABLE) past the
// store's wait: posts and reads alike are answered 503 within seconds, nothing is stored, and
// once the table is let go the service goes on.
TEST_P(ShareServiceTest, ASessionHoldingTheTableGivesBusyWithinSeconds) {
  if (GetParam() != kPostgres) GTEST_SKIP() << "a PostgreSQL table lock";
  Start();
  ASSERT_EQ(Post(Form()).rfind("http://", 0), 0u);
  PGconn* other = PQconnectdb(database_.c_str());
  PQclear(PQexec(other, "BEGIN; LOCK TABLE shares"));  // ACCESS EXCLUSIVE: no reader either
  const auto began = std::chrono::steady_clock::now();
  auto result = client_->Post("/talq/vexashare.php", Form({}, "11-22-33-44-55-66"),
                              "application/x-www-form-urlencoded");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 503);
  EXPECT_EQ(result->get_header_value("Retry-After"), "5");
  int status = 0;
  Get("/talq/index.php?r=peizhuang/mini", &status);
  EXPECT_EQ(status, 503);
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(10));
  PQclear(PQexec(other, "COMMIT"));
  PQfinish(other);
  EXPECT_EQ(store_->Latest(10)->size(), 1u);  // the refused post is not stored afterwards
  Get("/talq/index.php?r=peizhuang/mini", &status);
  EXPECT_EQ(status, 200);
  EXPECT_EQ(Post(Form({}, "11-22-33-44-55-66")).rfind("http://", 0), 0u);
}

// Another writer holding the SQLite file past the store's wait: the post is answered 503 with
// Retry-After and "-1", nothing is stored, and once the writer has let go a post goes through.
TEST_P(ShareServiceTest, AWriterHoldingTheStoreTooLongGivesBusy) {
  if (GetParam() == kPostgres) GTEST_SKIP() << "an SQLite file lock";
  Start();
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((dir_.path() + "shares.db").c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  // Meanwhile reads do not wait behind the post that waits for the lock.
  std::thread reading([this] {
    usleep(300 * 1000);
    httplib::Client reader("127.0.0.1", port_);
    const auto began = std::chrono::steady_clock::now();
    auto overview = reader.Get("/talq/index.php?r=peizhuang/mini");
    ASSERT_TRUE(overview);
    EXPECT_EQ(overview->status, 200);
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(1500));
  });
  auto result = client_->Post("/talq/vexashare.php", Form(), "application/x-www-form-urlencoded");
  reading.join();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 503);
  EXPECT_EQ(result->body, "-1");
  EXPECT_EQ(result->get_header_value("Retry-After"), "5");
  ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);
  EXPECT_TRUE(store_->Latest(10)->empty());
  EXPECT_EQ(Post(Form()).rfind("http://", 0), 0u);
  EXPECT_EQ(store_->Latest(10)->size(), 1u);
}

// A read that fails is no "not found": the store says why, and the pages answer 503 (with a log
// line) where a missing share answers 404.
TEST_P(ShareServiceTest, AFailedReadIsNotNotFound) {
  Start();
  ASSERT_EQ(Post(Form()).rfind("http://", 0), 0u);
  EXPECT_EQ(store_->Find(2).GetStatus().Code(), StatusCode::kNotFound);
  if (GetParam() == kPostgres) {
    PGconn* other = PQconnectdb(database_.c_str());
    PQclear(PQexec(other, "ALTER TABLE shares RENAME TO gone"));
    PQfinish(other);
  } else {
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((dir_.path() + "shares.db").c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "alter table Shares rename to Gone", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(other);
  }
  const Result<StoredShare> found = store_->Find(1);
  ASSERT_FALSE(found.IsOk());
  EXPECT_NE(found.GetStatus().Code(), StatusCode::kNotFound);
  EXPECT_FALSE(found.Message().empty());
  EXPECT_FALSE(store_->Latest(10).IsOk());
  int status = 0;
  Get("/talq/index.php?r=peizhuang/view&id=1", &status);
  EXPECT_EQ(status, 503);
  Get("/talq/index.php?r=peizhuang/mini", &status);
  EXPECT_EQ(status, 503);
  std::lock_guard<std::mutex> lock(logMutex_);
  ASSERT_FALSE(log_.empty());
  EXPECT_NE(log_.back().find("storage: "), std::string::npos) << log_.back();
}

// A store that cannot be opened says why, for the service to print at start.
TEST(ShareStoreTest, AStoreThatCannotBeOpenedSaysWhy) {
  TempDir dir;
  const Result<std::unique_ptr<ShareStore>> opened =
      OpenShareStore(dir.path() + "missing-folder/shares.db");
  ASSERT_FALSE(opened.IsOk());
  EXPECT_EQ(opened.GetStatus().Code(), StatusCode::kIoError);
  EXPECT_NE(opened.Message().find("missing-folder/shares.db"), std::string::npos)
      << opened.Message();
}

// ---- Several instances on one PostgreSQL database ----

// A store that fails in a way no reader foresaw: an exception. It costs the request a 500 and a
// log line; the instance answers the next one.
class ThrowingStore : public ShareStore {
 public:
  ShareVerdict Add(const SharedBuild&, const std::string&, const std::string&, long long,
                   const StoreLimits&) override {
    return {ShareVerdict::Stored, 1, {}};
  }
  Result<StoredShare> Find(long long) override { return Status::NotFound("none"); }
  Result<std::vector<StoredShare>> Latest(int) override { throw std::invalid_argument("stoll"); }
};

TEST(ShareServiceFaultTest, AnExceptionCostsTheRequestNotTheService) {
  ThrowingStore store;
  ServerOptions options;
  options.Port = 0;
  std::mutex mutex;
  std::vector<std::string> lines;
  ShareServer server(store, options, [&](const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex);
    lines.push_back(line);
  });
  std::string error;
  const int port = server.Bind(error);
  ASSERT_GT(port, 0) << error;
  httplib::Client client("127.0.0.1", port);
  for (int round = 0; round < 3; ++round) {
    auto overview = client.Get("/talq/index.php?r=peizhuang/mini");
    ASSERT_TRUE(overview) << round;
    EXPECT_EQ(overview->status, 500) << round;
    auto page = client.Get("/talq/index.php?r=peizhuang/view&id=7");
    ASSERT_TRUE(page) << round;
    EXPECT_EQ(page->status, 404) << round;
  }
  server.Stop();
  std::lock_guard<std::mutex> lock(mutex);
  const auto failed = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
    return line.find(" 500 0B refused: internal error: stoll") != std::string::npos;
  });
  EXPECT_EQ(failed, 3);
}

// A row edited by hand in the first tables, which let NULL in: the schema's update gives every
// NULL the value of a share that lacked it, and from then on the columns take no NULL.
TEST(ShareServicePostgresTest, ARowOfNullsStopsNoInstance) {
  const std::string database = test::PostgresCluster::Shared().NewDatabase();
  ASSERT_FALSE(database.empty()) << test::PostgresCluster::Shared().Error();
  PGconn* by_hand = PQconnectdb(database.c_str());
  ASSERT_EQ(PQstatus(by_hand), CONNECTION_OK) << PQerrorMessage(by_hand);
  auto sql = [by_hand](const char* text) {
    PGresult* result = PQexec(by_hand, text);
    const ExecStatusType status = PQresultStatus(result);
    PQclear(result);
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
  };
  ASSERT_TRUE(sql(
      "CREATE TABLE shares(id BIGSERIAL PRIMARY KEY, created BIGINT NOT NULL, "
      "sender TEXT NOT NULL, remark TEXT, author TEXT, weapon_slots INTEGER, "
      "head_id INTEGER, head_name TEXT, body_id INTEGER, body_name TEXT, arm_id INTEGER, "
      "arm_name TEXT, wst_id INTEGER, wst_name TEXT, leg_id INTEGER, leg_name TEXT, charm TEXT, "
      "decorations TEXT, skill_points TEXT, skills TEXT, materials TEXT, attributes TEXT, "
      "mac TEXT);"
      "INSERT INTO shares(created, sender) VALUES (1700000000, 'by hand')"));
  {
    auto store = OpenShareStore(database);
    ASSERT_TRUE(store.IsOk()) << store.Message();
    ServerOptions options;
    options.Port = 0;
    ShareServer server(**store, options, [](const std::string&) {});
    std::string error;
    const int port = server.Bind(error);
    ASSERT_GT(port, 0) << error;
    httplib::Client client("127.0.0.1", port);
    for (int round = 0; round < 2; ++round) {
      auto overview = client.Get("/talq/index.php?r=peizhuang/mini");
      ASSERT_TRUE(overview) << round;
      EXPECT_EQ(overview->status, 200) << round;
      EXPECT_NE(overview->body.find("id=1"), std::string::npos) << overview->body;
    }
    auto page = client.Get("/talq/index.php?r=peizhuang/view&id=1");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    server.Stop();
  }
  EXPECT_FALSE(sql("UPDATE shares SET weapon_slots = NULL"));
  EXPECT_FALSE(sql("UPDATE shares SET head_name = NULL"));
  EXPECT_FALSE(sql("UPDATE shares SET weapon_slots = 9"));
  EXPECT_TRUE(sql("UPDATE shares SET remark = 'kept'"));
  PQfinish(by_hand);
  // Opened again, the schema is as it is: nothing runs twice.
  EXPECT_TRUE(OpenShareStore(database).IsOk());
}

// Two instances of the service on one database: a page stored through one answers at the same
// path on the other, and the rate limit counts the shares of both.
TEST(ShareServicePostgresTest, TwoInstancesShareThePagesAndTheRateLimit) {
  const std::string database = test::PostgresCluster::Shared().NewDatabase();
  ASSERT_FALSE(database.empty()) << test::PostgresCluster::Shared().Error();
  std::unique_ptr<ShareStore> stores[2] = {OpenShareStore(database).Value(),
                                           OpenShareStore(database).Value()};
  std::unique_ptr<ShareServer> servers[2];
  std::unique_ptr<httplib::Client> clients[2];
  for (int i = 0; i < 2; ++i) {
    ServerOptions options;
    options.Port = 0;
    options.Rate = 3;
    options.PublicRoot = "http://share.example";  // the proxy's address, the same for both
    servers[i] = std::make_unique<ShareServer>(*stores[i], options, [](const std::string&) {});
    std::string error;
    const int port = servers[i]->Bind(error);
    ASSERT_GT(port, 0) << error;
    clients[i] = std::make_unique<httplib::Client>("127.0.0.1", port);
  }
  auto post = [&](int instance) {
    auto result =
        clients[instance]->Post("/talq/vexashare.php", Form(), "application/x-www-form-urlencoded");
    return result ? result->body : std::string("<no answer>");
  };
  const std::string first = post(0);
  ASSERT_EQ(first.rfind("http://share.example/talq/index.php?r=peizhuang/view&id=", 0), 0u)
      << first;
  const std::string path = first.substr(std::string("http://share.example").size());
  for (auto& client : clients) {
    auto page = client->Get(path.c_str());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("x-y"), std::string::npos);
    auto overview = client->Get("/talq/index.php?r=peizhuang/mini");
    ASSERT_TRUE(overview);
    EXPECT_NE(overview->body.find(path.substr(path.find("id="))), std::string::npos);
  }
  // Three a minute for one sender, whichever instance takes them.
  EXPECT_EQ(post(1).rfind("http://", 0), 0u);
  EXPECT_EQ(post(0).rfind("http://", 0), 0u);
  EXPECT_EQ(post(1), "-2");
  EXPECT_EQ(post(0), "-2");
  for (auto& server : servers) server->Stop();
}

// An instance whose database goes away answers 503 (nothing is stored, the planner says so) and
// serves again by itself once the database is back.
TEST(ShareServicePostgresTest, ALostDatabaseGives503UntilItReturns) {
  test::PostgresCluster cluster;
  ASSERT_TRUE(cluster.Started()) << cluster.Error();
  std::unique_ptr<ShareStore> store = OpenShareStore(cluster.NewDatabase()).Value();
  ServerOptions options;
  options.Port = 0;
  ShareServer server(*store, options, [](const std::string&) {});
  std::string error;
  const int port = server.Bind(error);
  ASSERT_GT(port, 0) << error;
  httplib::Client client("127.0.0.1", port);
  client.set_read_timeout(20, 0);
  auto status = [&client](const char* path) {
    auto result = client.Get(path);
    return result ? result->status : 0;
  };
  auto post = [&client] {
    auto result = client.Post("/talq/vexashare.php", Form(), "application/x-www-form-urlencoded");
    return result ? result->status : 0;
  };
  ASSERT_EQ(post(), 200);
  cluster.Stop();
  EXPECT_EQ(post(), 503);
  EXPECT_EQ(status("/talq/index.php?r=peizhuang/mini"), 503);
  EXPECT_EQ(status("/talq/index.php?r=peizhuang/view&id=1"), 503);
  cluster.Start();
  ASSERT_TRUE(cluster.Started()) << cluster.Error();
  EXPECT_EQ(post(), 200);
  EXPECT_EQ(status("/talq/index.php?r=peizhuang/view&id=1"), 200);
  EXPECT_EQ(store->Latest(10)->size(), 2u);
  server.Stop();
}

INSTANTIATE_TEST_SUITE_P(BackEnds, ShareServiceTest, ::testing::Values(kSqlite, kPostgres));
INSTANTIATE_TEST_SUITE_P(BackEnds, ShareServerProgramTest, ::testing::Values(kSqlite, kPostgres));

TEST(ShareServiceLogTest, ControlCharactersAreEscaped) {
  EXPECT_EQ(EscapeForLog("a\nb\r\x1B[2J\\\x7F\xE4"), "a\\x0Ab\\x0D\\x1B[2J\\x5C\\x7F\\xE4");
  EXPECT_EQ(EscapeForLog("GET /talq/index.php 200"), "GET /talq/index.php 200");
}

}  // namespace
}  // namespace vexa::service
