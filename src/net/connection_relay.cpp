// Room for every relay's sockets in one select: a call has a listener and two sockets for each
// of its few connections.
#define FD_SETSIZE 1024

#include "net/connection_relay.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include "app/shell/text.h"
#include "app/shell/threads.h"
#include "net/url_parts.h"

namespace {

// How often the relay asks a stop condition while nothing else happens; nothing else waits
// on it.
constexpr uint64_t kLookMs = 50;
// The client's request head; ours are a few hundred bytes.
constexpr std::size_t kRequestHeadLimit = 16 * 1024;
// One read from a server, and what the relay holds for a client slower than its server.
constexpr std::size_t kPieceSize = 128 * 1024;
constexpr std::size_t kHeldMost = 512 * 1024;
// How long a call's client has to say it has its headers once the head budget has come.
constexpr uint64_t kHeadWaitMs = 1000;
// How long the relay thread stays without a relay before it ends.
constexpr uint64_t kIdleMs = 500;
// How long the program's end waits for the relay's thread to close everything and end.
constexpr DWORD kEndLimitMs = 1000;

class Socket {
 public:
  Socket() = default;
  explicit Socket(SOCKET socket) : socket_(socket) {}
  ~Socket() { Reset(); }
  Socket(Socket&& other) noexcept : socket_(other.socket_) { other.socket_ = INVALID_SOCKET; }
  Socket& operator=(Socket&& other) noexcept {
    if (this != &other) Reset(std::exchange(other.socket_, INVALID_SOCKET));
    return *this;
  }
  SOCKET get() const { return socket_; }
  explicit operator bool() const { return socket_ != INVALID_SOCKET; }
  void Reset(SOCKET socket = INVALID_SOCKET) {
    if (socket_ != INVALID_SOCKET) closesocket(socket_);
    socket_ = socket;
  }
  // The next close resets the connection instead of ending it.
  void Abort() {
    if (socket_ == INVALID_SOCKET) return;
    const linger now{1, 0};
    setsockopt(socket_, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&now), sizeof now);
  }

 private:
  SOCKET socket_ = INVALID_SOCKET;
};

// Non-blocking, and each piece sent at once: the relay passes on what it has, and a piece held
// back for an acknowledgement the other side delays costs a call tens of milliseconds.
bool SetNonBlocking(SOCKET socket) {
  u_long on = 1;
  const BOOL noDelay = TRUE;
  setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof noDelay);
  return ioctlsocket(socket, FIONBIO, &on) == 0;
}

uint16_t NetworkOrder(uint16_t value) { return static_cast<uint16_t>((value >> 8) | (value << 8)); }
uint32_t NetworkOrder(uint32_t value) {
  return (value >> 24) | ((value >> 8) & 0xFF00) | ((value << 8) & 0xFF0000) | (value << 24);
}

bool SameTextNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return (x >= 'A' && x <= 'Z' ? x + 32 : x) == (y >= 'A' && y <= 'Z' ? y + 32 : y);
         });
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// A host and port; the host without the brackets of an IPv6 address.
struct Endpoint {
  std::string host;
  int port = 0;
  bool operator==(const Endpoint& other) const { return port == other.port && SameTextNoCase(host, other.host); }
};

// "host", "host:port", "[v6]" or "[v6]:port", read as the clients read an address's
// (url_parts.h); false when it names no host, or the port is no number of 1-65535.
bool ParseAuthority(std::string_view text, int defaultPort, Endpoint& endpoint) {
  const HostAndPort read = ReadHostAndPort(Trimmed(text), defaultPort);
  if (read.host.empty() || read.port <= 0) return false;
  const bool literal = read.host[0] == '[';
  endpoint.host = literal ? read.host.substr(1, read.host.size() - 2) : read.host;
  endpoint.port = read.port;
  return true;
}

std::string AuthorityText(const Endpoint& endpoint) {
  const bool v6 = endpoint.host.find(':') != std::string::npos;
  const std::string host = v6 ? "[" + endpoint.host + "]" : endpoint.host;
  return endpoint.port == 80 ? host : host + ":" + std::to_string(endpoint.port);
}

// 127.0.0.0/8 by its dotted address, "localhost" or ::1: a name a client may reach the relay by.
bool IsLoopbackName(std::string_view host) {
  if (SameTextNoCase(host, "localhost") || host == "::1") return true;
  int parts = 0, value = -1;
  for (std::size_t i = 0; i <= host.size(); ++i) {
    if (i == host.size() || host[i] == '.') {
      if (value < 0 || value > 255 || (parts == 0 && value != 127)) return false;
      ++parts;
      value = -1;
    } else if (host[i] >= '0' && host[i] <= '9') {
      value = (value < 0 ? 0 : value * 10) + (host[i] - '0');
      if (value > 255) return false;
    } else {
      return false;
    }
  }
  return parts == 4;
}

// A request's head taken apart as far as the relay needs it.
struct RequestHead {
  std::string_view method, target, version;
  std::string_view host;  // the Host header's value; empty without one
  bool hasHost = false;
  uint64_t bodyLength = 0;
  bool coded = false;  // a transfer coding: the body's end is not counted
};

bool ParseHead(std::string_view head, RequestHead& parsed) {
  std::size_t lineEnd = head.find("\r\n");
  const std::string_view line = head.substr(0, lineEnd);
  const std::size_t space = line.find(' '), last = line.rfind(' ');
  if (space == std::string_view::npos || last == space) return false;
  parsed.method = line.substr(0, space);
  parsed.target = line.substr(space + 1, last - space - 1);
  parsed.version = line.substr(last + 1);
  while (lineEnd != std::string_view::npos && lineEnd + 2 < head.size()) {
    const std::size_t begin = lineEnd + 2;
    lineEnd = head.find("\r\n", begin);
    const std::string_view header = head.substr(begin, lineEnd == std::string_view::npos ? std::string_view::npos : lineEnd - begin);
    const std::size_t colon = header.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view name = Trimmed(header.substr(0, colon)), value = Trimmed(header.substr(colon + 1));
    if (SameTextNoCase(name, "Host") && !parsed.hasHost) {
      parsed.hasHost = true;
      parsed.host = value;
    } else if (SameTextNoCase(name, "Transfer-Encoding")) {
      parsed.coded = true;
    } else if (SameTextNoCase(name, "Content-Length")) {
      uint64_t length = 0;
      for (char c : value) {
        if (c < '0' || c > '9' || length > UINT64_MAX / 20) return false;
        length = length * 10 + static_cast<uint64_t>(c - '0');
      }
      parsed.bodyLength = length;
    }
  }
  return true;
}

