#pragma once

#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace test {

// A server on 127.0.0.1 that keeps its connections alive, as most do: every request on a
// connection gets the same short answer at once, and the connection stays open for the next
// until the client closes it. One thread serves them all, so that a connection costs the
// server no thread of its own.
class KeepAliveServer {
 public:
  KeepAliveServer();
  ~KeepAliveServer();
  KeepAliveServer(const KeepAliveServer&) = delete;
  KeepAliveServer& operator=(const KeepAliveServer&) = delete;
  // "http://127.0.0.1:port/".
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

 private:
  void Serve();

  SOCKET listener_ = INVALID_SOCKET;
  uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace test
