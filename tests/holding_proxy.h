// A TCP relay on 127.0.0.1 to a server's port, for faults between a client and the server: once
// armed, the first bytes from a client that contain a marker are held for a while before they
// go on, as a network or a server that stalls would hold them. Everything else passes at once;
// a side that closes is closed on the other side after what it sent has gone on.
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vexa::test {

class HoldingProxy {
 public:
  HoldingProxy(int serverPort, std::string marker, std::chrono::milliseconds hold);
  ~HoldingProxy();
  HoldingProxy(const HoldingProxy&) = delete;
  HoldingProxy& operator=(const HoldingProxy&) = delete;

  int Port() const { return port_; }
  // Holds the next bytes from a client that contain the marker.
  void Arm() { armed_ = true; }
  // Whether bytes held since Arm() have gone on to the server.
  bool Released() const { return released_; }

 private:
  void Accept();
  void Relay(int client);

  int serverPort_;
  std::string marker_;
  std::chrono::milliseconds hold_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> armed_{false};
  std::atomic<bool> released_{false};
  std::atomic<bool> stopping_{false};
  std::mutex relaysMutex_;
  std::vector<std::thread> relays_;
  std::thread acceptor_;
};

}  // namespace vexa::test