// The head with its request line's target replaced, and its Host header's value replaced
// (host given) or added where it has none (ifMissing given).
std::string Rewritten(std::string_view head, const RequestHead& parsed, std::string_view target, const std::string* host,
                      const std::string* ifMissing) {
  std::string result = std::string(parsed.method) + " " + std::string(target) + " " + std::string(parsed.version) + "\r\n";
  std::size_t at = head.find("\r\n") + 2;
  const std::size_t end = head.find("\r\n\r\n");
  bool hostSeen = false;
  while (at < end + 2) {
    const std::size_t lineEnd = head.find("\r\n", at);
    const std::string_view line = head.substr(at, lineEnd - at);
    if (!hostSeen && line.size() >= 5 && SameTextNoCase(line.substr(0, 5), "Host:")) {
      hostSeen = true;
      result += host ? "Host: " + *host : std::string(line);
    } else {
      result += line;
    }
    result += "\r\n";
    at = lineEnd + 2;
  }
  if (!hostSeen && (host || ifMissing)) result += "Host: " + (host ? *host : *ifMissing) + "\r\n";
  return result + "\r\n";
}

// A name's addresses, looked up on a thread of its own: the system's lookup cannot be
// interrupted, and the relay's thread carries other connections meanwhile.
struct Lookup {
  std::mutex lock;
  bool done = false;
  std::vector<sockaddr_storage> addresses;
  std::vector<int> sizes;
};

// The names' lookup of the tests, in place of the system's; set while no relay is alive.
RelayNameLookup g_nameLookup;

// The host's addresses, numeric ones only or through the system's lookup, appended.
void AddAddresses(const std::string& host, int port, bool numericOnly, std::vector<sockaddr_storage>& addresses,
                  std::vector<int>& sizes) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  hints.ai_flags = numericOnly ? AI_NUMERICHOST : 0;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0) return;
  for (const addrinfo* entry = found; entry; entry = entry->ai_next) {
    if (entry->ai_addrlen > sizeof(sockaddr_storage)) continue;
    sockaddr_storage address{};
    std::memcpy(&address, entry->ai_addr, entry->ai_addrlen);
    addresses.push_back(address);
    sizes.push_back(static_cast<int>(entry->ai_addrlen));
  }
  freeaddrinfo(found);
}

void Resolve(const std::string& host, int port, Lookup& lookup, bool numericOnly) {
  std::vector<sockaddr_storage> addresses;
  std::vector<int> sizes;
  if (!numericOnly && g_nameLookup) {
    for (const std::string& address : g_nameLookup(host)) AddAddresses(address, port, true, addresses, sizes);
  } else {
    AddAddresses(host, port, numericOnly, addresses, sizes);
  }
  std::lock_guard<std::mutex> guard(lookup.lock);
  lookup.addresses = std::move(addresses);
  lookup.sizes = std::move(sizes);
  lookup.done = true;
}

bool IsNumericHost(const std::string& host) {
  return !host.empty() && (host.find(':') != std::string::npos ||
                           host.find_first_not_of("0123456789.") == std::string::npos);
}

// Bytes waiting to go one way, taken from the front.
class Pending {
 public:
  bool empty() const { return begin_ == data_.size(); }
  std::size_t size() const { return data_.size() - begin_; }
  void Append(std::string_view bytes) {
    Compact();
    data_.append(bytes);
  }
  // Room at the end for up to most bytes, filled by the caller; Commit keeps what it filled.
  char* Room(std::size_t most) {
    Compact();
    filled_ = data_.size();
    data_.resize(filled_ + most);
    return data_.data() + filled_;
  }
  void Commit(std::size_t used) { data_.resize(filled_ + used); }
  // False when the socket failed; what it took leaves the front.
  bool SendTo(SOCKET socket) {
    if (empty()) return true;
    const int sent = send(socket, data_.data() + begin_, static_cast<int>(std::min<std::size_t>(size(), 1 << 20)), 0);
    if (sent < 0) return WSAGetLastError() == WSAEWOULDBLOCK;
    begin_ += static_cast<std::size_t>(sent);
    return true;
  }
  void Clear() {
    data_.clear();
    begin_ = 0;
  }
  std::string_view View() const { return std::string_view(data_).substr(begin_); }
  void Drop(std::size_t count) { begin_ += count; }

 private:
  void Compact() {
    if (begin_ == 0) return;
    data_.erase(0, begin_);
    begin_ = 0;
  }
  std::string data_;
  std::size_t begin_ = 0, filled_ = 0;
};

// A port the relay listens on, at one loopback address (in host order).
struct Listener {
  Socket socket;
  uint32_t address = 0;
  uint16_t port = 0;
};

}  // namespace

// One call's state; the relay thread's, save the atomics and what the hub's lock guards.
struct ConnectionRelay::Call {
  // Guarded by the hub's lock: the server of the client's hop, the only one a request may reach
  // (none before the first Aim of a relay made for the proxy).
  Endpoint hop;
  // Guarded by the hub's lock. Made for the proxy: the client may open a connection now (a hop
  // was named, or one of its connections ended before the head came, and no request went since).
  bool connectionDue = false;
  Endpoint proxy;                 // made for the user's proxy: where every connection goes
  RelayLimits limits;
  std::function<bool()> stopWhen;  // guarded by the hub's lock; emptied when the owner goes
  std::atomic<bool> headRead{false}, stopped{false}, cut{false};
  std::atomic<bool> holding{false};   // the servers' bytes have waited for HeadRead
  std::atomic<bool> released{false};  // the owner has gone
  bool watched = false;      // a stop condition was given
  bool over = false;         // no more connections, and none open
  std::vector<Listener> listeners;  // the first on 127.0.0.1; the relay thread's once taken in
  uint16_t port = 0;                // the first listener's
  uint32_t taken = 0;
  uint64_t fromServer = 0;
  uint64_t heldSince = 0;
  uint64_t nextLook = 0;
  uint64_t movedAt = 0;  // the last tick anything was carried
};

