// The share service on a PostgreSQL database that misbehaves below the SQL: a server that hangs
// (its processes stopped) and a commit that reaches the server late (held on its way). Compiled
// as UTF-8, like the other tests of the service.
#include <gtest/gtest.h>
#include <httplib.h>
#include <libpq-fe.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "holding_proxy.h"
#include "postgres_cluster.h"
#include "share/service/share_server.h"
#include "share/service/share_store.h"
#include "share_form_fields.h"

namespace vexa::service {
namespace {

using Clock = std::chrono::steady_clock;

// What a request came to: its status, its Retry-After, and how long the answer took.
struct Answered {
  int Status = 0;
  std::string RetryAfter;
  Clock::duration Took{};
};

class PostgresFaultTest : public ::testing::Test {
 protected:
  // Serves a new database of the tests' cluster, reached at `port` instead of the cluster's
  // own port when it is given.
  void Serve(int port = 0, ServerOptions options = {}) {
    test::PostgresCluster& cluster = test::PostgresCluster::Shared();
    ASSERT_TRUE(cluster.Started()) << cluster.Error();
    direct_ = cluster.NewDatabase();
    ASSERT_FALSE(direct_.empty()) << cluster.Error();
    std::string address = direct_;
    if (port != 0) {
      const std::string own = ":" + std::to_string(cluster.Port()) + "/";
      address.replace(address.find(own), own.size(), ":" + std::to_string(port) + "/");
    }
    Result<std::unique_ptr<ShareStore>> opened = OpenShareStore(address);
    ASSERT_TRUE(opened.IsOk()) << opened.GetStatus().Message();
    store_ = std::move(opened.Value());
    options.Port = 0;
    server_ = std::make_unique<ShareServer>(*store_, options, [](const std::string&) {});
    std::string error;
    port_ = server_->Bind(error);
    ASSERT_GT(port_, 0) << error;
    client_ = std::make_unique<httplib::Client>("127.0.0.1", port_);
    client_->set_read_timeout(30, 0);
  }
  void TearDown() override {
    client_.reset();
    if (server_) server_->Stop();
  }
  Answered Post() { return Post(*client_); }
  Answered Get(const char* path) { return Get(*client_, path); }
  static Answered Post(httplib::Client& client) {
    const Clock::time_point began = Clock::now();
    auto result = client.Post("/talq/vexashare.php", Form(), "application/x-www-form-urlencoded");
    return Take(result, began);
  }
  static Answered Get(httplib::Client& client, const char* path) {
    const Clock::time_point began = Clock::now();
    auto result = client.Get(path);
    return Take(result, began);
  }

  // How many shares the database holds, read past the service.
  int StoredShares() const {
    PGconn* connection = PQconnectdb(direct_.c_str());
    PGresult* result = PQexec(connection, "SELECT count(*) FROM shares");
    const int count =
        PQresultStatus(result) == PGRES_TUPLES_OK ? std::stoi(PQgetvalue(result, 0, 0)) : -1;
    PQclear(result);
    PQfinish(connection);
    return count;
  }

  std::string direct_;  // the database's own address
  std::unique_ptr<ShareStore> store_;
  std::unique_ptr<ShareServer> server_;
  std::unique_ptr<httplib::Client> client_;
  int port_ = 0;

