// The three HTTP clients against servers that misbehave on purpose: each call must end in
// its limit as a failure, the process must stay small meanwhile, and once the call has given
// up the server must be able to send no more than what the sockets' buffers hold.

#include <winsock2.h>
#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <atomic>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/address_policy.h"
#include "support/address_space.h"
#include "net/call_bounds.h"
#include "net/http_request.h"
#include "net/http_request_com.h"
#include "net/keep_alive_server.h"
#include "net/local_http_server.h"
#include "net/test_api_server.h"
#include "net/update_check.h"
#include "net/wininet_request.h"
#include "support/waits.h"

namespace {

enum class Hostility { EndlessBody, EndlessHeaders, HeaderTrickle, Silence, NeverAccepts };

const char* NameOf(Hostility hostility) {
  switch (hostility) {
    case Hostility::EndlessBody: return "endless body";
    case Hostility::EndlessHeaders: return "endless header lines";
    case Hostility::HeaderTrickle: return "header trickle";
    case Hostility::Silence: return "silence";
    case Hostility::NeverAccepts: return "connect never completes";
  }
  return "";
}

// A server on 127.0.0.1 that answers every request in one hostile way, counting the bytes it
// manages to send. NeverAccepts fills its listen queue, so that a further connect is never
// completed.
class HostileServer {
 public:
  explicit HostileServer(Hostility hostility) : hostility_(hostility) {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    stopping_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int size = sizeof address;
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener_, hostility == Hostility::NeverAccepts ? 0 : SOMAXCONN);
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    if (hostility == Hostility::NeverAccepts) {
      // The queue holds one; the rest of these wait for a completion that never comes.
      for (int i = 0; i < 3; ++i) {
        const SOCKET filler = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        u_long nonBlocking = 1;
        ioctlsocket(filler, FIONBIO, &nonBlocking);
        connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
        fillers_.push_back(filler);
      }
    } else {
      acceptor_ = std::thread([this] { Accept(); });
    }
  }

  ~HostileServer() {
    SetEvent(stopping_);
    closesocket(listener_);
    if (acceptor_.joinable()) acceptor_.join();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (SOCKET client : open_) shutdown(client, SD_BOTH);
    }
    for (std::thread& worker : workers_) worker.join();
    for (SOCKET filler : fillers_) closesocket(filler);
    CloseHandle(stopping_);
    WSACleanup();
  }

  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  uint16_t Port() const { return port_; }
  unsigned long long BytesSent() const { return sent_.load(); }
  int Requests() const { return requests_.load(); }
  // No connection of this server is open any more: each ended on the client's side.
  bool AllConnectionsEnded() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return open_.empty();
  }

 private:
  void Accept() {
    for (;;) {
      const SOCKET client = accept(listener_, nullptr, nullptr);
      if (client == INVALID_SOCKET) return;
      std::lock_guard<std::mutex> lock(mutex_);
      open_.push_back(client);
      workers_.emplace_back([this, client] { Serve(client); });
    }
  }

  bool Send(SOCKET client, const std::string& data) {
    if (WaitForSingleObject(stopping_, 0) == WAIT_OBJECT_0) return false;
    const int sent = send(client, data.data(), static_cast<int>(data.size()), 0);
    if (sent <= 0) return false;
    sent_ += static_cast<unsigned long long>(sent);
    return true;
  }

  bool Pause(DWORD ms) const { return WaitForSingleObject(stopping_, ms) == WAIT_TIMEOUT; }

  void Serve(SOCKET client) {
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
      const int got = recv(client, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      request.append(buffer, static_cast<std::size_t>(got));
    }
    ++requests_;
    switch (hostility_) {
      case Hostility::EndlessBody: {
        const std::string piece(65536, 'x');
        for (bool open = Send(client, "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n");
             open;)
          open = Send(client, piece);
        break;
      }
      case Hostility::EndlessHeaders: {
        std::string lines;
        for (int i = 0; lines.size() < 65536; ++i) lines += "X-Flood-" + std::to_string(i) + ": " + std::string(100, 'h') + "\r\n";
        for (bool open = Send(client, "HTTP/1.1 200 OK\r\n"); open;) open = Send(client, lines);
        break;
      }
      case Hostility::HeaderTrickle:
        for (bool open = Send(client, "HTTP/1.1 200 OK\r\nX-Trickle: "); open;) open = Pause(1000) && Send(client, "a");
        break;
      case Hostility::Silence:
        // Holds the connection until the client leaves or the server stops.
        while (recv(client, buffer, sizeof buffer, 0) > 0) {
        }
        break;
      case Hostility::NeverAccepts: break;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    open_.erase(std::find(open_.begin(), open_.end(), client));
    closesocket(client);
  }

  Hostility hostility_;
  SOCKET listener_ = INVALID_SOCKET;
  uint16_t port_ = 0;
  HANDLE stopping_ = nullptr;
  std::thread acceptor_;
  std::vector<std::thread> workers_;
  std::vector<SOCKET> fillers_;
  mutable std::mutex mutex_;
  std::vector<SOCKET> open_;
  std::atomic<unsigned long long> sent_{0};
  std::atomic<int> requests_{0};
};