namespace {

using Call = ConnectionRelay::Call;

// One connection of a client and its server's.
struct Link {
  enum class Phase { Head, Resolving, Connecting, Carrying };
  std::shared_ptr<Call> call;
  Socket client, server;
  Phase phase = Phase::Head;
  bool opaque = false;           // a tunnel or a proxy's connection: bytes only, no heads read
  bool established = false;      // a CONNECT answered once the server is reached
  bool tunnelAsked = false;      // a CONNECT passed on to a proxy: TLS from the client is the tunnel's
  Endpoint target;
  uint64_t deadline = UINT64_MAX;  // for the head or the connect
  std::shared_ptr<Lookup> lookup;
  std::size_t nextAddress = 0;
  Pending fromClient;   // a head being read, then what goes to the server
  Pending toServer, toClient;
  uint64_t bodyLeft = 0;  // of the client's current request, before its next head
  bool serverOpen = true;
  bool reached = false;  // its server (or the proxy) was reached
};

class Hub {
 public:
  static Hub& Instance() {
    static Hub* hub = new Hub;  // never destroyed: its thread may outlive static destruction
    return *hub;
  }

  // Registers the call with a listener of its own on 127.0.0.1; the port, or 0.
  // Never waits for the relay's thread, which may be closing another call's connections: the
  // call is handed over through the intake, and the thread takes it in when it next wakes.
  uint16_t Register(const std::shared_ptr<Call>& call) {
    if (!winsock_) return 0;
    Listener listener = TakeListener(kLoopback);
    if (!listener.socket) return 0;
    call->port = listener.port;
    call->listeners.push_back(std::move(listener));
    {
      std::lock_guard<std::mutex> guard(intakeLock_);
      incoming_.push_back(call);
      if (!running_ && !StartThread()) {
        incoming_.pop_back();
        call->listeners.clear();
        return 0;
      }
    }
    Wake();
    return call->port;
  }

  // One more listener for a call the thread has taken in or will take in, at another loopback
  // address; its port, or 0.
  uint16_t Listen(const std::shared_ptr<Call>& call, uint32_t address) {
    Listener listener = TakeListener(address);
    if (!listener.socket) return 0;
    const uint16_t port = listener.port;
    {
      std::lock_guard<std::mutex> guard(intakeLock_);
      incomingListeners_.emplace_back(call, std::move(listener));
    }
    Wake();
    return port;
  }

  // The owner has gone: the relay's thread closes every connection of the call before it
  // reads from them again, and only then lets another call have its ports.
  void Release(const std::shared_ptr<Call>& call) {
    // A stop condition reads what its owner holds: it is asked no more once this returns.
    // Without one the caller waits for nobody.
    if (call->watched) {
      std::lock_guard<std::mutex> guard(lock_);
      call->stopWhen = nullptr;
    }
    call->released = true;
    Wake();
  }

  // The client's next hop: from now on requests go there and nowhere else, and, made for the
  // proxy, the client may open a connection for it.
  void Aim(Call& call, const Endpoint& hop) {
    std::lock_guard<std::mutex> guard(lock_);
    call.hop = hop;
    call.connectionDue = true;
  }

  void Wake() {
    std::lock_guard<std::mutex> guard(wakeLock_);
    if (wake_) send(wake_.get(), "w", 1, 0);
  }

  std::vector<uint16_t> LivePorts() {
    std::vector<uint16_t> live;
    {
      std::lock_guard<std::mutex> guard(lock_);
      for (const int port : ports_) live.push_back(static_cast<uint16_t>(port));
    }
    std::lock_guard<std::mutex> guard(intakeLock_);
    for (const auto& call : incoming_) live.push_back(call->port);
    for (const auto& entry : incomingListeners_) live.push_back(entry.second.port);
    return live;
  }

  std::vector<std::string> LiveAddresses() {
    std::vector<std::string> live;
    const auto add = [&live](const Listener& listener) {
      const uint32_t a = listener.address;
      live.push_back(std::to_string(a >> 24) + "." + std::to_string(a >> 16 & 0xFF) + "." + std::to_string(a >> 8 & 0xFF) +
                     "." + std::to_string(a & 0xFF) + ":" + std::to_string(listener.port));
    };
    {
      std::lock_guard<std::mutex> guard(lock_);
      for (const auto& call : calls_)
        for (const Listener& listener : call->listeners) add(listener);
    }
    std::lock_guard<std::mutex> guard(intakeLock_);
    for (const auto& call : incoming_)
      for (const Listener& listener : call->listeners) add(listener);
    for (const auto& entry : incomingListeners_) add(entry.second);
    return live;
  }

 private:
  static constexpr uint32_t kLoopback = 0x7F000001;  // 127.0.0.1

  Hub() {
    WSADATA data;
    winsock_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }

  static Socket Bound(int type, uint32_t loopback = kLoopback) {
    Socket socket(::socket(AF_INET, type, type == SOCK_STREAM ? IPPROTO_TCP : IPPROTO_UDP));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = NetworkOrder(loopback);
    if (!socket || bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        !SetNonBlocking(socket.get()))
      socket.Reset();
    return socket;
  }

  static uint16_t PortOf(SOCKET socket) {
    sockaddr_in address{};
    int size = sizeof address;
    if (getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size) != 0) return 0;
    return NetworkOrder(address.sin_port);
  }

  // A listener at the address: a spare one a released call left there, or a new one.
  Listener TakeListener(uint32_t address) {
    {
      std::lock_guard<std::mutex> guard(intakeLock_);
      const auto spare = std::find_if(spareListeners_.begin(), spareListeners_.end(),
                                      [address](const Listener& listener) { return listener.address == address; });
      if (spare != spareListeners_.end()) {
        Listener taken = std::move(*spare);
        spareListeners_.erase(spare);
        return taken;
      }
    }
    Listener listener;
    listener.socket = Bound(SOCK_STREAM, address);
    if (!listener.socket || listen(listener.socket.get(), 16) != 0) return {};
    listener.address = address;
    listener.port = PortOf(listener.socket.get());
    if (listener.port == 0) return {};
    return listener;
  }