 private:
  static Answered Take(const httplib::Result& result, Clock::time_point began) {
    Answered answered;
    answered.Took = Clock::now() - began;
    if (result) {
      answered.Status = result->status;
      answered.RetryAfter = result->get_header_value("Retry-After");
    }
    return answered;
  }
};

// Lets a frozen cluster go on whatever the test's assertions did.
struct Frozen {
  explicit Frozen(test::PostgresCluster& cluster) : cluster_(cluster) { cluster_.Freeze(); }
  ~Frozen() { cluster_.Thaw(); }
  test::PostgresCluster& cluster_;
};

// A server that stops answering mid-connection (a hung process, a host gone without a word):
// posts and reads alike are answered 503 with Retry-After within five seconds, a connection to
// be made anew is given up as quickly, and once the server goes on so does the service, the
// post that was refused meanwhile not stored.
TEST_F(PostgresFaultTest, AHungServerCostsAnswersWithinSecondsNotTheService) {
  Serve();
  ASSERT_EQ(Post().Status, 200);
  std::vector<Answered> answers;
  {
    Frozen frozen(test::PostgresCluster::Shared());
    answers.push_back(Post());
    // The post dropped its connection: the reads make one, which the server does not finish.
    answers.push_back(Get("/talq/index.php?r=peizhuang/mini"));
    answers.push_back(Get("/talq/index.php?r=peizhuang/view&id=1"));
  }
  {
    // More requests at once than the server has threads: one finds out whether the database
    // still says nothing, the others are answered at once.
    Frozen frozen(test::PostgresCluster::Shared());
    std::vector<std::thread> requests;
    std::mutex answersMutex;
    for (int request = 0; request < 10; ++request) {
      requests.emplace_back([&, request] {
        httplib::Client client("127.0.0.1", port_);
        client.set_read_timeout(30, 0);
        const Answered answer =
            request % 2 == 0 ? Post(client) : Get(client, "/talq/index.php?r=peizhuang/mini");
        std::lock_guard<std::mutex> lock(answersMutex);
        answers.push_back(answer);
      });
    }
    for (std::thread& request : requests) request.join();
  }
  ASSERT_EQ(answers.size(), 13u);
  for (const Answered& answer : answers) {
    EXPECT_EQ(answer.Status, 503);
    EXPECT_EQ(answer.RetryAfter, "5");
    EXPECT_LT(answer.Took, std::chrono::seconds(5));
  }
  EXPECT_EQ(Get("/talq/index.php?r=peizhuang/view&id=1").Status, 200);
  EXPECT_EQ(Post().Status, 200);
  EXPECT_EQ(StoredShares(), 2);
}

// Store calls waiting on a silent database hold only their own requests: requests on the other
// connections the server's threads serve (here pages it answers without the database) are
// answered at once meanwhile, whichever threads serve the waiting ones.
TEST_F(PostgresFaultTest, StoreCallsThatWaitHoldNoOtherConnection) {
  ServerOptions options;
  options.ConnectionsPerAddress = 64;
  Serve(0, options);
  // Open connections, which the server's threads share out among them.
  std::vector<std::unique_ptr<httplib::Client>> clients;
  for (int i = 0; i < 24; ++i) {
    clients.push_back(std::make_unique<httplib::Client>("127.0.0.1", port_));
    clients.back()->set_keep_alive(true);
    clients.back()->set_read_timeout(30, 0);
    ASSERT_EQ(Get(*clients.back(), "/nowhere").Status, 404);
  }
  Frozen frozen(test::PostgresCluster::Shared());
  // Every other connection posts, so the threads that serve the rest serve posts too.
  std::vector<std::thread> posts;
  for (size_t i = 0; i < clients.size(); i += 2) {
    posts.emplace_back([&, i] {
      const Answered answer = Post(*clients[i]);
      EXPECT_EQ(answer.Status, 503);
      EXPECT_LT(answer.Took, std::chrono::seconds(5));
    });
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the posts wait on the database
  for (size_t i = 1; i < clients.size(); i += 2) {
    const Answered answer = Get(*clients[i], "/nowhere");
    EXPECT_EQ(answer.Status, 404);
    EXPECT_LT(answer.Took, std::chrono::seconds(1)) << "connection " << i;
  }
  for (std::thread& post : posts) post.join();
}

// The server stops while a post waits on a silent database: the post is answered first (the
// waiting connection is the server's to close only once its answer is made).
TEST_F(PostgresFaultTest, StoppingWhileAStoreCallWaitsAnswersIt) {
  Serve();
  Frozen frozen(test::PostgresCluster::Shared());
  Answered answer;
  std::thread waiting([&] { answer = Post(); });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  server_->Stop();
  waiting.join();
  EXPECT_EQ(answer.Status, 503);
  EXPECT_LT(answer.Took, std::chrono::seconds(5));
}

// The commit of a share reaches the server only after the service gave up waiting for its
// answer (and told the player it failed): the database refuses it, so the share the player saw
// fail is not there when they try again.
TEST_F(PostgresFaultTest, ACommitThatArrivesAfterTheAnswerWasGivenUpIsRefused) {
  test::HoldingProxy proxy(test::PostgresCluster::Shared().Port(), "COMMIT",
                           std::chrono::milliseconds(5500));
  ASSERT_GT(proxy.Port(), 0);
  Serve(proxy.Port());
  ASSERT_EQ(Post().Status, 200);
  proxy.Arm();
  const Answered held = Post();
  EXPECT_EQ(held.Status, 503);
  EXPECT_LT(held.Took, std::chrono::seconds(5));
  while (!proxy.Released()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the server takes the commit
  EXPECT_EQ(StoredShares(), 1);
  EXPECT_EQ(Post().Status, 200);
  EXPECT_EQ(StoredShares(), 2);
}

}  // namespace
}  // namespace vexa::service