// What one call did: its time, how far the working set rose above its level before the
// call, whether it failed, and what the server sent after the call had returned.
struct Outcome {
  ULONGLONG elapsedMs = 0;
  std::size_t growth = 0;
  bool failed = false;
  unsigned long long sentAfter = 0;
  bool serverLetGo = false;
};

// How far the working set rose above its level before the call, while the call ran.
template <typename Call>
std::size_t PeakGrowth(Call&& call) {
  const std::size_t before = test::OwnWorkingSet();
  std::atomic<bool> running{true};
  std::atomic<std::size_t> peak{before};
  std::thread sampler([&] {
    while (running) {
      peak = std::max(peak.load(), test::OwnWorkingSet());
      test::SpendRealTime(20);  // the sampling period
    }
  });
  call();
  running = false;
  sampler.join();
  return peak > before ? peak - before : 0;
}

Outcome Measure(HostileServer& server, const std::function<bool()>& call) {
  Outcome outcome;
  const ULONGLONG start = GetTickCount64();
  outcome.growth = PeakGrowth([&] { outcome.failed = call(); });
  outcome.elapsedMs = GetTickCount64() - start;
  const unsigned long long sentAtEnd = server.BytesSent();
  outcome.serverLetGo = test::WaitFor([&] { return server.AllConnectionsEnded(); }, 5000);
  outcome.sentAfter = server.BytesSent() - sentAtEnd;
  return outcome;
}

constexpr int kLimitSeconds = 3;

enum class Client { WinHttp, Com, WinInet };

const char* NameOf(Client client) {
  switch (client) {
    case Client::WinHttp: return "WinHTTP";
    case Client::Com: return "automation object";
    case Client::WinInet: return "WinINet";
  }
  return "";
}

// One call of the client with the test's limit; true when it failed as a failed request
// (nothing kept).
bool CallFails(Client client, const std::string& url) {
  switch (client) {
    case Client::WinHttp: {
      HttpRequestOptions options;
      options.limitSeconds = kLimitSeconds;
      const HttpResponse response = HttpRequest(url, options);
      return response.status.rfind("200", 0) != 0 && response.body.empty() && response.text.empty();
    }
    case Client::Com: {
      // The program's one use of the object. Under Wine a GET through it whose connection
      // fails in the headers never ends: the object's body loop takes the failed receive
      // for 4 GB to come, and its buffer's size, doubled until it is enough, overflows.
      HttpRequestComOptions options;
      options.method = kHttpHead;
      options.limitSeconds = kLimitSeconds;
      options.timeoutSeconds = kLimitSeconds;
      const HttpComResponse response = HttpRequestCom(url, options);
      return response.status == 0 && response.body.empty() && response.headers.empty();
    }
    case Client::WinInet: {
      WinInetRequestOptions options;
      options.limitSeconds = kLimitSeconds;
      const WinInetResponse response = HttpRequestWinInet(url, options);
      return response.body.empty() && response.headers.empty();
    }
  }
  return false;
}

// The bounds the table checks: the limit plus the time a cut takes to act; the growth of
// the same call against a server that answers at once, plus the body cap, the relay's
// buffers and thread, and the hostile server's threads (some 3 MB here for a server that
// sends nothing); what the sockets' buffers of a loopback connection can hold.
constexpr ULONGLONG kTimeBoundMs = kLimitSeconds * 1000 + 1500;
constexpr std::size_t kGrowthOverNormal = 6 << 20;
constexpr unsigned long long kSentAfterBound = 8ull << 20;

// The working set a call rises by against a server that answers it at once, once what the
// first call loads is loaded (the hostile calls come after it): the least of a few.
std::size_t NormalGrowth(const std::function<void()>& call) {
  std::size_t least = SIZE_MAX;
  for (int i = 0; i < 3; ++i) least = std::min(least, PeakGrowth(call));
  return least;
}

