#include "net/keep_alive_server.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "net/local_http_server.h"

namespace test {

KeepAliveServer::KeepAliveServer() {
  listener_ = ListenOnLoopback(SOMAXCONN, port_);
  thread_ = std::thread([this] { Serve(); });
}

KeepAliveServer::~KeepAliveServer() {
  stopping_ = true;
  thread_.join();
  closesocket(listener_);
  WSACleanup();
}

void KeepAliveServer::Serve() {
  std::vector<std::pair<SOCKET, std::string>> open;
  while (!stopping_) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(listener_, &readable);
    for (const auto& [client, pending] : open) FD_SET(client, &readable);
    timeval look{0, 20000};
    if (select(0, &readable, nullptr, nullptr, &look) <= 0) continue;
    if (FD_ISSET(listener_, &readable)) open.emplace_back(accept(listener_, nullptr, nullptr), std::string());
    for (auto& [client, pending] : open) {
      if (!FD_ISSET(client, &readable)) continue;
      char piece[4096];
      const int got = recv(client, piece, sizeof piece, 0);
      if (got <= 0) {
        closesocket(client);
        client = INVALID_SOCKET;
        continue;
      }
      pending.append(piece, static_cast<std::size_t>(got));
      for (std::size_t end; (end = pending.find("\r\n\r\n")) != std::string::npos;) {
        pending.erase(0, end + 4);
        static constexpr char kAnswer[] = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n\r\nok";
        send(client, kAnswer, sizeof kAnswer - 1, 0);
      }
    }
    open.erase(std::remove_if(open.begin(), open.end(), [](const auto& entry) { return entry.first == INVALID_SOCKET; }),
               open.end());
  }
  for (const auto& [client, pending] : open) closesocket(client);
}

}  // namespace test
