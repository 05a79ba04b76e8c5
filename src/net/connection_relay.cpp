#include "net/connection_relay.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <string_view>

#include "app/shell/text.h"
#include "app/shell/threads.h"

namespace {

// How often the relay looks at its stop and due tick while nothing else happens.
constexpr long kLookMs = 50;
// The client's request head; ours is a few hundred bytes.
constexpr std::size_t kRequestHeadLimit = 16 * 1024;
constexpr std::size_t kPieceSize = 64 * 1024;
// How long a call's client has to say it has its headers once the head budget has come.
constexpr uint64_t kHeadWaitMs = 1000;
// What the relay holds for a client slower than the server.
constexpr std::size_t kHeldMost = 256 * 1024;

class Socket {
 public:
  Socket() = default;
  explicit Socket(SOCKET socket) : socket_(socket) {}
  ~Socket() { Reset(); }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  SOCKET get() const { return socket_; }
  explicit operator bool() const { return socket_ != INVALID_SOCKET; }
  void Reset(SOCKET socket = INVALID_SOCKET) {
    if (socket_ != INVALID_SOCKET) closesocket(socket_);
    socket_ = socket;
  }

 private:
  SOCKET socket_ = INVALID_SOCKET;
};

bool SetNonBlocking(SOCKET socket) {
  u_long on = 1;
  return ioctlsocket(socket, FIONBIO, &on) == 0;
}

// The next close resets the connection instead of ending it.
void Abort(SOCKET socket) {
  const linger now{1, 0};
  setsockopt(socket, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&now), sizeof now);
}

uint16_t NetworkOrder(uint16_t value) { return static_cast<uint16_t>((value >> 8) | (value << 8)); }

bool SameTextNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return (x >= 'A' && x <= 'Z' ? x + 32 : x) == (y >= 'A' && y <= 'Z' ? y + 32 : y);
         });
}

// The request head with its Host header's value replaced (or one added).
std::string WithHost(const std::string& head, const std::string& host) {
  std::string result;
  bool replaced = false;
  std::size_t at = 0;
  const std::size_t end = head.find("\r\n\r\n");
  while (at < end) {
    const std::size_t lineEnd = head.find("\r\n", at);
    const std::string_view line = std::string_view(head).substr(at, lineEnd - at);
    if (at != 0 && line.size() >= 5 && SameTextNoCase(line.substr(0, 5), "Host:")) {
      result += "Host: " + host + "\r\n";
      replaced = true;
    } else {
      result += std::string(line) + "\r\n";
    }
    at = lineEnd + 2;
  }
  if (!replaced) result += "Host: " + host + "\r\n";
  return result + head.substr(end + 2);
}

}  // namespace

struct ConnectionRelay::Shared {
  std::string host;
  int port = 0;
  RelayLimits limits;
  uint32_t connectMs = 0;
  Socket listener;
  std::atomic<bool> headRead{false}, released{false}, stopped{false}, cut{false};
  std::mutex lock;
  std::function<bool()> stopWhen;  // emptied once the relay's owner has gone
  uint64_t fromServer = 0;          // what came from the server, every connection
  bool winsock = false;

  ~Shared() {
    listener.Reset();
    if (winsock) WSACleanup();
  }

  // True when the relay must stop: its owner gone, stopped, or past its due tick. A stop
  // other than the owner's going is a cut.
  bool Over() {
    if (released) return true;
    bool over = stopped || GetTickCount64() >= limits.dueTick;
    if (!over) {
      std::lock_guard<std::mutex> guard(lock);
      over = stopWhen && stopWhen();
    }
    if (over) cut = true;
    return over;
  }

  // Waits until the socket is readable (or writable); false when over or broken.
  bool WaitFor(SOCKET socket, bool write, uint64_t untilTick) {
    for (;;) {
      if (Over() || GetTickCount64() >= untilTick) return false;
      fd_set set, broken;
      FD_ZERO(&set);
      FD_ZERO(&broken);
      FD_SET(socket, &set);
      FD_SET(socket, &broken);
      timeval look{0, kLookMs * 1000};
      const int ready = select(0, write ? nullptr : &set, write ? &set : nullptr, &broken, &look);
      if (ready < 0 || FD_ISSET(socket, &broken)) return false;
      if (ready > 0) return true;
    }
  }

  // The client's next connection to the relay, and its request's head. After the last one
  // the relay allows, nobody else comes in.
  bool AcceptClient(Socket& client, std::string& head, bool last) {
    const uint64_t until = GetTickCount64() + connectMs;
    if (!WaitFor(listener.get(), false, until)) return false;
    client.Reset(accept(listener.get(), nullptr, nullptr));
    if (last) listener.Reset();
    if (!client || !SetNonBlocking(client.get())) return false;
    char piece[1024];
    while (head.find("\r\n\r\n") == std::string::npos) {
      if (head.size() > kRequestHeadLimit || !WaitFor(client.get(), false, until)) return false;
      const int got = recv(client.get(), piece, sizeof piece, 0);
      if (got <= 0) return false;
      head.append(piece, static_cast<std::size_t>(got));
    }
    return true;
  }