void CheckEveryHostility(Client client) {
  test::LocalHttpServer answering([](const test::HttpExchange&) { return test::HttpReply::Text("ok"); });
  const std::size_t normal = NormalGrowth([&] { CallFails(client, answering.Url()); });
  std::printf("%-17s %-24s working set +%5.1f MB\n", NameOf(client), "an answer at once", normal / 1048576.0);
  std::fflush(stdout);
  for (const Hostility hostility : {Hostility::EndlessBody, Hostility::EndlessHeaders, Hostility::HeaderTrickle,
                                    Hostility::Silence, Hostility::NeverAccepts}) {
    HostileServer server(hostility);
    const Outcome outcome = Measure(server, [&] { return CallFails(client, server.Url()); });
    std::printf("%-17s %-24s %6llu ms, working set +%5.1f MB, sent after the call %9llu bytes%s\n", NameOf(client),
                NameOf(hostility), static_cast<unsigned long long>(outcome.elapsedMs), outcome.growth / 1048576.0,
                outcome.sentAfter, outcome.serverLetGo ? "" : ", connection still open");
    std::fflush(stdout);
    const std::string what = std::string(NameOf(client)) + ", " + NameOf(hostility);
    // A HEAD has no body to read: its headers are the answer.
    const bool answered = client == Client::Com && hostility == Hostility::EndlessBody;
    EXPECT_EQ(outcome.failed, !answered) << what;
    EXPECT_LT(outcome.elapsedMs, kTimeBoundMs) << what;
    EXPECT_LT(outcome.growth, normal + kGrowthOverNormal) << what;
    EXPECT_TRUE(outcome.serverLetGo) << what;
    EXPECT_LT(outcome.sentAfter, kSentAfterBound) << what;
  }
}

TEST(ClientBounds, TheWinHttpClientEndsEveryHostileCallInItsLimitSmallAndCutOff) { CheckEveryHostility(Client::WinHttp); }
TEST(ClientBounds, TheAutomationClientEndsEveryHostileCallInItsLimitSmallAndCutOff) { CheckEveryHostility(Client::Com); }
TEST(ClientBounds, TheWinInetClientEndsEveryHostileCallInItsLimitSmallAndCutOff) { CheckEveryHostility(Client::WinInet); }

// The start-up check makes its requests one after another (the time page, the notice and,
// after an answered notice, the version): whatever the server does, it ends within their
// limits, small, and having let the server go.
TEST(ClientBounds, TheStartUpCheckEndsWithinItsRequestsLimitsWhateverTheServerDoes) {
  AllowLoopbackHttpForTesting(true);
  const std::size_t normal = NormalGrowth([] {
    test::TestApiServer answering;
    ServerApiSettings settings = answering.Settings();
    settings.callLimitSeconds = kLimitSeconds;
    EXPECT_TRUE(CheckServerAndVersion(settings).serverReachable);
  });
  std::printf("start-up check    %-24s working set +%5.1f MB\n", "an answering server", normal / 1048576.0);
  std::fflush(stdout);
  for (const Hostility hostility : {Hostility::EndlessBody, Hostility::EndlessHeaders, Hostility::HeaderTrickle,
                                    Hostility::Silence, Hostility::NeverAccepts}) {
    HostileServer server(hostility);
    ServerApiSettings settings;
    settings.baseUrl = "http://127.0.0.1:" + std::to_string(server.Port());
    settings.appId = "10022";
    settings.apiKey = test::kTestApiKey;
    settings.apiSecret = test::kTestApiSecret;
    settings.timePageUrl = settings.baseUrl + "/time";
    settings.callLimitSeconds = kLimitSeconds;
    const Outcome outcome = Measure(server, [&] { return !CheckServerAndVersion(settings).serverReachable; });
    std::printf("start-up check    %-24s %6llu ms, working set +%5.1f MB, sent after the check %9llu bytes%s\n",
                NameOf(hostility), static_cast<unsigned long long>(outcome.elapsedMs), outcome.growth / 1048576.0,
                outcome.sentAfter, outcome.serverLetGo ? "" : ", connection still open");
    std::fflush(stdout);
    EXPECT_TRUE(outcome.failed) << NameOf(hostility);
    EXPECT_LT(outcome.elapsedMs, 3 * kTimeBoundMs) << NameOf(hostility);
    EXPECT_LT(outcome.growth, normal + kGrowthOverNormal) << NameOf(hostility);
    EXPECT_TRUE(outcome.serverLetGo) << NameOf(hostility);
    EXPECT_LT(outcome.sentAfter, kSentAfterBound) << NameOf(hostility);
  }
  AllowLoopbackHttpForTesting(false);
}

// What a client gave for an ordinary GET: the body, or nothing when the call failed.
struct Received {
  bool failed = true;
  std::size_t bodySize = 0;
};

