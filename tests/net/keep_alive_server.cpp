#include "net/keep_alive_server.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace test {

KeepAliveServer::KeepAliveServer() {
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
  listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int size = sizeof address;
  bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
  listen(listener_, SOMAXCONN);
  getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
  port_ = ntohs(address.sin_port);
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