  // The host and port the relay was made for, connected within connectMs.
  bool ConnectServer(Socket& server) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return false;
    sockaddr_in address = *reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    freeaddrinfo(found);
    address.sin_port = NetworkOrder(static_cast<uint16_t>(port));
    server.Reset(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    if (!server || !SetNonBlocking(server.get())) return false;
    if (connect(server.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 &&
        WSAGetLastError() != WSAEWOULDBLOCK)
      return false;
    if (!WaitFor(server.get(), true, GetTickCount64() + connectMs)) return false;
    int error = 0, size = sizeof error;
    return getsockopt(server.get(), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size) == 0 && error == 0;
  }

  // What goes to the server first: nothing for a tunnel, else the request with its target
  // made a path. False for a request to anywhere but the relay's own server.
  bool Opening(const std::string& head, bool& tunnel, std::string& toServer) const {
    const std::size_t lineEnd = head.find("\r\n");
    const std::string_view line = std::string_view(head).substr(0, lineEnd);
    const std::size_t space = line.find(' '), last = line.rfind(' ');
    if (space == std::string_view::npos || last == space) return false;
    const std::string_view method = line.substr(0, space), target = line.substr(space + 1, last - space - 1);
    const std::string self = host + ":" + std::to_string(port);
    if (limits.toProxy) {
      // The user's proxy decides where the request goes; the relay bounds what comes back.
      toServer = head;
      return true;
    }
    tunnel = method == "CONNECT";
    if (tunnel) return SameTextNoCase(target, self);
    // A path alone (a client that takes the relay for its server, or one whose proxy and
    // server share a name) goes on as it is, with the server's own Host.
    if (!target.empty() && target[0] == '/') {
      toServer = WithHost(head, port == 80 ? host : self);
      return true;
    }
    constexpr std::string_view kScheme = "http://";
    if (target.size() <= kScheme.size() || !SameTextNoCase(target.substr(0, kScheme.size()), kScheme)) return false;
    const std::size_t pathAt = target.find('/', kScheme.size());
    const std::string_view authority = target.substr(kScheme.size(), pathAt - kScheme.size());
    if (!SameTextNoCase(authority, self) && !(port == 80 && SameTextNoCase(authority, host))) return false;
    toServer = std::string(method) + " " + std::string(pathAt == std::string_view::npos ? "/" : target.substr(pathAt)) +
               std::string(line.substr(last)) + head.substr(lineEnd);
    return true;
  }

  // What may have come from the server by now.
  uint64_t Budget() const { return headRead ? limits.totalBudget : std::min(limits.headBudget, limits.totalBudget); }

  // Carries bytes both ways until either side ends or the relay is over. What comes from the
  // server stops at the budget (held), or one byte past it cuts both connections.
  void Carry(SOCKET client, SOCKET server, std::string toServer) {
    std::string toClient;
    bool serverOpen = true;
    auto piece = std::make_unique<char[]>(kPieceSize);
    uint64_t heldSince = 0;
    while (!Over()) {
      // Past the head budget before the client has its headers: held, and for a call cut
      // after a moment (a client that has its headers says so at once; one that does not
      // is reading a head longer than any it accepts).
      const uint64_t budget = Budget();
      const bool headHeld = !headRead && fromServer >= budget;
      if (!headHeld) {
        heldSince = 0;
      } else if (heldSince == 0) {
        heldSince = GetTickCount64();
      } else if (limits.cutOverBudget && GetTickCount64() - heldSince >= kHeadWaitMs) {
        cut = true;
        return;
      }
      // For a call, one byte past the total budget is read to know it is passed.
      const bool pastTotal = limits.cutOverBudget && headRead;
      const bool mayRead = !headHeld && (fromServer < budget || pastTotal);
      fd_set readable, writable, broken;
      FD_ZERO(&readable);
      FD_ZERO(&writable);
      FD_ZERO(&broken);
      if (toServer.empty()) FD_SET(client, &readable);
      if (toClient.size() < kHeldMost && serverOpen && mayRead) FD_SET(server, &readable);
      if (!toServer.empty()) FD_SET(server, &writable);
      if (!toClient.empty()) FD_SET(client, &writable);
      FD_SET(client, &broken);
      FD_SET(server, &broken);
      timeval look{0, kLookMs * 1000};
      const int ready = select(0, &readable, &writable, &broken, &look);
      if (ready < 0 || FD_ISSET(client, &broken) || FD_ISSET(server, &broken)) return;
      if (ready == 0) continue;
      if (FD_ISSET(client, &readable)) {
        const int got = recv(client, piece.get(), static_cast<int>(kPieceSize), 0);
        if (got <= 0) return;  // the client has closed: the relay's work is done
        toServer.append(piece.get(), static_cast<std::size_t>(got));
      }
      if (FD_ISSET(server, &readable)) {
        const uint64_t left = budget > fromServer ? budget - fromServer : 0;
        const uint64_t room = std::min<uint64_t>(kPieceSize, pastTotal && left < kPieceSize ? left + 1 : left);
        const int got = recv(server, piece.get(), static_cast<int>(room), 0);
        if (got < 0) return;
        if (got == 0) {
          serverOpen = false;  // the rest goes to the client, then its end
        } else {
          fromServer += static_cast<uint64_t>(got);
          if (fromServer > budget) {
            cut = true;
            return;
          }
          toClient.append(piece.get(), static_cast<std::size_t>(got));
        }
      }
      // Straight on where there is room, without waiting for the next look.
      if (!toServer.empty() && !Send(server, toServer)) return;
      if (!toClient.empty() && !Send(client, toClient)) return;
      if (!serverOpen && toClient.empty()) return;
    }
  }

  static bool Send(SOCKET socket, std::string& pending) {
    const int sent = send(socket, pending.data(), static_cast<int>(std::min<std::size_t>(pending.size(), 1 << 20)), 0);
    if (sent < 0) return WSAGetLastError() == WSAEWOULDBLOCK;
    pending.erase(0, static_cast<std::size_t>(sent));
    return true;
  }

  // One connection of the client, carried to its end; false when the relay is to take no more.
  bool CarryOne(bool last) {
    Socket client, server;
    std::string head, toServer;
    bool tunnel = false;
    // Closed unanswered, the client's request fails by itself.
    if (!AcceptClient(client, head, last) || !Opening(head, tunnel, toServer) || !ConnectServer(server)) return false;
    if (tunnel) {
      std::string established = "HTTP/1.1 200 Connection established\r\n\r\n";
      // Anything the client sent after its CONNECT head belongs to the tunnel.
      toServer = head.substr(head.find("\r\n\r\n") + 4);
      while (!established.empty())
        if (!WaitFor(client.get(), true, GetTickCount64() + connectMs) || !Send(client.get(), established)) return false;
    }
    Carry(client.get(), server.get(), std::move(toServer));
    if (cut) {
      // Reset, not ended: a client reading a response's head takes a plain end for more to
      // come in some paths (the automation object under Wine waits for ever), a reset never.
      Abort(client.get());
      Abort(server.get());
    }
    return !cut && !Over();
  }

  // Connections one after another (a redirect to the same server), each to the relay's own
  // server, the budgets counting them all.
  void Run() {
    for (uint32_t taken = 1; CarryOne(taken >= limits.connections) && taken < limits.connections; ++taken) {
    }
    // Nobody else comes in: a client that tries again is refused at once.
    listener.Reset();
  }
};

ConnectionRelay::ConnectionRelay(const std::string& host, int port, const RelayLimits& limits,
                                 std::function<bool()> stopWhen)
    : shared_(std::make_shared<Shared>()) {
  Shared& shared = *shared_;
  shared.host = host;
  shared.port = port;
  shared.limits = limits;
  shared.connectMs = limits.connectMs;
  shared.stopWhen = std::move(stopWhen);
  WSADATA data;
  shared.winsock = WSAStartup(MAKEWORD(2, 2), &data) == 0;
  if (!shared.winsock) return;
  shared.listener.Reset(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = 0x0100007F;  // 127.0.0.1, in network order
  int size = sizeof address;
  if (!shared.listener ||
      bind(shared.listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      listen(shared.listener.get(), 1) != 0 ||
      getsockname(shared.listener.get(), reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
      !SetNonBlocking(shared.listener.get())) {
    shared.listener.Reset();
    return;
  }
  HANDLE thread = StartWorker([relay = shared_] { relay->Run(); }, "connection relay");
  if (!thread) {
    shared.listener.Reset();
    return;
  }
  CloseHandle(thread);
  proxyPort_ = NetworkOrder(address.sin_port);
}

ConnectionRelay::~ConnectionRelay() {
  shared_->released = true;
  std::lock_guard<std::mutex> guard(shared_->lock);
  shared_->stopWhen = nullptr;
}

std::wstring ConnectionRelay::ProxyAddress() const {
  // Digits by hand: std::to_wstring would link the C library's wide formatter into the program.
  if (proxyPort_ == 0) return {};
  const std::string digits = std::to_string(proxyPort_);
  return L"127.0.0.1:" + std::wstring(digits.begin(), digits.end());
}

void ConnectionRelay::HeadRead() { shared_->headRead = true; }

void ConnectionRelay::Stop() {
  shared_->cut = true;
  shared_->stopped = true;
}

bool ConnectionRelay::Cut() const { return shared_->cut; }
