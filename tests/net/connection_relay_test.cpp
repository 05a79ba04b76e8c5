// The relay that every connection to a server goes through, driven by hand: a client that
// speaks to its proxy port in raw bytes, and local servers that misbehave.

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/shell/text.h"
#include "app/shell/threads.h"
#include "net/connection_relay.h"
#include "net/keep_alive_server.h"
#include "net/local_http_server.h"
#include "support/waits.h"

namespace {

using test::HttpExchange;
using test::HttpReply;
using test::LocalHttpServer;

// A client of the relay by hand: connected to its proxy port, it sends and reads raw bytes; a
// read that waits longer than its limit ends as if the connection had.
class RelayClient {
 public:
  explicit RelayClient(const std::wstring& proxy, DWORD readLimitMs = 5000) {
    const std::string text = FromWide(proxy);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<u_short>(std::stoi(text.substr(text.find(':') + 1))));
    socket_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&readLimitMs), sizeof readLimitMs);
    connected_ = connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~RelayClient() { closesocket(socket_); }
  bool Connected() const { return connected_; }
  bool Send(const std::string& bytes) { return send(socket_, bytes.data(), static_cast<int>(bytes.size()), 0) > 0; }
  // Reads until the text has arrived or the connection ends; what arrived.
  std::string ReadUntil(std::string_view text) {
    char piece[4096];
    while (received_.find(text) == std::string::npos) {
      const int got = recv(socket_, piece, sizeof piece, 0);
      if (got <= 0) break;
      received_.append(piece, static_cast<std::size_t>(got));
    }
    return received_;
  }
  // Reads until the connection ends; how many bytes came.
  uint64_t ReadAll() {
    char piece[4096];
    uint64_t total = 0;
    for (;;) {
      const int got = recv(socket_, piece, sizeof piece, 0);
      if (got <= 0) return total;
      total += static_cast<uint64_t>(got);
    }
  }
  // Reads for ms of the real clock, or until the connection ends first; how many bytes came.
  uint64_t ReadFor(DWORD ms) {
    char piece[4096];
    uint64_t total = 0;
    for (const ULONGLONG end = GetTickCount64() + ms; GetTickCount64() < end;) {
      const int got = recv(socket_, piece, sizeof piece, 0);
      if (got <= 0) break;
      total += static_cast<uint64_t>(got);
    }
    return total;
  }
  // True when the relay has closed the connection, ended or reset (the read ends, not times out).
  bool Closed() {
    char piece[4096];
    for (;;) {
      const int got = recv(socket_, piece, sizeof piece, 0);
      if (got == 0) return true;
      if (got < 0) {
        const int error = WSAGetLastError();
        return error == WSAECONNRESET || error == WSAECONNABORTED;
      }
    }
  }

 private:
  SOCKET socket_ = INVALID_SOCKET;
  bool connected_ = false;
  std::string received_;
};