Received Get(Client client, const std::string& url) {
  switch (client) {
    case Client::WinHttp: {
      const HttpResponse response = HttpRequest(url);
      return {response.status != "200 OK", response.body.size()};
    }
    case Client::Com: {
      const HttpComResponse response = HttpRequestCom(url);
      return {response.status != 200, response.body.size()};
    }
    case Client::WinInet: {
      const WinInetResponse response = HttpRequestWinInet(url);
      return {response.headers.empty(), response.body.size()};
    }
  }
  return {};
}

// The caps are exact: an answer at the cap is read whole, one byte or one header line more
// fails the call.
TEST(ClientBounds, EveryClientReadsAnAnswerUpToItsCapsAndRefusesOneOverThem) {
  auto padded = [](std::size_t headerBytes) {
    test::HttpReply reply = test::HttpReply::Text("ok");
    for (int i = 0; headerBytes > 128; ++i, headerBytes -= 128) reply.headers.emplace_back("X-Pad-" + std::to_string(i), std::string(110, 'p'));
    return reply;
  };
  const struct {
    const char* what;
    test::HttpReply reply;
    bool failed;
  } cases[] = {
      {"a body at the cap", test::HttpReply::Text(std::string(kResponseBodyCap, 'b')), false},
      {"a body one byte over the cap", test::HttpReply::Text(std::string(kResponseBodyCap + 1, 'b')), true},
      {"headers under the cap", padded(kResponseHeaderCap - 4096), false},
      {"headers over the cap", padded(kResponseHeaderCap + 4096), true},
  };
  for (const Client client : {Client::WinHttp, Client::Com, Client::WinInet}) {
    for (const auto& c : cases) {
      test::LocalHttpServer server([&](const test::HttpExchange&) { return c.reply; });
      const Received received = Get(client, server.Url());
      EXPECT_EQ(received.failed, c.failed) << NameOf(client) << ", " << c.what;
      EXPECT_EQ(received.bodySize, c.failed ? 0 : c.reply.body.size()) << NameOf(client) << ", " << c.what;
    }
  }
}

// What the process holds: its handles (sockets among them) and its threads.
struct Holdings {
  DWORD handles = 0;
  int threads = 0;
};

Holdings Held() {
  Holdings held;
  GetProcessHandleCount(GetCurrentProcess(), &held.handles);
  // Wine answers 0 for the count: the handles, sockets among them, are counted one by one.
  if (held.handles == 0) {
    DWORD flags = 0;
    for (uintptr_t value = 4; value < 0x20000; value += 4)
      if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) ++held.handles;
  }
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
    if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++held.threads;
  CloseHandle(snapshot);
  return held;
}

// No call of any client leaves a socket, a thread or a handle in the process, against a server
// that answers and against hostile ones: 400 calls of each client, then 30 hostile calls.
TEST(ClientBounds, NoCallLeavesASocketThreadOrHandleBehind) {
  test::KeepAliveServer answering;
  // What the first calls load (the libraries, their pools' threads) stays for the process.
  for (const Client client : {Client::WinHttp, Client::Com, Client::WinInet}) Get(client, answering.Url());
  // What the process holds once its calls have ended: the handles and threads of one moment
  // after the relay's thread has gone, the least of a few looks.
  const auto settled = [](const Holdings& bound) {
    Holdings least{MAXDWORD, INT_MAX};
    test::WaitFor([&] {
      const Holdings now = Held();
      least.handles = std::min(least.handles, now.handles);
      least.threads = std::min(least.threads, now.threads);
      return now.handles <= bound.handles && now.threads <= bound.threads;
    }, 10000);
    return least;
  };
  const Holdings before = settled({0, 0});
  // The bound: a client's pool may keep a closed connection to each of the few relay ports
  // until its next use, and a library may keep a thread of its pool.
  const Holdings bound{before.handles + 12, before.threads + 2};
  std::printf("before the calls: %lu handles, %d threads\n", static_cast<unsigned long>(before.handles), before.threads);
  for (const Client client : {Client::WinHttp, Client::Com, Client::WinInet}) {
    int answered = 0;
    for (int i = 0; i < 400; ++i) answered += Get(client, answering.Url()).failed ? 0 : 1;
    const Holdings after = settled(bound);
    std::printf("%-17s 400 calls (%d answered): %lu handles, %d threads\n", NameOf(client), answered,
                static_cast<unsigned long>(after.handles), after.threads);
    std::fflush(stdout);
    EXPECT_EQ(answered, 400) << NameOf(client);
    EXPECT_LE(after.handles, bound.handles) << NameOf(client);
    EXPECT_LE(after.threads, bound.threads) << NameOf(client);
  }
  {
    // Ten hostile calls of each client, a header flood and a trickle in turn, side by side;
    // counted once the servers have gone with their own threads and sockets.
    HostileServer flood(Hostility::EndlessHeaders), trickle(Hostility::HeaderTrickle);
    std::vector<std::thread> callers;
    for (const Client client : {Client::WinHttp, Client::Com, Client::WinInet})
      callers.emplace_back([&, client] {
        for (int i = 0; i < 10; ++i) CallFails(client, (i % 2 ? trickle : flood).Url());
      });
    for (std::thread& caller : callers) caller.join();
  }
  const Holdings after = settled(bound);
  std::printf("30 hostile calls: %lu handles, %d threads\n", static_cast<unsigned long>(after.handles), after.threads);
  EXPECT_LE(after.handles, bound.handles);
  EXPECT_LE(after.threads, bound.threads);
}

