/*
 * Forwards TCP bytes on the loopback between clients and one server port, and on request delays a
 * single chunk coming from a client. The constructor opens the listening socket and starts an
 * accepting thread, which gives each client a relay thread of its own with its own connection to
 * the server. The threads are steered through atomic flags, and their polls wake after at most 100
 * ms, which is how an idle one notices that it has to stop.
 */
#include "holding_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace vexa::test {
namespace {

bool SendAll(int socket, const char* data, size_t size) {
  while (size > 0) {
    // send may take fewer bytes than asked, hence the loop; MSG_NOSIGNAL turns a closed peer into
    // an error return instead of a SIGPIPE that would end the process.
    const ssize_t sent = send(socket, data, size, MSG_NOSIGNAL);
    if (sent <= 0) return false;
    data += sent;
    size -= static_cast<size_t>(sent);
  }
  return true;
}

}  // namespace

HoldingProxy::HoldingProxy(int serverPort, std::string marker, std::chrono::milliseconds hold)
    : serverPort_(serverPort), marker_(std::move(marker)), hold_(hold) {
  listener_ = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The port is still 0 here, so the system picks a free one and getsockname reads it back.
  if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener_, 16) != 0 ||
      getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    return;  // Port() stays 0
  }
  port_ = ntohs(address.sin_port);
  acceptor_ = std::thread([this] { Accept(); });
}

HoldingProxy::~HoldingProxy() {
  stopping_ = true;
  // Joined before the relays, so that the list cannot grow while it is walked.
  if (acceptor_.joinable()) acceptor_.join();
  std::lock_guard<std::mutex> lock(relaysMutex_);
  for (std::thread& relay : relays_) relay.join();
  close(listener_);
}

void HoldingProxy::Accept() {
  while (!stopping_) {
    pollfd waiting{listener_, POLLIN, 0};
    if (poll(&waiting, 1, 100) <= 0) continue;
    const int client = accept(listener_, nullptr, nullptr);
    if (client < 0) continue;
    std::lock_guard<std::mutex> lock(relaysMutex_);
    relays_.emplace_back([this, client] { Relay(client); });
  }
}

void HoldingProxy::Relay(int client) {
  const int server = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(serverPort_));
  if (connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(server);
    close(client);
    return;
  }
  pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
  char buffer[65536];
  bool open = true;
  while (open && !stopping_) {
    if (poll(ends, 2, 100) <= 0) continue;
    for (int from = 0; from < 2 && open; ++from) {
      if (!(ends[from].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t got = recv(ends[from].fd, buffer, sizeof buffer, 0);
      if (got <= 0) {
        open = false;
        break;
      }
      const bool fromClient = from == 0;
      if (fromClient && armed_ &&
          std::search(buffer, buffer + got, marker_.begin(), marker_.end()) != buffer + got) {
        // Disarmed before the sleep, so later chunks pass without another hold. The sleep stalls
        // this connection in both directions.
        armed_ = false;
        std::this_thread::sleep_for(hold_);
        open = SendAll(server, buffer, static_cast<size_t>(got));
        released_ = true;
        continue;
      }
      open = SendAll(ends[1 - from].fd, buffer, static_cast<size_t>(got));
    }
  }
  close(client);
  close(server);
}

}  // namespace vexa::test