  // Under the intake's lock.
  bool StartThread() {
    {
      std::lock_guard<std::mutex> guard(wakeLock_);
      wake_ = Bound(SOCK_DGRAM);
      if (!wake_) return false;
      // Connected to itself: what it sends, it reads.
      sockaddr_in self{};
      self.sin_family = AF_INET;
      self.sin_addr.s_addr = 0x0100007F;
      self.sin_port = NetworkOrder(PortOf(wake_.get()));
      if (connect(wake_.get(), reinterpret_cast<const sockaddr*>(&self), sizeof self) != 0) {
        wake_.Reset();
        return false;
      }
    }
    // Stopped by the program's end like every worker inside a system library: every call is cut
    // and the thread ends; no relay starts after that. A stop is for the thread it reached: one
    // that starts can only follow a test's end undone (ScopedWorkersEndForTesting).
    ending_ = false;
    HANDLE thread = StartStoppableWorker([this] { Run(); }, "connection relay",
                                         [this] {
                                           ending_ = true;
                                           Wake();
                                         },
                                         kEndLimitMs);
    if (!thread) {
      std::lock_guard<std::mutex> guard(wakeLock_);
      wake_.Reset();
      return false;
    }
    CloseHandle(thread);
    running_ = true;
    return true;
  }

  bool IsRelayPort(int port) {
    if (std::find(ports_.begin(), ports_.end(), port) != ports_.end()) return true;
    std::lock_guard<std::mutex> guard(intakeLock_);
    return std::any_of(incoming_.begin(), incoming_.end(), [port](const auto& call) { return call->port == port; }) ||
           std::any_of(incomingListeners_.begin(), incomingListeners_.end(),
                       [port](const auto& entry) { return entry.second.port == port; });
  }

  // True when the endpoint is one of the call's own ports: a client that takes the relay for its
  // server names it so.
  static bool NamesRelay(const Call& call, const Endpoint& endpoint) {
    return IsLoopbackName(endpoint.host) &&
           std::any_of(call.listeners.begin(), call.listeners.end(),
                       [&endpoint](const Listener& listener) { return listener.port == endpoint.port; });
  }

  // True when the call may take no more: its owner gone, stopped, past its due tick, its stop
  // condition holding. A stop other than the owner's going is a cut.
  bool CallOver(Call& call, uint64_t now) {
    if (call.released) return true;
    bool over = call.stopped || now >= call.limits.dueTick || Quiet(call, now);
    if (!over && call.stopWhen && now >= call.nextLook) {
      call.nextLook = now + kLookMs;
      over = call.stopWhen();
    }
    if (over) call.cut = true;
    return over;
  }

  static bool Quiet(const Call& call, uint64_t now) {
    return now > call.movedAt && now - call.movedAt >= call.limits.quietMs;
  }

  void CloseCall(Call& call) {
    const bool cut = call.cut;
    for (Link& link : links_) {
      if (link.call.get() != &call) continue;
      // Reset, not ended: a client reading a response's head takes a plain end for more to
      // come in some paths (the automation object under Wine waits for ever), a reset never.
      if (cut) {
        link.client.Abort();
        link.server.Abort();
      }
      link.client.Reset();
      link.server.Reset();
    }
    links_.erase(std::remove_if(links_.begin(), links_.end(), [](const Link& link) { return !link.client; }),
                 links_.end());
    for (Link& warm : warm_) {
      if (warm.call.get() != &call) continue;
      if (cut) warm.server.Abort();
      warm.server.Reset();
      warm.call.reset();
    }
    DropColdWarm();
  }

  // What may have come from the servers by now.
  static uint64_t Budget(const Call& call) {
    return call.headRead ? call.limits.totalBudget : std::min(call.limits.headBudget, call.limits.totalBudget);
  }

  // The link's next request head, complete in fromClient: where it goes, and what goes there.
  // False when it goes nowhere (the link then closes).
  bool Route(Link& link) {
    const std::string_view all = link.fromClient.View();
    const std::size_t headEnd = all.find("\r\n\r\n");
    const std::string_view head = all.substr(0, headEnd + 4);
    RequestHead parsed;
    if (!ParseHead(head, parsed)) return false;
    Call& call = *link.call;
    const bool toProxy = call.limits.toProxy;
    // Where the client asks to go: a CONNECT's target, an absolute target's server, or a path's
    // Host (for a proxy) or hop.
    Endpoint asked;
    std::string toServer;
    const bool connect = parsed.method == "CONNECT";
    const bool absolute = parsed.target.size() > 7 && SameTextNoCase(parsed.target.substr(0, 7), "http://");
    const bool path = !parsed.target.empty() && (parsed.target[0] == '/' || parsed.target == "*");
    if (connect) {
      if (!ParseAuthority(parsed.target, 443, asked)) return false;
    } else if (absolute) {
      const std::size_t pathAt = parsed.target.find_first_of("/?", 7);
      const std::string_view authority = parsed.target.substr(7, pathAt == std::string_view::npos ? std::string_view::npos : pathAt - 7);
      if (!ParseAuthority(authority, 80, asked)) return false;
      if (!toProxy) {
        // The server gets its path, and the client's Host.
        std::string target = pathAt == std::string_view::npos ? "/" : std::string(parsed.target.substr(pathAt));
        if (target[0] == '?') target = "/" + target;
        const std::string host(authority);
        toServer = Rewritten(head, parsed, target, nullptr, &host);
      }
    } else if (path && toProxy) {
      // A client that takes the relay's address for its server's writes a path for the proxy.
      if (!parsed.hasHost || !ParseAuthority(parsed.host, 80, asked)) return false;
    } else if (path) {
      // To the client's hop, whatever its Host says; a Host that names the relay, or none,
      // becomes the hop's.
      asked = call.hop;
      Endpoint named;
      if (!parsed.hasHost || !ParseAuthority(parsed.host, 80, named) || NamesRelay(call, named)) {
        const std::string host = AuthorityText(call.hop);
        toServer = Rewritten(head, parsed, parsed.target, &host, nullptr);
      }
    } else {
      return false;
    }
    // Only to the server of the client's hop now, and never to a relay's port: another process
    // that finds the port is carried nowhere else, not even to an earlier hop's server.
    if (!(asked == call.hop) || (IsLoopbackName(asked.host) && IsRelayPort(asked.port))) return false;
    // The client's next request has gone: a later connection needs a hop named anew.
    call.connectionDue = false;
    // As it is, but for a tunnel the relay itself answers.
    if (toServer.empty() && (toProxy || !connect)) toServer = std::string(head);
    link.fromClient.Drop(head.size());
    if (connect) {
      // Answered by the relay once the server is reached, or by the proxy; what the client
      // sends after its tunnel has begun (TLS) is bytes only.
      link.established = !toProxy;
      link.opaque = !toProxy;
      link.tunnelAsked = toProxy;
    } else {
      link.bodyLeft = parsed.bodyLength;
      // A body whose end is not counted: what follows goes on as it is, which a proxy would
      // take for requests of their own.
      if (parsed.coded) {
        if (toProxy) return false;
        link.opaque = true;
      }
    }
    const Endpoint target = toProxy ? call.proxy : asked;
    // A second request for the server already connected goes on that connection; for another,
    // the connection goes there anew.
    if (link.server && link.serverOpen && link.target == target && !link.established) {
      link.toServer.Append(toServer);
      return true;
    }
    link.server.Reset();
    link.serverOpen = true;
    link.toClient.Clear();
    link.toServer.Clear();
    link.toServer.Append(toServer);
    link.target = target;
    return Dial(link);
  }

