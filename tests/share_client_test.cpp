// The exchange with a share service, against small deliberately faulty servers on loopback:
// whatever the server does, the client returns, with a clear reason and no address it did not
// get.
#include "share/share_client.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

#include "store/match_database.h"
#include "test_support.h"

namespace vexa {
namespace {

// (No <chrono> here: this file is compiled with GBK literals, which the header cannot take.)

// Accepts connections on 127.0.0.1 and hands each to `behave` with the request read so far
// (the headers and as much of the body as Content-Length announces).
class FakeServer {
 public:
  using Behaviour = std::function<void(int socket, const std::string& request)>;

  // Port 0 in the zeroed address lets the kernel pick a free port, so servers can exist side by
  // side; getsockname then reads back which one it was. The thread starts last, when the socket
  // listens and every member, the mutex declared after thread_ included, is initialised.
  explicit FakeServer(Behaviour behave) : behave_(std::move(behave)) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    EXPECT_EQ(listen(listener_, 8), 0);
    thread_ = std::thread([this] { Serve(); });
  }
  ~FakeServer() {
    stopping_ = true;
    // On Linux this wakes an accept that is blocked in Serve and makes it fail, which is what ends
    // the loop when no client is connected.
    shutdown(listener_, SHUT_RDWR);
    close(listener_);
    // The join also waits for a behaviour that is still running, so a behaviour that blocks must
    // be released before its server is destroyed.
    thread_.join();
  }
  std::string Address() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/talq/vexashare.php";
  }
  std::string LastRequest() {
    std::lock_guard<std::mutex> lock(mutex_);
    return lastRequest_;
  }

  // MSG_NOSIGNAL matters because several tests have the client hang up first: without it a write
  // to the closed connection would raise SIGPIPE and end the whole test program. The result is
  // ignored for the same reason.
  static void Send(int socket, const std::string& bytes) {
    ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  }

 private:
  // Connections are handled one after another on the server's own thread, so behaviours run there
  // and not on the test's thread. The socket is closed here once the behaviour returns; a
  // behaviour that sends nothing therefore produces a bare close.
  void Serve() {
    while (!stopping_) {
      const int client = accept(listener_, nullptr, nullptr);
      if (client < 0) return;
      const std::string request = ReadRequest(client);
      {
        // Stored before the behaviour runs, so a test that has received an answer finds its
        // request in LastRequest.
        std::lock_guard<std::mutex> lock(mutex_);
        lastRequest_ = request;
      }
      behave_(client, request);
      close(client);
    }
  }