// A server that takes any bytes: it records what came before the empty line and answers
// with its name, on an address of either family.
class RecordingServer {
 public:
  RecordingServer(int family, std::string name) : name_(std::move(name)) {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    listener_ = socket(family, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_storage address{};
    int size = 0;
    if (family == AF_INET6) {
      auto& v6 = reinterpret_cast<sockaddr_in6&>(address);
      v6.sin6_family = AF_INET6;
      v6.sin6_addr = in6addr_loopback;
      size = sizeof v6;
    } else {
      auto& v4 = reinterpret_cast<sockaddr_in&>(address);
      v4.sin_family = AF_INET;
      v4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      size = sizeof v4;
    }
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(listener_, 8) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
      return;
    port_ = ntohs(family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(address).sin6_port
                                     : reinterpret_cast<sockaddr_in&>(address).sin_port);
    thread_ = std::thread([this] {
      for (;;) {
        const SOCKET client = accept(listener_, nullptr, nullptr);
        if (client == INVALID_SOCKET) return;
        std::string head;
        char piece[4096];
        while (head.find("\r\n\r\n") == std::string::npos) {
          const int got = recv(client, piece, sizeof piece, 0);
          if (got <= 0) break;
          head.append(piece, static_cast<std::size_t>(got));
        }
        {
          std::lock_guard<std::mutex> guard(lock_);
          heads_.push_back(head.substr(0, head.find("\r\n\r\n")));
        }
        const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(name_.size()) +
                                  "\r\nConnection: close\r\n\r\n" + name_;
        send(client, reply.data(), static_cast<int>(reply.size()), 0);
        shutdown(client, SD_SEND);
        closesocket(client);
      }
    });
  }
  ~RecordingServer() {
    closesocket(listener_);
    if (thread_.joinable()) thread_.join();
    WSACleanup();
  }
  int Port() const { return port_; }
  std::vector<std::string> Heads() const {
    std::lock_guard<std::mutex> guard(lock_);
    return heads_;
  }

 private:
  std::string name_;
  SOCKET listener_ = INVALID_SOCKET;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex lock_;
  std::vector<std::string> heads_;
};

std::string RelayPort(const ConnectionRelay& relay) {
  const std::string text = FromWide(relay.ProxyAddress());
  return text.substr(text.find(':') + 1);
}

// A connection that the relay closes without carrying it anywhere: it reads nothing but its end.
bool ClosedUnanswered(RelayClient& client) { return client.ReadUntil("HTTP/").empty(); }

// Every connection goes where it asks, but only to the server of the hop its client is on: a
// CONNECT to its target, an absolute target to its host with the target made a path, a path
// (whatever its Host) and TLS started straight at the relay to the client's hop. A Host that
// names the relay, or none, becomes the hop's; any other Host stays as the client wrote it. A
// request for any other server, an earlier hop's included, closes its connection unanswered,
// and the server never hears of it; a hop named again (a redirect back) is carried again.
TEST(ConnectionRelay, CarriesEachConnectionOnlyToTheServerOfItsClientsHopNow) {
  RecordingServer aim(AF_INET, "aim"), other(AF_INET, "other");
  const std::string atAim = "127.0.0.1:" + std::to_string(aim.Port()), atOther = "127.0.0.1:" + std::to_string(other.Port());
  const std::string otherByName = "localhost:" + std::to_string(other.Port());
  RelayLimits limits;
  limits.connections = 32;
  ConnectionRelay relay("127.0.0.1", aim.Port(), limits);
  const std::string self = "127.0.0.1:" + RelayPort(relay);
  const struct {
    const char* what;
    RecordingServer* named;  // the server the client names as its next hop first; nullptr: none
    std::string sent;
    const char* answeredBy;  // nullptr: closed unanswered
    std::string headSeen;    // the head the server got, up to its empty line
  } cases[] = {
      {"an absolute target of the hop", nullptr, "GET http://" + atAim + "/x?q HTTP/1.1\r\nHost: " + atAim + "\r\n\r\n",
       "aim", "GET /x?q HTTP/1.1\r\nHost: " + atAim},
      {"an absolute target without Host", nullptr, "GET http://" + atAim + " HTTP/1.1\r\n\r\n", "aim",
       "GET / HTTP/1.1\r\nHost: " + atAim},
      {"an absolute target of another server", nullptr,
       "GET http://" + atOther + "/x HTTP/1.1\r\nHost: " + atOther + "\r\n\r\n", nullptr, ""},
      {"a CONNECT to another server", nullptr, "CONNECT " + atOther + " HTTP/1.1\r\nHost: " + atOther + "\r\n\r\n",
       nullptr, ""},
      {"a path whose Host names another server", nullptr, "GET /p HTTP/1.1\r\nHost: " + atOther + "\r\nX: 1\r\n\r\n",
       "aim", "GET /p HTTP/1.1\r\nHost: " + atOther + "\r\nX: 1"},
      {"a path whose Host names the relay", nullptr, "GET /r HTTP/1.1\r\nHost: " + self + "\r\n\r\n", "aim",
       "GET /r HTTP/1.1\r\nHost: " + atAim},
      {"a path whose Host names the relay by name", nullptr,
       "GET /l HTTP/1.1\r\nHost: localhost:" + RelayPort(relay) + "\r\n\r\n", "aim", "GET /l HTTP/1.1\r\nHost: " + atAim},
      {"a path without Host", nullptr, "GET /h HTTP/1.0\r\n\r\n", "aim", "GET /h HTTP/1.0\r\nHost: " + atAim},
      {"TLS straight at the relay", nullptr, "\x16\x03\x01 hello\r\nHost: " + atOther + "\r\n\r\n", "aim",
       "\x16\x03\x01 hello\r\nHost: " + atOther},
      // Once the client has named the other server, by its address, as its next hop.
      {"an absolute target of the next hop", &other,
       "GET http://" + atOther + "/y HTTP/1.1\r\nHost: " + atOther + "\r\n\r\n", "other",
       "GET /y HTTP/1.1\r\nHost: " + atOther},
      {"an absolute target of the earlier hop", nullptr,
       "GET http://" + atAim + "/z HTTP/1.1\r\nHost: " + atAim + "\r\n\r\n", nullptr, ""},
      {"a CONNECT to the earlier hop", nullptr, "CONNECT " + atAim + " HTTP/1.1\r\nHost: " + atAim + "\r\n\r\n",
       nullptr, ""},
      {"a path whose Host names the relay, after the hop", nullptr, "GET /n HTTP/1.1\r\nHost: " + self + "\r\n\r\n",
       "other", "GET /n HTTP/1.1\r\nHost: " + atOther},
      {"another name of the next hop", nullptr,
       "GET http://" + otherByName + "/b HTTP/1.1\r\nHost: " + otherByName + "\r\n\r\n", nullptr, ""},
      // A redirect back: the first server named again is the hop, and the other one is not.
      {"an absolute target of the hop named again", &aim,
       "GET http://" + atAim + "/again HTTP/1.1\r\nHost: " + atAim + "\r\n\r\n", "aim",
       "GET /again HTTP/1.1\r\nHost: " + atAim},
      {"a CONNECT to the hop before it", nullptr,
       "CONNECT " + atOther + " HTTP/1.1\r\nHost: " + atOther + "\r\n\r\n", nullptr, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.named) relay.Aim("127.0.0.1", c.named->Port());
    const std::size_t aimBefore = aim.Heads().size(), otherBefore = other.Heads().size();
    RelayClient client(relay.ProxyAddress());
    ASSERT_TRUE(client.Send(c.sent));
    if (!c.answeredBy) {
      EXPECT_TRUE(ClosedUnanswered(client));
      EXPECT_EQ(aim.Heads().size(), aimBefore);
      EXPECT_EQ(other.Heads().size(), otherBefore) << "carried to a server its client was not sent to";
      continue;
    }
    const std::string answer = client.ReadUntil(c.answeredBy);
    EXPECT_NE(answer.find(std::string("\r\n\r\n") + c.answeredBy), std::string::npos) << answer;
    RecordingServer& server = std::string(c.answeredBy) == "aim" ? aim : other;
    ASSERT_EQ(server.Heads().size(), (&server == &aim ? aimBefore : otherBefore) + 1);
    EXPECT_EQ(server.Heads().back(), c.headSeen);
    EXPECT_EQ((&server == &aim ? other : aim).Heads().size(), &server == &aim ? otherBefore : aimBefore)
        << "answered by a server it did not name";
  }
  // A connection kept from the earlier hop carries no more requests there once another is named.
  test::KeepAliveServer keeping;
  const int keptPort = std::stoi(keeping.Url().substr(17));
  const std::string atKept = "127.0.0.1:" + std::to_string(keptPort);
  const std::string again = "GET http://" + atKept + "/k HTTP/1.1\r\nHost: " + atKept + "\r\n\r\n";
  const std::string ok = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n\r\nok";
  relay.Aim("127.0.0.1", keptPort);
  RelayClient kept(relay.ProxyAddress());
  ASSERT_TRUE(kept.Send(again));
  ASSERT_EQ(kept.ReadUntil(ok), ok);
  relay.Aim("127.0.0.1", other.Port());
  ASSERT_TRUE(kept.Send(again));
  EXPECT_EQ(kept.ReadUntil(ok + ok), ok) << "a second answer from the earlier hop";
  // A CONNECT is a tunnel to its target: the relay answers, then carries bytes only.
  relay.Aim("localhost", other.Port());
  RelayClient tunnel(relay.ProxyAddress());
  ASSERT_TRUE(tunnel.Send("CONNECT " + otherByName + " HTTP/1.1\r\nHost: " + otherByName + "\r\n\r\nGET /t"));
  EXPECT_EQ(tunnel.ReadUntil("\r\n\r\n").rfind("HTTP/1.1 200 ", 0), 0u);
  relay.HeadRead();
  ASSERT_TRUE(tunnel.Send(" HTTP/1.1\r\nHost: anywhere\r\n\r\n"));
  EXPECT_NE(tunnel.ReadUntil("other").find("other"), std::string::npos);
  EXPECT_EQ(other.Heads().back(), "GET /t HTTP/1.1\r\nHost: anywhere");
  EXPECT_FALSE(relay.Cut());
}

// At another loopback address of the call's the relay answers as at 127.0.0.1: a Host that names
// it there becomes the hop's. Only loopback addresses are taken.
TEST(ConnectionRelay, ListensAtAnotherLoopbackAddressForItsClient) {
  RecordingServer hop(AF_INET, "hop");
  const std::string atHop = "127.0.0.1:" + std::to_string(hop.Port());
  ConnectionRelay relay("127.0.0.1", hop.Port(), RelayLimits{});
  EXPECT_EQ(relay.AddressAt("127.0.0.1"), relay.ProxyAddress());
  for (const char* refused : {"10.0.0.1", "127.0.0", "127.0.0.256", "127.0.0.1.5", "", "localhost"})
    EXPECT_EQ(relay.AddressAt(refused), L"") << refused;
  const std::string there = FromWide(relay.AddressAt("127.1.0.7"));
  ASSERT_EQ(there.rfind("127.1.0.7:", 0), 0u) << there;
  const int port = std::stoi(there.substr(there.find(':') + 1));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(0x7F010007);
  address.sin_port = htons(static_cast<u_short>(port));
  const SOCKET client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const std::string request = "GET /at HTTP/1.1\r\nHost: " + there + "\r\n\r\n";
  send(client, request.data(), static_cast<int>(request.size()), 0);
  std::string answer;
  char piece[512];
  for (int got; answer.find("\r\n\r\nhop") == std::string::npos && (got = recv(client, piece, sizeof piece, 0)) > 0;)
    answer.append(piece, static_cast<std::size_t>(got));
  closesocket(client);
  EXPECT_NE(answer.find("\r\n\r\nhop"), std::string::npos) << answer;
  ASSERT_EQ(hop.Heads().size(), 1u);
  EXPECT_EQ(hop.Heads()[0], "GET /at HTTP/1.1\r\nHost: " + atHop);
}

// A name is tried at each of its addresses in turn: one whose first address refuses is reached
// at its second, whatever this machine's names, and a server on IPv6 only by its address in
// brackets and, where localhost has one, by a name whose IPv4 address refuses.
TEST(ConnectionRelay, TriesEveryAddressOfANameInTurn) {
  RecordingServer v4(AF_INET, "four");
  // 127.0.0.3: nothing listens there, and the connect is refused at once.
  SetRelayNameLookupForTesting([](const std::string& name) {
    return name == "dead-then-live.test" ? std::vector<std::string>{"127.0.0.3", "127.0.0.1"} : std::vector<std::string>{};
  });
  {
    const std::string where = "dead-then-live.test:" + std::to_string(v4.Port());
    ConnectionRelay relay("dead-then-live.test", v4.Port(), RelayLimits{});
    RelayClient client(relay.ProxyAddress());
    ASSERT_TRUE(client.Send("GET /four HTTP/1.1\r\nHost: " + where + "\r\n\r\n"));
    EXPECT_NE(client.ReadUntil("four").find("\r\n\r\nfour"), std::string::npos);
  }
  test::WaitFor([] { return LiveRelayPortsForTesting().empty(); }, 5000);
  SetRelayNameLookupForTesting({});
  EXPECT_EQ(v4.Heads().size(), 1u);

  RecordingServer v6(AF_INET6, "six");
  if (v6.Port() == 0) {
    std::printf("no IPv6 loopback here: only the looked-up name's addresses are tried\n");
    return;
  }
  addrinfo hints{}, *found = nullptr;
  hints.ai_socktype = SOCK_STREAM;
  ASSERT_EQ(getaddrinfo("localhost", nullptr, &hints, &found), 0);
  bool v4First = found && found->ai_family == AF_INET, hasV6 = false;
  for (const addrinfo* entry = found; entry; entry = entry->ai_next) hasV6 = hasV6 || entry->ai_family == AF_INET6;
  freeaddrinfo(found);
  std::printf("localhost: %s first, IPv6 %s\n", v4First ? "IPv4" : "IPv6", hasV6 ? "among its addresses" : "absent");
  std::vector<std::string> asked = {"[::1]"};
  if (hasV6) asked.push_back("localhost");
  RelayLimits limits;
  limits.connections = 4;
  ConnectionRelay relay("127.0.0.1", 1, limits);
  for (const std::string& host : asked) {
    const std::string where = host + ":" + std::to_string(v6.Port());
    SCOPED_TRACE(where);
    relay.Aim(host, v6.Port());
    RelayClient client(relay.ProxyAddress());
    ASSERT_TRUE(client.Send("GET http://" + where + "/six HTTP/1.1\r\nHost: " + where + "\r\n\r\n"));
    EXPECT_NE(client.ReadUntil("six").find("\r\n\r\nsix"), std::string::npos);
  }
  EXPECT_EQ(v6.Heads().size(), asked.size());
}

// Connections at once and in turn up to the limit, none past it and none after the call; the
// relay listens on 127.0.0.1 only.
TEST(ConnectionRelay, TakesConnectionsAtOnceUpToItsLimitOnlyOnLoopbackAndNoneAfterTheCall) {
  RecordingServer server(AF_INET, "served");
  const std::string at = "127.0.0.1:" + std::to_string(server.Port());
  const std::string request = "GET /c HTTP/1.1\r\nHost: " + at + "\r\n\r\n";
  std::wstring address;
  {
    RelayLimits limits;
    limits.connections = 2;
    ConnectionRelay relay("127.0.0.1", server.Port(), limits);
    address = relay.ProxyAddress();
    // Beyond 127.0.0.1 nobody reaches it.
    sockaddr_in beyond{};
    beyond.sin_family = AF_INET;
    beyond.sin_addr.s_addr = htonl(0x7F000002);  // 127.0.0.2
    beyond.sin_port = htons(static_cast<u_short>(std::stoi(RelayPort(relay))));
    const SOCKET outsider = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    EXPECT_NE(connect(outsider, reinterpret_cast<sockaddr*>(&beyond), sizeof beyond), 0) << "reached at 127.0.0.2";
    closesocket(outsider);
    // A first connection held open while a second one is served.
    RelayClient first(address), second(address);
    ASSERT_TRUE(first.Send("GET /first HTTP/1.1\r\n"));
    ASSERT_TRUE(second.Send(request));
    EXPECT_NE(second.ReadUntil("served").find("served"), std::string::npos);
    ASSERT_TRUE(first.Send("Host: " + at + "\r\n\r\n"));
    EXPECT_NE(first.ReadUntil("served").find("served"), std::string::npos);
    RelayClient third(address);
    EXPECT_TRUE(!third.Connected() || !third.Send(request) || third.ReadUntil("served").empty()) << "a third connection";
  }
  RelayClient late(address);
  EXPECT_TRUE(!late.Connected() || !late.Send(request) || late.ReadUntil("served").empty()) << "after the call";
  EXPECT_EQ(server.Heads().size(), 2u);
}

// A download through a relay from a server that sends for ever, its first 64 KB read.
struct EndlessDownload {
  LocalHttpServer server{[](const HttpExchange&) {
    HttpReply reply = HttpReply::Text(std::string(1 << 16, 'x'));
    reply.sendContentLength = false;
    reply.endless = true;
    return reply;
  }};
  ConnectionRelay relay{"127.0.0.1", server.Port(), RelayLimits{}};
  RelayClient client{relay.ProxyAddress()};