  // A call's connection to the server it is aimed at, begun as the call comes in: its client's
  // first request there takes it, connected or still connecting, and does not wait for a
  // connect of its own. It counts within the call's limits and closes with the call.
  void WarmUp(const std::shared_ptr<Call>& call) {
    const Endpoint& aim = call->limits.toProxy ? call->proxy : call->hop;
    if (call->released || call->stopped || aim.host.empty() || (IsLoopbackName(aim.host) && IsRelayPort(aim.port)))
      return;
    Link warm;
    warm.call = call;
    warm.target = aim;
    if (StartConnect(warm)) warm_.push_back(std::move(warm));
  }

  // Those no longer to be taken: their call gone, their connect failed or late, their server
  // having spoken or ended first.
  void DropColdWarm() {
    warm_.erase(std::remove_if(warm_.begin(), warm_.end(), [](const Link& warm) { return !warm.call; }), warm_.end());
  }

  // The link's connection to its target: the call's warm one to the same server, or a new one.
  bool Dial(Link& link) {
    for (Link& warm : warm_) {
      if (warm.call != link.call || !(warm.target == link.target)) continue;
      link.server = std::move(warm.server);
      link.lookup = std::move(warm.lookup);
      link.nextAddress = warm.nextAddress;
      link.deadline = warm.deadline;
      link.phase = warm.phase;
      warm = Link();  // taken: dropped at the next look
      if (link.phase == Link::Phase::Carrying) Connected(link);
      return true;
    }
    return StartConnect(link);
  }

  bool StartConnect(Link& link) {
    link.phase = Link::Phase::Resolving;
    link.deadline = GetTickCount64() + link.call->limits.connectMs;
    link.nextAddress = 0;
    link.lookup = std::make_shared<Lookup>();
    if (IsNumericHost(link.target.host)) {
      Resolve(link.target.host, link.target.port, *link.lookup, true);
      return true;
    }
    HANDLE thread = StartWorker(
        [lookup = link.lookup, host = link.target.host, port = link.target.port] {
          Resolve(host, port, *lookup, false);
          Instance().Wake();
        },
        "relay name lookup");
    if (!thread) return false;
    CloseHandle(thread);
    return true;
  }

  // Tries the link's next address; false when none is left.
  bool ConnectNext(Link& link) {
    for (;;) {
      link.server.Reset();
      if (link.nextAddress >= link.lookup->addresses.size()) return false;
      const sockaddr_storage& address = link.lookup->addresses[link.nextAddress];
      const int size = link.lookup->sizes[link.nextAddress];
      ++link.nextAddress;
      link.server.Reset(socket(address.ss_family, SOCK_STREAM, IPPROTO_TCP));
      if (!link.server || !SetNonBlocking(link.server.get())) continue;
      if (connect(link.server.get(), reinterpret_cast<const sockaddr*>(&address), size) == 0 ||
          WSAGetLastError() == WSAEWOULDBLOCK) {
        link.phase = Link::Phase::Connecting;
        return true;
      }
    }
  }

  // A lookup that has come goes on to its first address; false when no address is left.
  bool AfterLookup(Link& link) {
    std::lock_guard<std::mutex> lookupGuard(link.lookup->lock);
    return !link.lookup->done || ConnectNext(link);
  }

  // A connect the select says has ended: carrying, or on to the next address; false when no
  // address is left.
  bool AfterConnect(Link& link) {
    int error = 0, size = sizeof error;
    if (getsockopt(link.server.get(), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size) == 0 && error == 0) {
      Connected(link);
      return true;
    }
    return ConnectNext(link);
  }

  void Connected(Link& link) {
    if (link.call) link.call->movedAt = GetTickCount64();
    link.phase = Link::Phase::Carrying;
    link.reached = true;
    link.deadline = UINT64_MAX;
    link.lookup.reset();
    if (link.established) {
      link.established = false;
      link.toClient.Append("HTTP/1.1 200 Connection established\r\n\r\n");
      // Anything the client sent after its CONNECT belongs to the tunnel.
      link.toServer.Append(link.fromClient.View());
      link.fromClient.Clear();
    }
  }

