// The relay that every connection to a server goes through, driven by hand: a client that
// speaks to its proxy port in raw bytes, and local servers that misbehave.

#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "app/shell/text.h"
#include "net/connection_relay.h"
#include "net/local_http_server.h"
#include "support/waits.h"

namespace {

using test::HttpExchange;
using test::HttpReply;
using test::LocalHttpServer;

// A client of the relay by hand: connected to its proxy port, it sends and reads raw bytes.
class RelayClient {
 public:
  explicit RelayClient(const std::wstring& proxy) {
    const std::string text = FromWide(proxy);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<u_short>(std::stoi(text.substr(text.find(':') + 1))));
    socket_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    DWORD timeout = 5000;
    setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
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
  // True when the relay has closed the connection (the read ends, not times out).
  bool Closed() {
    char piece[4096];
    for (;;) {
      const int got = recv(socket_, piece, sizeof piece, 0);
      if (got == 0) return true;
      if (got < 0) return false;
    }
  }

 private:
  SOCKET socket_ = INVALID_SOCKET;
  bool connected_ = false;
  std::string received_;
};

// The relay's properties for every caller: a tunnel only to its own server, one connection,
// a request passed on with its path only, and both connections closed at once on a stop.
TEST(ConnectionRelay, TunnelsOnlyToItsOwnServerTakesOneConnectionAndClosesAtOnceWhenStopped) {
  LocalHttpServer server([](const HttpExchange& request) { return HttpReply::Text("tunnelled " + request.target); });
  LocalHttpServer other([](const HttpExchange&) { return HttpReply::Text("elsewhere"); });
  const std::string self = "127.0.0.1:" + std::to_string(server.Port());
  {
    // A CONNECT to the relay's own server: a tunnel, through which the server answers.
    ConnectionRelay relay("127.0.0.1", server.Port(), RelayLimits{});
    ASSERT_EQ(FromWide(relay.ProxyAddress()).rfind("127.0.0.1:", 0), 0u);
    const std::string connect = "CONNECT " + self + " HTTP/1.1\r\nHost: " + self + "\r\n\r\n";
    {
      RelayClient client(relay.ProxyAddress());
      ASSERT_TRUE(client.Connected());
      ASSERT_TRUE(client.Send(connect));
      EXPECT_EQ(client.ReadUntil("\r\n\r\n").rfind("HTTP/1.1 200 ", 0), 0u);
      relay.HeadRead();
      ASSERT_TRUE(client.Send("GET /f.exe HTTP/1.1\r\nHost: " + self + "\r\n\r\n"));
      EXPECT_NE(client.ReadUntil("tunnelled /f.exe").find("tunnelled /f.exe"), std::string::npos);
    }
    // Once that one has ended, nobody else comes in.
    RelayClient second(relay.ProxyAddress());
    EXPECT_TRUE(!second.Connected() || !second.Send(connect) || second.ReadUntil("\r\n\r\n").empty())
        << "a second connection";
    EXPECT_FALSE(relay.Cut());
  }
  for (const std::string& asked : {"127.0.0.1:" + std::to_string(other.Port()), std::string("localhost:") + std::to_string(server.Port())}) {
    SCOPED_TRACE("CONNECT " + asked);
    ConnectionRelay relay("127.0.0.1", server.Port(), RelayLimits{});
    RelayClient client(relay.ProxyAddress());
    ASSERT_TRUE(client.Send("CONNECT " + asked + " HTTP/1.1\r\n\r\n"));
    EXPECT_TRUE(client.Closed()) << "a tunnel to another place";
  }
  EXPECT_TRUE(other.Exchanges().empty());
  {
    // Stopped while the server sends for ever: both connections close at once.
    LocalHttpServer endless([](const HttpExchange&) {
      HttpReply reply = HttpReply::Text(std::string(1 << 16, 'x'));
      reply.sendContentLength = false;
      reply.endless = true;
      return reply;
    });
    const std::string there = "127.0.0.1:" + std::to_string(endless.Port());
    ConnectionRelay relay("127.0.0.1", endless.Port(), RelayLimits{});
    RelayClient client(relay.ProxyAddress());
    ASSERT_TRUE(client.Send("GET http://" + there + "/f.exe HTTP/1.1\r\nHost: " + there + "\r\n\r\n"));
    relay.HeadRead();
    client.ReadUntil(std::string(1 << 16, 'x'));
    const ULONGLONG stoppedAt = GetTickCount64();
    relay.Stop();
    EXPECT_TRUE(client.Closed());
    EXPECT_LT(GetTickCount64() - stoppedAt, 1000u);
    EXPECT_TRUE(test::WaitFor([&] { return endless.OpenConnections() == 0; }, 5000)) << "the server's side is closed too";
    EXPECT_EQ(endless.Exchanges().at(0).target, "/f.exe") << "the request goes on with its path only";
    EXPECT_TRUE(relay.Cut());
  }
}

// What the server may send: the head budget before the head is read, the total after. Over
// the head budget the relay holds the server's bytes, for a call only a moment; one byte past
// a call's total cuts at once; at its due tick it cuts whatever happens.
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
  const struct {
    const char* what;
    LocalHttpServer& server;
    bool cutOverBudget, headRead;
    uint64_t expected;  // what reaches the client; at most that when cut
    bool cut;
    ULONGLONG fromMs, toMs;  // when the connection ends
  } cases[] = {
      {"a head flood, held", flood, false, false, kHead, false, 1500, 3000},
      {"a head flood, cut", flood, true, false, kHead, true, 900, 1800},
      {"an endless body, held", endless, false, true, kTotal, false, 1500, 3000},
      {"an endless body, cut", endless, true, true, kTotal, true, 0, 800},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RelayLimits limits;
    limits.headBudget = kHead;
    limits.totalBudget = kTotal;
    limits.cutOverBudget = c.cutOverBudget;
    limits.dueTick = GetTickCount64() + 2000;
    ConnectionRelay relay("127.0.0.1", c.server.Port(), limits);
    if (c.headRead) relay.HeadRead();
    RelayClient client(relay.ProxyAddress());
    const std::string there = "127.0.0.1:" + std::to_string(c.server.Port());
    ASSERT_TRUE(client.Send("GET / HTTP/1.1\r\nHost: " + there + "\r\n\r\n"));
    const ULONGLONG start = GetTickCount64();
    const uint64_t received = client.ReadAll();
    const ULONGLONG elapsed = GetTickCount64() - start;
    // A cut drops what the relay still held for the client.
    if (c.cut)
      EXPECT_LE(received, c.expected);
    else
      EXPECT_EQ(received, c.expected);
    EXPECT_TRUE(relay.Cut());
    EXPECT_GE(elapsed, c.fromMs);
    EXPECT_LT(elapsed, c.toMs);
  }
  // Silence until the due tick.
  RelayLimits limits;
  limits.dueTick = GetTickCount64() + 1000;
  ConnectionRelay relay("127.0.0.1", silent.Port(), limits);
  RelayClient client(relay.ProxyAddress());
  ASSERT_TRUE(client.Send("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
  const ULONGLONG start = GetTickCount64();
  EXPECT_EQ(client.ReadAll(), 0u);
  EXPECT_LT(GetTickCount64() - start, 2000u);
  EXPECT_TRUE(relay.Cut());
}

// Made for the user's proxy, the relay passes the client's requests on as they are: the proxy
// decides where they go.
TEST(ConnectionRelay, MadeForAProxyPassesTheRequestOnAsItIs) {
  LocalHttpServer proxy([](const HttpExchange& request) { return HttpReply::Text("proxied " + request.target); });
  RelayLimits limits;
  limits.toProxy = true;
  ConnectionRelay relay("127.0.0.1", proxy.Port(), limits);
  RelayClient client(relay.ProxyAddress());
  ASSERT_TRUE(client.Send("GET http://example.invalid/page HTTP/1.1\r\nHost: example.invalid\r\n\r\n"));
  EXPECT_NE(client.ReadUntil("proxied http://example.invalid/page").find("proxied http://example.invalid/page"),
            std::string::npos);
}

}  // namespace