  static std::string ReadRequest(int client) {
    std::string request;
    char buffer[4096];
    size_t wanted = std::string::npos;
    // The length wanted stays npos until the blank line after the headers has arrived, then
    // becomes headers + 4 + body. With kBody, 34 bytes long, and headers ending at 200, reading
    // stops at 238 bytes. Without a Content-Length the body counts as empty; a client that closes
    // early yields whatever was read.
    while (wanted == std::string::npos || request.size() < wanted) {
      const ssize_t got = recv(client, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      request.append(buffer, static_cast<size_t>(got));
      const size_t end = request.find("\r\n\r\n");
      if (end != std::string::npos && wanted == std::string::npos) {
        const size_t at = request.find("Content-Length: ");
        // 16 is the length of "Content-Length: "; stoul stops by itself at the carriage return
        // after the digits.
        const size_t length = at == std::string::npos ? 0 : std::stoul(request.substr(at + 16));
        wanted = end + 4 + length;
      }
    }
    return request;
  }

  Behaviour behave_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
  std::mutex mutex_;
  std::string lastRequest_;
};

std::string Ok(const std::string& body) {
  return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

// Short limits, so that the faults end quickly.
ShareLimits Quick() {
  ShareLimits limits;
  limits.ConnectTimeoutMs = 1000;
  // Must stay below the 2000 ms for which the silent and the slow server below hold the
  // connection, or those cases would end by the server's close instead of the time-out.
  limits.TotalTimeoutMs = 1500;
  return limits;
}

const std::string kBody = "remark=a+b&mac=00-00-00-00-00-00\r\n";

TEST(ShareClientTest, TheRequestIsThePostThePartDescribes) {
  FakeServer server(
      [](int socket, const std::string&) { FakeServer::Send(socket, Ok("http://share/1\r\n")); });
  const ShareExchange exchange = PostShareForm(server.Address(), kBody, Quick());
  EXPECT_EQ(exchange.TransportError, "");
  EXPECT_EQ(exchange.Status, 200);
  EXPECT_EQ(exchange.Answer, "http://share/1\r");  // the line feed goes, the return stays
  const std::string request = server.LastRequest();
  // rfind from position 0 can match only at the start, so this checks the request line as a
  // prefix.
  EXPECT_EQ(request.rfind("POST /talq/vexashare.php HTTP/1.1\r\n", 0), 0u) << request;
  EXPECT_NE(request.find("User-Agent: session\r\n"), std::string::npos);
  EXPECT_NE(request.find("Content-Type: application/x-www-form-urlencoded\r\n"), std::string::npos);
  EXPECT_NE(request.find("Content-Length: " + std::to_string(kBody.size()) + "\r\n"),
            std::string::npos);
  EXPECT_EQ(request.substr(request.find("\r\n\r\n") + 4), kBody);  // the final "\r\n" too
}

TEST(ShareClientTest, LinesAreJoinedWithoutTheirLineFeeds) {
  FakeServer server(
      [](int socket, const std::string&) { FakeServer::Send(socket, Ok("http://share/\n7\n")); });
  EXPECT_EQ(PostShareForm(server.Address(), kBody, Quick()).Answer, "http://share/7");
}

// Each fault ends the exchange with a reason and no answer.
TEST(ShareClientTest, FaultsEndWithAReasonAndNoAnswer) {
  struct Case {
    const char* label;
    FakeServer::Behaviour behave;
    ShareFailure failure;
  };
  const Case cases[] = {
      {"accepts and never answers", [](int, const std::string&) { usleep(2000 * 1000); },
       ShareFailure::NoAnswer},
      {"answers slowly past the time-out",
       [](int socket, const std::string&) {
         FakeServer::Send(socket, "HTTP/1.1 200 OK\r\nContent-Length: 40\r\n\r\nhttp://");
         // At most 7 + 20 = 27 of the announced 40 bytes are sent, so the answer never completes.
         // Because a byte arrives every 100 ms, a limit on idle time alone would not fire; the
         // total limit has to.
         for (int i = 0; i < 20; ++i) {
           usleep(100 * 1000);
           FakeServer::Send(socket, "x");
         }
       },
       ShareFailure::NoAnswer},
      {"answers more than the cap",
       [](int socket, const std::string&) {
         // The length announced is honest and all 1048576 bytes are offered, so only the client's
         // own cap can make this a bad answer.
         FakeServer::Send(socket, Ok(std::string(1 << 20, 'a')));
       },
       ShareFailure::BadAnswer},
      {"cuts the answer mid-line",
       [](int socket, const std::string&) {
         // Only 14 of 100 bytes come before the close. What did arrive looks like a whole address,
         // yet must not be returned as one.
         FakeServer::Send(socket, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nhttp://share/1");
       },
       ShareFailure::BadAnswer},
      {"closes without a word", [](int, const std::string&) {}, ShareFailure::BadAnswer},
  };
  for (const Case& c : cases) {
    FakeServer server(c.behave);
    const ShareExchange exchange = PostShareForm(server.Address(), kBody, Quick());
    EXPECT_NE(exchange.TransportError, "") << c.label;
    EXPECT_EQ(exchange.Answer, "") << c.label;
    EXPECT_EQ(exchange.Failure, c.failure) << c.label;
  }
}

TEST(ShareClientTest, NobodyListeningOrAProxyThatLeadsNowhere) {
  int port = 0;
  {
    FakeServer gone([](int, const std::string&) {});
    port = std::stoi(gone.Address().substr(17));
  }
  const std::string closed = "http://127.0.0.1:" + std::to_string(port) + "/talq/vexashare.php";
  EXPECT_NE(PostShareForm(closed, kBody, Quick()).TransportError, "");
  EXPECT_EQ(PostShareForm(closed, kBody, Quick()).Failure, ShareFailure::CannotConnect);

  FakeServer server(
      [](int socket, const std::string&) { FakeServer::Send(socket, Ok("http://share/1")); });
  // The target server is up and would answer, so an error here shows that the client went by way
  // of the proxy. The variable belongs to the whole process and is removed before later tests run.
  setenv("http_proxy", ("http://127.0.0.1:" + std::to_string(port)).c_str(), 1);
  const ShareExchange viaProxy = PostShareForm(server.Address(), kBody, Quick());
  unsetenv("http_proxy");
  EXPECT_NE(viaProxy.TransportError, "");
  EXPECT_EQ(viaProxy.Answer, "");
}

TEST(ShareClientTest, ACancelledExchangeEndsWithoutAnAnswer) {
  // The service reads the request and keeps silent for longer than the test may take.
  std::atomic<bool> released{false};
  FakeServer silent([&released](int, const std::string&) {
    while (!released) usleep(10 * 1000);
  });
  ShareLimits patient;
  // Far longer than the 200 ms until the cancel, so the flag and not the time-out ends the
  // exchange.
  patient.TotalTimeoutMs = 120000;
  std::atomic<bool> cancel{false};
  std::thread canceller([&cancel] {
    usleep(200 * 1000);
    cancel = true;
  });
  const ShareExchange exchange = PostShareForm(silent.Address(), kBody, patient, &cancel);
  canceller.join();
  // Must come before `silent` is destroyed: its behaviour loops until this is set, and the
  // destructor joins that thread.
  released = true;
  EXPECT_EQ(exchange.TransportError, kShareCancelled);
  EXPECT_EQ(exchange.Answer, "");
  EXPECT_NE(silent.LastRequest().find(kBody), std::string::npos);  // it was sent

  // A flag raised before the exchange starts sends nothing at all.
  FakeServer unused([](int socket, const std::string&) { FakeServer::Send(socket, Ok("x")); });
  // `cancel` is still true from the first exchange.
  EXPECT_EQ(PostShareForm(unused.Address(), kBody, patient, &cancel).TransportError,
            kShareCancelled);
  EXPECT_EQ(unused.LastRequest(), "");
}

// What the player is told of a failed share: "分享失败" and, on the next line, why.
TEST(ShareClientTest, AFailedShareSaysWhy) {
  ShareSettings settings;
  settings.Host = "share.example";
  settings.Port = 8080;
  struct Case {
    ShareResult result;
    std::string message;
  };
  auto result = [](ShareFailure failure, long status, std::string answer) {
    ShareResult r;
    r.Failure = failure;
    r.Status = status;
    r.Answer = std::move(answer);
    return r;
  };
  // The status is weighed before the answer: "-1" with 200 is a refusal of the build, while the
  // same "-1" with 503 is reported as a busy service.
  const Case cases[] = {
      {result(ShareFailure::CannotConnect, 0, ""),
       "分享失败\r\n无法连接到分享服务 share.example:8080，请检查网络和 config.ini "
       "中的分享服务设置"},
      {result(ShareFailure::NoAnswer, 0, ""), "分享失败\r\n分享服务 8 秒内没有回应"},
      {result(ShareFailure::BadAnswer, 200, ""), "分享失败\r\n分享服务的回应无法读取"},
      {result(ShareFailure::None, 200, "-1"), "分享失败\r\n分享服务不接受这个配装（回应 -1）"},
      {result(ShareFailure::None, 200, ""), "分享失败\r\n分享服务的回应是空的"},
      {result(ShareFailure::None, 503, "-1"), "分享失败\r\n分享服务繁忙或暂时不可用，请稍后再试"},
      {result(ShareFailure::None, 500, ""), "分享失败\r\n分享服务回应了错误 500"},
  };
  for (const Case& c : cases) EXPECT_EQ(ShareFailedMessage(c.result, settings), c.message);
  EXPECT_EQ(ShareFailureReason(result(ShareFailure::None, 200, "http://x/1"), settings), "");
}

class ShareBuildTest : public ::testing::Test {
 protected:
  ShareSettings SettingsFor(const FakeServer& server) {
    ShareSettings settings;
    // Only the port is redirected; the tests rely on the default host and path of ShareSettings
    // leading to the fake server.
    settings.Port = std::stoi(server.Address().substr(17));
    settings.ProbeAddress = "203.0.113.254";  // in no ARP table here: the mac is zeros
    return settings;
  }
  test::TempDir dir_;
  test::MessageRecorder recorder_;
};

TEST_F(ShareBuildTest, StatusOtherThanOkIsShownAsItsNumber) {
  // The builder is a temporary, gone at the end of this statement, before the database opens the
  // same directory.
  test::CatalogueBuilder(dir_.path());
  CMatchDatabase db(dir_.path());
  FakeServer server([](int socket, const std::string&) {
    FakeServer::Send(socket, "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 2\r\n\r\n-1");
  });
  const ShareResult result =
      ShareBuild(db.Catalogue(), SettingsFor(server), ShareRequest{}, Quick());
  EXPECT_EQ(result.Status, 500);
  // The body "-1" did arrive, but with a status other than 200 it is not passed on as an answer;
  // the player sees just the number.
  EXPECT_EQ(result.Answer, "");
  EXPECT_EQ(recorder_.messages(), std::vector<std::string>{"500"});
  EXPECT_NE(server.LastRequest().find("&mac=00-00-00-00-00-00\r\n"), std::string::npos)
      << server.LastRequest();
}

TEST_F(ShareBuildTest, AnAnswerThatIsNotUtf8IsNoAddress) {
  test::CatalogueBuilder(dir_.path());
  CMatchDatabase db(dir_.path());
  FakeServer server(
      [](int socket, const std::string&) { FakeServer::Send(socket, Ok("http://\xFF\xFE/1")); });
  const ShareResult result =
      ShareBuild(db.Catalogue(), SettingsFor(server), ShareRequest{}, Quick());
  EXPECT_EQ(result.Answer, "");
  EXPECT_EQ(ClassifyAnswer(result.Answer), ShareOutcome::Failed);
  // The HTTP exchange itself succeeded with 200; text that cannot be converted is reported in the
  // same field as a transport fault.
  EXPECT_NE(result.TransportError, "");

  FakeServer chinese([](int socket, const std::string&) {
    FakeServer::Send(socket, Ok("\xE5\x88\x86\xE4\xBA\xAB"));  // 分享 in UTF-8
  });
  // The expected literal is GBK while the server sent UTF-8 bytes, so equality shows that the
  // answer was converted.
  EXPECT_EQ(ShareBuild(db.Catalogue(), SettingsFor(chinese), ShareRequest{}, Quick()).Answer,
            "分享");
}

}  // namespace
}  // namespace vexa