  // A new connection of the call's client; refused past the call's limit or once it is over.
  // Made for the proxy, taken only when the client may open one now: a connection to the proxy
  // is never lent to another process while the client's own are open.
  void Accept(const std::shared_ptr<Call>& owner, SOCKET listener, bool over) {
    Call& call = *owner;
    Socket client(accept(listener, nullptr, nullptr));
    if (!client || over || call.taken >= call.limits.connections || (call.limits.toProxy && !call.connectionDue) ||
        !SetNonBlocking(client.get()))
      return;
    ++call.taken;
    call.connectionDue = false;
    call.movedAt = GetTickCount64();
    Link link;
    link.call = owner;
    link.client = std::move(client);
    link.deadline = GetTickCount64() + call.limits.connectMs;
    links_.push_back(std::move(link));
  }

  // Reads what the client sent; false when the link is to close.
  bool ReadClient(Link& link) {
    char* room = link.fromClient.Room(kPieceSize);
    const int got = recv(link.client.get(), room, static_cast<int>(kPieceSize), 0);
    link.fromClient.Commit(got > 0 ? static_cast<std::size_t>(got) : 0);
    if (got <= 0) return got < 0 && WSAGetLastError() == WSAEWOULDBLOCK;
    link.call->movedAt = GetTickCount64();
    return Forward(link);
  }

  // Moves the client's bytes on: a body's bytes and a tunnel's go to the server; a complete
  // head is routed; TLS started straight at the relay is tunnelled to its aim.
  bool Forward(Link& link) {
    while (!link.fromClient.empty()) {
      if (link.phase == Link::Phase::Resolving || link.phase == Link::Phase::Connecting) return true;
      if (link.opaque) {
        link.toServer.Append(link.fromClient.View());
        link.fromClient.Clear();
        return true;
      }
      if (link.bodyLeft > 0) {
        const std::size_t part = static_cast<std::size_t>(std::min<uint64_t>(link.bodyLeft, link.fromClient.size()));
        link.toServer.Append(link.fromClient.View().substr(0, part));
        link.fromClient.Drop(part);
        link.bodyLeft -= part;
        continue;
      }
      const std::string_view view = link.fromClient.View();
      if (view[0] == 0x16) {
        // The TLS of a tunnel the proxy was asked for.
        if (link.tunnelAsked) {
          link.opaque = true;
          continue;
        }
        // TLS started straight at the relay by a client that takes it for its hop's server.
        if (link.server || link.call->limits.toProxy) return false;
        link.opaque = true;
        link.target = link.call->hop;
        link.toServer.Append(view);
        link.fromClient.Clear();
        return Dial(link);
      }
      if (view.find("\r\n\r\n") == std::string_view::npos) return link.fromClient.size() <= kRequestHeadLimit;
      if (!Route(link)) return false;
    }
    return true;
  }

  // Reads what the server sent, within the call's budget; false when the link is to close.
  bool ReadServer(Link& link, uint64_t budget, bool pastTotal) {
    Call& call = *link.call;
    const uint64_t left = budget > call.fromServer ? budget - call.fromServer : 0;
    const uint64_t most = std::min<uint64_t>(kPieceSize, pastTotal && left < kPieceSize ? left + 1 : left);
    if (most == 0) return true;
    char* room = link.toClient.Room(static_cast<std::size_t>(most));
    const int got = recv(link.server.get(), room, static_cast<int>(most), 0);
    link.toClient.Commit(got > 0 ? static_cast<std::size_t>(got) : 0);
    if (got < 0) return WSAGetLastError() == WSAEWOULDBLOCK;
    if (got == 0) {
      link.serverOpen = false;  // the rest goes to the client, then its end
      return true;
    }
    call.fromServer += static_cast<uint64_t>(got);
    call.movedAt = GetTickCount64();
    if (call.fromServer > budget) call.cut = true;
    return true;
  }