  bool Start() {
    const std::string there = "127.0.0.1:" + std::to_string(server.Port());
    if (!client.Send("GET http://" + there + "/f.exe HTTP/1.1\r\nHost: " + there + "\r\n\r\n")) return false;
    relay.HeadRead();
    client.ReadUntil(std::string(1 << 16, 'x'));
    return true;
  }
};

// Stopped while the server sends for ever: every connection closes at once, the server's too.
TEST(ConnectionRelay, ClosesEveryConnectionAtOnceWhenStopped) {
  EndlessDownload download;
  ASSERT_TRUE(download.Start());
  auto& [endless, relay, client] = download;
  const ULONGLONG stoppedAt = GetTickCount64();
  relay.Stop();
  EXPECT_TRUE(client.Closed());
  EXPECT_LT(GetTickCount64() - stoppedAt, 1000u);
  EXPECT_TRUE(test::WaitFor([&] { return endless.OpenConnections() == 0; }, 5000)) << "the server's side is closed too";
  EXPECT_EQ(endless.Exchanges().at(0).target, "/f.exe") << "the request goes on with its path only";
  EXPECT_TRUE(relay.Cut());
}

// The program's end, in the process that the death test starts for it: ends with 0 when every
// call's connection was reset at once, the relay's thread ended well within the end's wait of a
// second, and no relay started after it; else with 1, saying why.
[[noreturn]] void EndWhileRelaying() {
  EndlessDownload download;
  download.Start();
  auto& [endless, relay, client] = download;
  const ULONGLONG endedAt = GetTickCount64();
  StopWorkersForEnd();
  const ULONGLONG took = GetTickCount64() - endedAt;
  std::fprintf(stderr, "the end waited %llu ms for the relay\n", static_cast<unsigned long long>(took));
  const char* fault = took >= 800                    ? "the relay's thread did not end"
                      : !client.Closed()             ? "the client's connection was not closed"
                      : !relay.Cut()                 ? "the call was not cut"
                      : !test::WaitFor([&] { return endless.OpenConnections() == 0; }, 5000)
                          ? "the server's side was left open"
                      : !ConnectionRelay("127.0.0.1", endless.Port(), RelayLimits{}).ProxyAddress().empty()
                          ? "a relay started after the end"
                          : nullptr;
  std::fprintf(stderr, "%s\n", fault ? fault : "all as it should be");
  std::fflush(stderr);
  // Straight out: the servers' and the relay's objects are the process's to drop.
  _exit(fault ? 1 : 0);
}

// The program's end stops the relay like every worker inside a system library: every connection
// is reset at once, the thread ends well within the end's wait, and no relay starts after it. The
// end cannot be undone, so it runs in a process of its own.
TEST(ConnectionRelay, TheProgramsEndCutsEveryCallAndEndsItsThread) {
  EXPECT_EXIT(EndWhileRelaying(), testing::ExitedWithCode(0), "all as it should be");
}

// What the server may send: the head budget before the head is read, the total after. Over
// the head budget the relay holds the server's bytes, for a call only a moment; one byte past
// a call's total cuts at once; at its due tick it cuts whatever happens. A cut before the due
// tick is told from one at it by a gap no load closes: the due tick 30 s out, the bound 5 s.
TEST(ConnectionRelay, LetsNoMoreThanItsBudgetsComeAndCutsAtItsDueTick) {
  LocalHttpServer flood([](const HttpExchange&) {
    HttpReply reply = HttpReply::Text("");
    reply.headFloodLine = 100;
    return reply;
  });
  LocalHttpServer endless([](const HttpExchange&) {
    HttpReply reply = HttpReply::Text(std::string(1 << 16, 'x'));
    reply.sendContentLength = false;
    reply.endless = true;
    return reply;
  });
  LocalHttpServer silent([](const HttpExchange&) {
    HttpReply reply = HttpReply::Text("late");
    reply.delayBeforeReplyMs = 20000;
    return reply;
  });
  constexpr uint64_t kHead = 32 * 1024, kTotal = 200 * 1024;
  // Cut by the relay before the due tick: within this of the request, the due tick far beyond.
  constexpr ULONGLONG kBeforeDueMs = 5000, kFarDueMs = 30000;
  // Held until the due tick: it comes this soon, and the cut within the bound after it.
  constexpr ULONGLONG kNearDueMs = 2000;
  const struct {
    const char* what;
    LocalHttpServer& server;
    bool cutOverBudget, headRead;
    uint64_t expected;  // what reaches the client; at most that when cut
    bool atDueTick;     // the connection ends at the due tick; else within kBeforeDueMs
    ULONGLONG fromMs;   // and not before this (a call's head wait)
  } cases[] = {
      {"a head flood, held", flood, false, false, kHead, true, 0},
      {"a head flood, cut", flood, true, false, kHead, false, 900},
      {"an endless body, held", endless, false, true, kTotal, true, 0},
      {"an endless body, cut", endless, true, true, kTotal, false, 0},
      {"silence", silent, true, false, 0, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RelayLimits limits;
    limits.headBudget = kHead;
    limits.totalBudget = kTotal;
    limits.cutOverBudget = c.cutOverBudget;
    limits.dueTick = GetTickCount64() + (c.atDueTick ? kNearDueMs : kFarDueMs);
    ConnectionRelay relay("127.0.0.1", c.server.Port(), limits);
    if (c.headRead) relay.HeadRead();
    // Reads wait past the far due tick: only the relay ends the connection.
    RelayClient client(relay.ProxyAddress(), 2 * kFarDueMs);
    const std::string there = "127.0.0.1:" + std::to_string(c.server.Port());
    ASSERT_TRUE(client.Send("GET / HTTP/1.1\r\nHost: " + there + "\r\n\r\n"));
    const ULONGLONG start = GetTickCount64();
    const uint64_t received = client.ReadAll();
    const ULONGLONG end = GetTickCount64(), elapsed = end - start;
    std::printf("%-24s %6llu bytes, ended after %5llu ms\n", c.what, static_cast<unsigned long long>(received),
                static_cast<unsigned long long>(elapsed));
    // A cut drops what the relay still held for the client.
    if (c.cutOverBudget && !c.atDueTick)
      EXPECT_LE(received, c.expected);
    else
      EXPECT_EQ(received, c.expected);
    EXPECT_TRUE(relay.Cut());
    EXPECT_GE(elapsed, c.fromMs);
    if (c.atDueTick) {
      EXPECT_GE(end, limits.dueTick) << "ended before the due tick";
      EXPECT_LT(end, limits.dueTick + kBeforeDueMs) << "not cut at the due tick";
    } else {
      EXPECT_LT(elapsed, kBeforeDueMs) << "not cut before the due tick";
    }
  }
}

// Nothing carried for the quiet time cuts a call, its due tick far off: a server that answers
// nothing is cut after that time, one that sends a byte within each quiet time is not.
TEST(ConnectionRelay, CutsACallOnWhichNothingIsCarriedForItsQuietTime) {
  LocalHttpServer silent([](const HttpExchange&) {
    HttpReply reply = HttpReply::Text("late");
    reply.delayBeforeReplyMs = 20000;
    return reply;
  });
  LocalHttpServer trickle([](const HttpExchange&) {
    HttpReply reply = HttpReply::Text("");
    reply.headTrickleMs = 200;
    return reply;
  });
  constexpr uint32_t kQuietMs = 1000;
  // How long the trickle is watched: several quiet times, each with bytes in it.
  constexpr DWORD kWatchMs = 4 * kQuietMs;
  for (const bool trickling : {false, true}) {
    SCOPED_TRACE(trickling ? "a trickle" : "silence");
    const LocalHttpServer& server = trickling ? trickle : silent;
    RelayLimits limits;
    limits.quietMs = kQuietMs;
    limits.dueTick = GetTickCount64() + 30000;
    ConnectionRelay relay("127.0.0.1", server.Port(), limits);
    RelayClient client(relay.ProxyAddress(), 30000);
    ASSERT_TRUE(client.Send("GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.Port()) + "\r\n\r\n"));
    const ULONGLONG start = GetTickCount64();
    const uint64_t received = trickling ? client.ReadFor(kWatchMs) : client.ReadAll();
    const ULONGLONG elapsed = GetTickCount64() - start;
    std::printf("%-10s %5llu bytes, %s after %5llu ms\n", trickling ? "a trickle" : "silence",
                static_cast<unsigned long long>(received), relay.Cut() ? "cut" : "still carried",
                static_cast<unsigned long long>(elapsed));
    if (trickling) {
      EXPECT_FALSE(relay.Cut()) << "cut while bytes came within each quiet time";
      EXPECT_GE(elapsed, kWatchMs);
      EXPECT_GT(received, 10u);
    } else {
      EXPECT_TRUE(relay.Cut());
      EXPECT_GE(elapsed + 100, kQuietMs) << "cut before its quiet time";
      EXPECT_LT(elapsed, 5000u) << "not cut at its quiet time";
    }
  }
}

// Made for the user's proxy, the relay passes the client's requests on as they are, for the
// server of the client's hop only: the proxy decides where they go.
TEST(ConnectionRelay, MadeForAProxyPassesOnOnlyRequestsForItsClientsHopAsTheyAre) {
  LocalHttpServer proxy([](const HttpExchange& request) { return HttpReply::Text("proxied " + request.target); });
  RelayLimits limits;
  limits.toProxy = true;
  limits.connections = 16;
  ConnectionRelay relay("127.0.0.1", proxy.Port(), limits);
  const struct {
    const char* what;
    const char* hop;  // named before the client connects
    int port;
    std::string sent;
    std::string answer;  // empty: closed unanswered
  } cases[] = {
      {"an absolute target", "example.invalid", 80,
       "GET http://example.invalid/page HTTP/1.1\r\nHost: example.invalid\r\n\r\n", "proxied http://example.invalid/page"},
      {"a path with its server's Host", "example.invalid", 80, "GET /path HTTP/1.1\r\nHost: example.invalid\r\n\r\n",
       "proxied /path"},
      {"an absolute target of another server", "example.invalid", 80,
       "GET http://elsewhere.invalid/ HTTP/1.1\r\nHost: elsewhere.invalid\r\n\r\n", ""},
      {"a path with another Host", "example.invalid", 80, "GET /path HTTP/1.1\r\nHost: elsewhere.invalid\r\n\r\n", ""},
      {"a tunnel to another server", "example.invalid", 80,
       "CONNECT elsewhere.invalid:443 HTTP/1.1\r\nHost: elsewhere.invalid:443\r\n\r\n", ""},
      {"another port of the server", "example.invalid", 80,
       "CONNECT example.invalid:8443 HTTP/1.1\r\nHost: example.invalid:8443\r\n\r\n", ""},
      {"TLS without a tunnel", "example.invalid", 80, "\x16\x03\x01 hello", ""},
      // The next hop, named after the one above.
      {"a tunnel", "secure.invalid", 443, "CONNECT secure.invalid:443 HTTP/1.1\r\nHost: secure.invalid:443\r\n\r\n",
       "proxied secure.invalid:443"},
      {"an absolute target of the earlier hop", "secure.invalid", 443,
       "GET http://example.invalid/page HTTP/1.1\r\nHost: example.invalid\r\n\r\n", ""},
      {"a path with the earlier hop's Host", "secure.invalid", 443,
       "GET /path HTTP/1.1\r\nHost: example.invalid\r\n\r\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    relay.Aim(c.hop, c.port);
    const std::size_t before = proxy.Exchanges().size();
    RelayClient client(relay.ProxyAddress());
    ASSERT_TRUE(client.Send(c.sent));
    if (c.answer.empty()) {
      EXPECT_TRUE(ClosedUnanswered(client));
      EXPECT_EQ(proxy.Exchanges().size(), before) << "passed on to the proxy";
    } else {
      EXPECT_NE(client.ReadUntil(c.answer).find(c.answer), std::string::npos);
    }
  }
  // A second head on a kept connection is asked the same: one for another server closes it
  // unanswered, where the proxy would have answered it.
  test::KeepAliveServer keeping;
  ConnectionRelay kept("127.0.0.1", std::stoi(keeping.Url().substr(17)), limits);
  kept.Aim("example.invalid", 80);
  RelayClient client(kept.ProxyAddress());
  const std::string good = "GET http://example.invalid/1 HTTP/1.1\r\nHost: example.invalid\r\n\r\n";
  ASSERT_TRUE(client.Send(good + good));
  const std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n\r\nok";
  const std::string answered = client.ReadUntil(answer + answer);
  ASSERT_EQ(answered, answer + answer);
  ASSERT_TRUE(client.Send("GET http://elsewhere.invalid/2 HTTP/1.1\r\nHost: elsewhere.invalid\r\n\r\n"));
  EXPECT_EQ(client.ReadUntil("never"), answered) << "a third answer";
}

// Made for the user's proxy, the relay takes a connection only when its client is to open one:
// one for the hop it names, and one after a connection that ended before the head came (a proxy
// that asks who the user is may end it). While the client's connection is open, or once it has
// its head, another connection is closed unanswered, one for the hop's own server included:
// none is spare for another process to be carried through the user's proxy.
TEST(ConnectionRelay, MadeForAProxyLendsNoConnectionBesideItsClients) {
  HANDLE released = CreateEventW(nullptr, FALSE, FALSE, nullptr);  // lets one held answer go
  std::atomic<int> held{0};
  LocalHttpServer proxy([&](const HttpExchange& request) {
    if (request.target.find("/held") != std::string::npos) {
      ++held;
      WaitForSingleObject(released, 10000);
    }
    return HttpReply::Text("proxied " + request.target);
  });
  RelayLimits limits;
  limits.toProxy = true;
  limits.connections = 16;
  ConnectionRelay relay("127.0.0.1", proxy.Port(), limits);
  relay.Aim("example.invalid", 80);
  const auto request = [](const char* path) {
    return std::string("GET http://example.invalid") + path + " HTTP/1.1\r\nHost: example.invalid\r\n\r\n";
  };
  const std::string tunnel = "CONNECT example.invalid:80 HTTP/1.1\r\nHost: example.invalid:80\r\n\r\n";
  // Another connection asks for the hop's server, by tunnel and by absolute target: closed.
  const auto noneSpare = [&] {
    const std::size_t before = proxy.Exchanges().size();
    for (const std::string& asked : {tunnel, request("/other")}) {
      RelayClient other(relay.ProxyAddress());
      other.Send(asked);
      EXPECT_TRUE(ClosedUnanswered(other)) << asked;
    }
    EXPECT_EQ(proxy.Exchanges().size(), before) << "another connection passed on to the proxy";
  };
  {
    RelayClient client(relay.ProxyAddress());
    ASSERT_TRUE(client.Send(request("/held1")));
    ASSERT_TRUE(test::WaitFor([&] { return held == 1; }, 5000));
    SCOPED_TRACE("the client's connection open");
    noneSpare();
    SetEvent(released);
    EXPECT_NE(client.ReadUntil("proxied").find("proxied"), std::string::npos);
    // The proxy ends the connection after its answer.
    EXPECT_TRUE(client.Closed());
  }
  {
    // The client's next connection after the proxy ended its last one before the head.
    RelayClient client(relay.ProxyAddress());
    ASSERT_TRUE(client.Send(request("/held2")));
    ASSERT_TRUE(test::WaitFor([&] { return held == 2; }, 5000));
    relay.HeadRead();
    SetEvent(released);
    EXPECT_NE(client.ReadUntil("proxied").find("proxied http://example.invalid/held2"), std::string::npos);
    EXPECT_TRUE(client.Closed());
  }
  SCOPED_TRACE("the client's connection ended after its head");
  noneSpare();
  EXPECT_EQ(proxy.Exchanges().size(), 2u);
  CloseHandle(released);
}

// A server whose first connection does what the test asks before anything comes on it: stays
// silent, ends its side, or speaks; then, like every later one, it answers a request with
// "served" and reads until the other side ends. It counts its connections and how many of them
// have ended.
class FirstConnectionServer {
 public:
  enum class First { StaysSilent, EndsItsSide, SpeaksFirst };
  explicit FirstConnectionServer(First first) : first_(first) {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int size = sizeof address;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(listener_, 8) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
      return;
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] {
      for (;;) {
        const SOCKET client = accept(listener_, nullptr, nullptr);
        if (client == INVALID_SOCKET) return;
        const bool isFirst = ++accepted_ == 1;
        workers_.emplace_back([this, client, isFirst] {
          if (isFirst && first_ == First::EndsItsSide) shutdown(client, SD_SEND);
          if (isFirst && first_ == First::SpeaksFirst) send(client, "220 hello\r\n", 11, 0);
          std::string head;
          char piece[4096];
          int got = 0;
          while (head.find("\r\n\r\n") == std::string::npos && (got = recv(client, piece, sizeof piece, 0)) > 0)
            head.append(piece, static_cast<std::size_t>(got));
          if (got > 0) {
            const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 6\r\nConnection: close\r\n\r\nserved";
            send(client, reply.data(), static_cast<int>(reply.size()), 0);
            shutdown(client, SD_SEND);
            while (recv(client, piece, sizeof piece, 0) > 0) {
            }
          }
          closesocket(client);
          ++ended_;
        });
      }
    });
  }
  ~FirstConnectionServer() {
    closesocket(listener_);
    if (thread_.joinable()) thread_.join();
    for (std::thread& worker : workers_) worker.join();
    WSACleanup();
  }
  int Port() const { return port_; }
  int Accepted() const { return accepted_; }
  int Ended() const { return ended_; }

 private:
  First first_;
  SOCKET listener_ = INVALID_SOCKET;
  int port_ = 0;
  std::thread thread_;
  std::vector<std::thread> workers_;
  std::atomic<int> accepted_{0}, ended_{0};
};

// The relay connects to its aim as it is made, and its client's first request there goes on
// that connection, unless the server has spoken or ended on it first: then the request gets a
// connection of its own, and nothing the server sent unasked reaches the client. A relay that
// goes without a client closes the connection it made.
TEST(ConnectionRelay, ConnectsToItsAimAheadAndTakesThatConnectionOnlyWhileTheServerIsSilent) {
  using First = FirstConnectionServer::First;
  const struct {
    First first;
    int connections;
    const char* name;
  } cases[] = {
      {First::StaysSilent, 1, "a silent server"},
      {First::EndsItsSide, 2, "a server that ends its side of its first connection"},
      {First::SpeaksFirst, 2, "a server that speaks first"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    FirstConnectionServer server(row.first);
    const std::string at = "127.0.0.1:" + std::to_string(server.Port());
    {
      ConnectionRelay relay("127.0.0.1", server.Port(), RelayLimits{});
      ASSERT_TRUE(test::WaitFor([&] { return server.Accepted() == 1; }, 5000)) << "no connection ahead";
      // The relay closes a connection the server has spoken or ended on before it is taken.
      if (row.connections == 2) {
        ASSERT_TRUE(test::WaitFor([&] { return server.Ended() == 1; }, 5000)) << "still held";
      }
      RelayClient client(relay.ProxyAddress());
      ASSERT_TRUE(client.Send("GET /a HTTP/1.1\r\nHost: " + at + "\r\n\r\n"));
      const std::string answer = client.ReadUntil("served");
      EXPECT_EQ(answer.rfind("HTTP/1.1 200 OK", 0), 0u) << answer;
      EXPECT_NE(answer.find("served"), std::string::npos) << answer;
      EXPECT_EQ(server.Accepted(), row.connections);
    }
    EXPECT_TRUE(test::WaitFor([&] { return server.Ended() == server.Accepted(); }, 5000)) << "a connection left open";
  }
  FirstConnectionServer server(First::StaysSilent);
  {
    ConnectionRelay relay("127.0.0.1", server.Port(), RelayLimits{});
    ASSERT_TRUE(test::WaitFor([&] { return server.Accepted() == 1; }, 5000));
  }
  EXPECT_TRUE(test::WaitFor([&] { return server.Ended() == 1; }, 5000)) << "the relay's own connection left open";
  // A client that comes at once takes the connection while the name is still looked up or the
  // connect is under way.
  const std::string there = "localhost:" + std::to_string(server.Port());
  constexpr int kRelays = 20;
  for (int i = 0; i < kRelays; ++i) {
    ConnectionRelay relay("localhost", server.Port(), RelayLimits{});
    RelayClient client(relay.ProxyAddress());
    ASSERT_TRUE(client.Send("GET /b HTTP/1.1\r\nHost: " + there + "\r\n\r\n"));
    EXPECT_NE(client.ReadUntil("served").find("served"), std::string::npos);
  }
  EXPECT_EQ(server.Accepted(), 1 + kRelays);
}

}  // namespace