// Every client follows a redirect through its relay as it does without one: on the same
// server, to another port, to another name of the same server; each answer comes from the
// server its request named, and a server that was not named answers nothing.
TEST(ClientBounds, EveryClientFollowsRedirectsThroughItsRelayToTheServerEachHopNames) {
  test::LocalHttpServer other([](const test::HttpExchange& request) { return test::HttpReply::Text("B" + request.target); });
  const std::string otherFinal = other.Url("/final");
  test::LocalHttpServer server([&](const test::HttpExchange& request) {
    const auto moved = [](const std::string& location) {
      test::HttpReply reply = test::HttpReply::Text("moved");
      reply.status = 302;
      reply.reason = "Found";
      reply.headers.emplace_back("Location", location);
      return reply;
    };
    if (request.target == "/same") return moved("/final-a");
    if (request.target == "/cross") return moved(otherFinal);
    if (request.target == "/name") return moved("http://localhost:" + request.Header("Host").substr(10) + "/final-a");
    return test::HttpReply::Text("A" + request.target);
  });
  const struct {
    const char* path;
    std::string body;
    std::size_t otherRequests;
  } cases[] = {{"/same", "A/final-a", 0}, {"/cross", "B/final", 1}, {"/name", "A/final-a", 0}};
  std::size_t otherBefore = 0;
  for (const Client client : {Client::WinHttp, Client::Com, Client::WinInet}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(NameOf(client)) + " " + c.path);
      std::string body;
      switch (client) {
        case Client::WinHttp: body = HttpRequest(server.Url(c.path)).text; break;
        case Client::Com: {
          const ByteSet bytes = HttpRequestCom(server.Url(c.path)).body;
          body.assign(bytes.begin(), bytes.end());
          break;
        }
        case Client::WinInet: {
          const ByteSet bytes = HttpRequestWinInet(server.Url(c.path)).body;
          body.assign(bytes.begin(), bytes.end());
          break;
        }
      }
      EXPECT_EQ(body, c.body);
      EXPECT_EQ(other.Exchanges().size(), otherBefore + c.otherRequests);
      otherBefore = other.Exchanges().size();
    }
  }
  // Every request the first server got named it.
  for (const test::HttpExchange& request : server.Exchanges())
    EXPECT_EQ(request.Header("Host").rfind(":" + std::to_string(server.Port())), request.Header("Host").size() - 6)
        << request.target << " with Host " << request.Header("Host");
}

// The request object's redirects, which the call follows itself: a 303 turns a POST into a GET
// without its body, a 307 keeps both; refused, the redirect is the answer.
TEST(ClientBounds, TheRequestObjectKeepsThePlatformsMethodAndBodyRulesOnRedirects) {
  test::LocalHttpServer server([](const test::HttpExchange& request) {
    if (request.target == "/303" || request.target == "/307") {
      test::HttpReply reply = test::HttpReply::Text("moved");
      reply.status = request.target == "/303" ? 303 : 307;
      reply.reason = "Moved";
      reply.headers.emplace_back("Location", "/to");
      return reply;
    }
    return test::HttpReply::Text(request.method + " " + request.body);
  });
  HttpRequestComOptions post;
  post.method = kHttpPost;
  post.bodyText = "a=1";
  const auto text = [](const HttpComResponse& response) { return std::string(response.body.begin(), response.body.end()); };
  EXPECT_EQ(text(HttpRequestCom(server.Url("/303"), post)), "GET ");
  EXPECT_EQ(text(HttpRequestCom(server.Url("/307"), post)), "POST a=1");
  post.refuseRedirects = true;
  const HttpComResponse refused = HttpRequestCom(server.Url("/307"), post);
  EXPECT_EQ(refused.status, 307);
  EXPECT_EQ(text(refused), "moved");
}

}  // namespace