  void Run() {
    std::unique_lock<std::mutex> guard(lock_);
    fd_set readable, writable, broken;
    uint64_t idleSince = GetTickCount64();
    char wakeBytes[64];
    std::vector<SOCKET> spares;
    for (;;) {
      const std::size_t known = calls_.size();
      {
        std::lock_guard<std::mutex> intakeGuard(intakeLock_);
        for (auto& call : incoming_) {
          ports_.push_back(call->port);
          calls_.push_back(std::move(call));
        }
        incoming_.clear();
        // A listener whose call has gone meanwhile is a spare at once.
        for (auto& [call, listener] : incomingListeners_) {
          if (call->released) {
            spareListeners_.push_back(std::move(listener));
            continue;
          }
          ports_.push_back(listener.port);
          call->listeners.push_back(std::move(listener));
        }
        incomingListeners_.clear();
      }
      if (ending_) {
        End();
        return;
      }
      for (std::size_t i = known; i < calls_.size(); ++i) WarmUp(calls_[i]);
      const uint64_t now = GetTickCount64();
      uint64_t wakeAt = UINT64_MAX;
      // The calls' ends: released ones give their port back; cut or over ones close.
      for (std::size_t i = 0; i < calls_.size();) {
        Call& call = *calls_[i];
        // Read once: the owner may go meanwhile, and its going is seen whole next round.
        const bool released = call.released;
        const bool over = released || CallOver(call, now);
        if (over && !call.over) {
          call.over = true;
          CloseCall(call);
        }
        // Past the head budget before the client has its headers: held, and for a call cut
        // after a moment (a client that has its headers says so at once; one that does not
        // is reading a head longer than any it accepts).
        if (!over && !call.headRead && call.fromServer >= Budget(call)) {
          call.holding = true;
          if (call.heldSince == 0) call.heldSince = now;
          if (call.limits.cutOverBudget) {
            if (now - call.heldSince >= kHeadWaitMs) {
              call.cut = true;
              call.over = true;
              CloseCall(call);
            } else {
              wakeAt = std::min(wakeAt, call.heldSince + kHeadWaitMs);
            }
          }
        } else {
          call.heldSince = 0;
        }
        if (call.cut && !call.over) {
          call.over = true;
          CloseCall(call);
        }
        if (released) {
          std::lock_guard<std::mutex> intakeGuard(intakeLock_);
          for (Listener& listener : call.listeners) {
            ports_.erase(std::find(ports_.begin(), ports_.end(), listener.port));
            spareListeners_.push_back(std::move(listener));
          }
          call.listeners.clear();
          calls_.erase(calls_.begin() + static_cast<std::ptrdiff_t>(i));
          continue;
        }
        if (!call.over) {
          wakeAt = std::min(wakeAt, call.limits.dueTick);
          if (call.limits.quietMs != UINT32_MAX) wakeAt = std::min(wakeAt, call.movedAt + call.limits.quietMs);
          if (call.stopWhen) wakeAt = std::min(wakeAt, call.nextLook);
        }
        ++i;
      }
      // Links past their head's or connect's time, or whose lookup has come.
      for (Link& link : links_) {
        if (!link.client) continue;
        if (now >= link.deadline) {
          link.client.Reset();
          continue;
        }
        if (link.phase == Link::Phase::Resolving && !AfterLookup(link)) link.client.Reset();
        if (link.client) wakeAt = std::min(wakeAt, link.deadline);
      }
      links_.erase(std::remove_if(links_.begin(), links_.end(), [](const Link& link) { return !link.client; }),
                   links_.end());
      for (Link& warm : warm_) {
        if (!warm.call) continue;
        if (now >= warm.deadline || (warm.phase == Link::Phase::Resolving && !AfterLookup(warm))) warm.call.reset();
        if (warm.call) wakeAt = std::min(wakeAt, warm.deadline);
      }
      DropColdWarm();

      if (calls_.empty() && links_.empty()) {
        if (now - idleSince >= kIdleMs) {
          // Nothing left for the thread: it ends, holding nothing, unless a call came meanwhile.
          std::lock_guard<std::mutex> intakeGuard(intakeLock_);
          if (incoming_.empty()) {
            spareListeners_.clear();
            {
              std::lock_guard<std::mutex> wakeGuard(wakeLock_);
              wake_.Reset();
            }
            running_ = false;
            return;
          }
          continue;
        }
        wakeAt = std::min(wakeAt, idleSince + kIdleMs);
      } else {
        idleSince = now;
      }

      FD_ZERO(&readable);
      FD_ZERO(&writable);
      FD_ZERO(&broken);
      FD_SET(wake_.get(), &readable);
      {
        std::lock_guard<std::mutex> intakeGuard(intakeLock_);
        spares.clear();
        for (const Listener& spare : spareListeners_) spares.push_back(spare.socket.get());
      }
      for (SOCKET spare : spares) FD_SET(spare, &readable);
      for (const auto& call : calls_)
        for (const Listener& listener : call->listeners) FD_SET(listener.socket.get(), &readable);
      // A warm connection is watched for its connect, then for a server that speaks or ends first.
      for (const Link& warm : warm_) {
        if (!warm.server) continue;
        FD_SET(warm.server.get(), &broken);
        FD_SET(warm.server.get(), warm.phase == Link::Phase::Connecting ? &writable : &readable);
      }
      for (Link& link : links_) {
        const Call& call = *link.call;
        FD_SET(link.client.get(), &broken);
        if (link.fromClient.size() < kPieceSize && link.phase != Link::Phase::Resolving &&
            link.phase != Link::Phase::Connecting)
          FD_SET(link.client.get(), &readable);
        if (!link.toClient.empty()) FD_SET(link.client.get(), &writable);
        if (!link.server) continue;
        FD_SET(link.server.get(), &broken);
        if (link.phase == Link::Phase::Connecting) {
          FD_SET(link.server.get(), &writable);
          continue;
        }
        if (link.phase != Link::Phase::Carrying) continue;
        const uint64_t budget = Budget(call);
        const bool pastTotal = call.limits.cutOverBudget && call.headRead;
        const bool mayRead = call.fromServer < budget || pastTotal;
        if (link.serverOpen && mayRead && link.toClient.size() < kHeldMost) FD_SET(link.server.get(), &readable);
        if (!link.toServer.empty()) FD_SET(link.server.get(), &writable);
      }
      const uint64_t waitMs = wakeAt == UINT64_MAX ? 60000 : wakeAt > now ? std::min<uint64_t>(wakeAt - now, 60000) : 0;
      timeval wait{static_cast<long>(waitMs / 1000), static_cast<long>(waitMs % 1000 * 1000)};
      guard.unlock();
      const int ready = select(0, &readable, &writable, &broken, &wait);
      guard.lock();
      if (ready <= 0) continue;
      // One wake read a round: one more makes the next select return at once.
      if (FD_ISSET(wake_.get(), &readable)) recv(wake_.get(), wakeBytes, sizeof wakeBytes, 0);
      // Nobody comes in on a port without a call; one taken by a call meanwhile is the call's.
      {
        std::lock_guard<std::mutex> intakeGuard(intakeLock_);
        for (const Listener& spare : spareListeners_)
          if (FD_ISSET(spare.socket.get(), &readable)) Socket(accept(spare.socket.get(), nullptr, nullptr));
      }
      for (Link& warm : warm_) {
        if (!warm.call || !warm.server) continue;
        const bool connecting = warm.phase == Link::Phase::Connecting;
        if (FD_ISSET(warm.server.get(), &broken)) {
          if (!connecting || !ConnectNext(warm)) warm.call.reset();
        } else if (connecting && FD_ISSET(warm.server.get(), &writable)) {
          if (!AfterConnect(warm)) warm.call.reset();
        } else if (!connecting && FD_ISSET(warm.server.get(), &readable)) {
          warm.call.reset();
        }
      }
      DropColdWarm();
      for (Link& link : links_) {
        if (!link.client || link.call->over) continue;
        bool open = !FD_ISSET(link.client.get(), &broken);
        if (open && link.server && FD_ISSET(link.server.get(), &broken)) {
          // A connect that failed goes on to the next address; any other failure ends the link.
          open = link.phase == Link::Phase::Connecting && ConnectNext(link);
          if (open) continue;
        }
        if (open && link.phase == Link::Phase::Connecting && FD_ISSET(link.server.get(), &writable))
          open = AfterConnect(link) && Forward(link);
        const bool carrying = link.phase == Link::Phase::Carrying;
        if (open && FD_ISSET(link.client.get(), &readable)) open = ReadClient(link);
        if (open && carrying && link.server && FD_ISSET(link.server.get(), &readable)) {
          const Call& call = *link.call;
          open = ReadServer(link, Budget(call), call.limits.cutOverBudget && call.headRead);
        }
        // Past a budget: the next round cuts every connection of the call.
        if (link.call->cut) continue;
        // Straight on where there is room, without waiting for the next select.
        if (open && link.phase == Link::Phase::Carrying && link.server) open = link.toServer.SendTo(link.server.get());
        if (open) open = link.toClient.SendTo(link.client.get());
        if (open && carrying && !link.serverOpen && link.toClient.empty()) open = false;
        if (!open) {
          // Made for the proxy, a connection that ends before the head has come (a proxy that
          // asks who the user is may end it) lets the client open the next.
          const Call& call = *link.call;
          if (call.limits.toProxy && link.reached && !call.headRead) link.call->connectionDue = true;
          link.client.Reset();
          link.server.Reset();
        }
      }
      // New connections after the ends of this round: a client's next connection finds the
      // end of its last one seen.
      for (std::size_t i = 0; i < calls_.size(); ++i) {
        Call& call = *calls_[i];
        for (const Listener& listener : call.listeners)
          if (FD_ISSET(listener.socket.get(), &readable))
            Accept(calls_[i], listener.socket.get(), call.over || call.released || CallOver(call, GetTickCount64()));
      }
      links_.erase(std::remove_if(links_.begin(), links_.end(), [](const Link& link) { return !link.client; }),
                   links_.end());
    }
  }

  // The program ends: every call is cut, its connections reset and its ports closed, and the
  // thread ends holding nothing. Under the hub's lock.
  void End() {
    for (const auto& call : calls_) {
      call->stopped = true;
      call->cut = true;
      if (!call->over) {
        call->over = true;
        CloseCall(*call);
      }
      call->listeners.clear();
    }
    calls_.clear();
    ports_.clear();
    warm_.clear();
    std::lock_guard<std::mutex> intakeGuard(intakeLock_);
    for (const auto& call : incoming_) {
      call->cut = true;
      call->listeners.clear();
    }
    incoming_.clear();
    incomingListeners_.clear();
    spareListeners_.clear();
    {
      std::lock_guard<std::mutex> wakeGuard(wakeLock_);
      wake_.Reset();
    }
    running_ = false;
  }

  // Taken in this order: lock_, intakeLock_, wakeLock_.
  std::mutex lock_;
  std::atomic<bool> ending_{false};
  bool winsock_ = false;
  std::vector<std::shared_ptr<Call>> calls_;
  std::vector<int> ports_;  // of the live calls' listeners
  std::mutex intakeLock_;
  bool running_ = false;                                    // guarded by intakeLock_
  std::vector<std::shared_ptr<Call>> incoming_;             // guarded by intakeLock_
  std::vector<std::pair<std::shared_ptr<Call>, Listener>> incomingListeners_;  // guarded by intakeLock_
  std::vector<Listener> spareListeners_;                                      // guarded by intakeLock_
  std::vector<Link> links_;
  std::vector<Link> warm_;  // at most one a call, without a client
  std::mutex wakeLock_;
  Socket wake_;
};

}  // namespace

ConnectionRelay::ConnectionRelay(const std::string& host, int port, const RelayLimits& limits,
                                 std::function<bool()> stopWhen)
    : call_(std::make_shared<Call>()) {
  std::string bare = host;
  if (bare.size() > 2 && bare.front() == '[' && bare.back() == ']') bare = bare.substr(1, bare.size() - 2);
  if (limits.toProxy) {
    call_->proxy = {bare, port};
  } else {
    call_->hop = {bare, port};
  }
  call_->limits = limits;
  call_->movedAt = GetTickCount64();
  call_->watched = static_cast<bool>(stopWhen);
  call_->stopWhen = std::move(stopWhen);
  proxyPort_ = Hub::Instance().Register(call_);
}

ConnectionRelay::~ConnectionRelay() {
  if (proxyPort_ != 0) Hub::Instance().Release(call_);
}

std::wstring ConnectionRelay::ProxyAddress() const {
  if (proxyPort_ == 0) return {};
  return ToWide("127.0.0.1:" + std::to_string(proxyPort_));
}

std::wstring ConnectionRelay::AddressAt(const std::string& loopbackAddress) {
  uint32_t address = 0;
  int parts = 0, value = -1;
  for (std::size_t i = 0; i <= loopbackAddress.size(); ++i) {
    const char c = i < loopbackAddress.size() ? loopbackAddress[i] : '.';
    if (c == '.') {
      if (value < 0 || value > 255) return {};
      address = address << 8 | static_cast<uint32_t>(value);
      ++parts;
      value = -1;
    } else if (c >= '0' && c <= '9' && value < 256) {
      value = (value < 0 ? 0 : value * 10) + (c - '0');
    } else {
      return {};
    }
  }
  if (proxyPort_ == 0 || parts != 4 || address >> 24 != 127) return {};
  if (address == 0x7F000001) return ProxyAddress();
  const uint16_t port = Hub::Instance().Listen(call_, address);
  return port == 0 ? std::wstring() : ToWide(loopbackAddress + ":" + std::to_string(port));
}

void ConnectionRelay::Aim(const std::string& host, int port) {
  std::string bare = host;
  if (bare.size() > 2 && bare.front() == '[' && bare.back() == ']') bare = bare.substr(1, bare.size() - 2);
  Hub::Instance().Aim(*call_, {bare, port});
}

void ConnectionRelay::HeadRead() {
  call_->headRead = true;
  // Only a call whose servers' bytes wait needs the thread now: it sees the rest next round.
  if (call_->holding) Hub::Instance().Wake();
}

void ConnectionRelay::Stop() {
  call_->cut = true;
  call_->stopped = true;
  Hub::Instance().Wake();
}

bool ConnectionRelay::Cut() const { return call_->cut; }

void SetRelayNameLookupForTesting(RelayNameLookup lookup) { g_nameLookup = std::move(lookup); }

std::vector<uint16_t> LiveRelayPortsForTesting() { return Hub::Instance().LivePorts(); }

std::vector<std::string> LiveRelayAddressesForTesting() { return Hub::Instance().LiveAddresses(); }
