// The three HTTP clients against servers that misbehave on purpose: each call must end in
// its limit as a failure, the process must stay small meanwhile, and once the call has given
// up the server must be able to send no more than what the sockets' buffers hold.

#include <winsock2.h>
#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/files.h"
#include "app/shell/text.h"
#include "net/address_policy.h"
#include "net/connection_relay.h"
#include "net/call_bounds.h"
#include "net/hostile_server.h"
#include "net/http_request.h"
#include "net/http_request_com.h"
#include "net/keep_alive_server.h"
#include "net/local_http_server.h"
#include "net/test_api_server.h"
#include "net/update_check.h"
#include "net/update_download.h"
#include "net/wininet_request.h"
#include "support/child_process.h"
#include "support/waits.h"

namespace {

using test::CallFails;
using test::Client;
using test::HostileServer;
using test::Hostility;
using test::kEveryHostility;
using test::Measure;
using test::NameOf;
using test::NormalGrowth;
using test::Outcome;

constexpr int kLimitSeconds = 3;

// The limit plus the time a cut takes to act.
constexpr ULONGLONG kTimeBoundMs = kLimitSeconds * 1000 + test::kCutSlackMs;

void CheckEveryHostility(Client client) {
  test::LocalHttpServer answering([](const test::HttpExchange&) { return test::HttpReply::Text("ok"); });
  const std::size_t normal = NormalGrowth([&] { CallFails(client, answering.Url(), kLimitSeconds); });
  std::printf("%-48s working set +%5.1f MB\n", (std::string(NameOf(client)) + ", an answer at once").c_str(),
              normal / 1048576.0);
  std::fflush(stdout);
  for (const Hostility hostility : kEveryHostility) {
    HostileServer server(hostility);
    const Outcome outcome = Measure(server, [&] { return CallFails(client, server.Url(), kLimitSeconds); });
    const std::string what = std::string(NameOf(client)) + ", " + NameOf(hostility);
    test::PrintOutcome(what, outcome);
    // A HEAD has no body to read: its headers are the answer.
    const bool answered = client == Client::Com && hostility == Hostility::EndlessBody;
    test::ExpectWithinBounds(what, outcome, !answered, kTimeBoundMs, normal);
  }
}

TEST(ClientBounds, TheWinHttpClientEndsEveryHostileCallInItsLimitSmallAndCutOff) { CheckEveryHostility(Client::WinHttp); }
TEST(ClientBounds, TheAutomationClientEndsEveryHostileCallInItsLimitSmallAndCutOff) { CheckEveryHostility(Client::Com); }
TEST(ClientBounds, TheWinInetClientEndsEveryHostileCallInItsLimitSmallAndCutOff) { CheckEveryHostility(Client::WinInet); }

// A head that stops short of its blank line, then silence, is a failure whichever time-out ends
// it: the call's own time-out of each phase, shorter than its limit, or the default one of 30 s
// inside a limit over that. Under Wine, WinHTTP takes a head its own time-out cut for a whole one;
// the process then crashed reading its body, or the call gave "200 OK" with none of the 100,000
// bytes announced. The WinHTTP client ends it at its own time-out; WinINet has none but its
// limit, and the automation object's is not kept under Wine.
void CheckAHeadThatStopsShort(Client client) {
  test::LocalHttpServer answering([](const test::HttpExchange&) { return test::HttpReply::Text("ok"); });
  const std::size_t normal = NormalGrowth([&] { CallFails(client, answering.Url(), kLimitSeconds); });
  const struct {
    const char* what;
    int limitSeconds, timeoutSeconds;
    int endsBySeconds;  // the time-out that ends it
  } rows[] = {
      {"its own time-out of 1 s, a limit of 4 s", 4, 1, client == Client::WinHttp ? 1 : 4},
      {"a limit of 32 s", 32, 0, client == Client::WinHttp ? 30 : 32},
  };
  for (const auto& row : rows) {
    HostileServer server(Hostility::UnendedHead);
    const Outcome outcome =
        Measure(server, [&] { return CallFails(client, server.Url(), row.limitSeconds, row.timeoutSeconds); });
    const std::string what = std::string(NameOf(client)) + ", " + NameOf(Hostility::UnendedHead) + ", " + row.what;
    test::PrintOutcome(what, outcome);
    test::ExpectWithinBounds(what, outcome, true, row.endsBySeconds * 1000 + test::kCutSlackMs, normal);
  }
}

TEST(ClientBounds, TheWinHttpClientFailsAHeadThatStopsShortWhicheverTimeOutEndsIt) { CheckAHeadThatStopsShort(Client::WinHttp); }
TEST(ClientBounds, TheAutomationClientFailsAHeadThatStopsShortWhicheverTimeOutEndsIt) { CheckAHeadThatStopsShort(Client::Com); }
TEST(ClientBounds, TheWinInetClientFailsAHeadThatStopsShortWhicheverTimeOutEndsIt) { CheckAHeadThatStopsShort(Client::WinInet); }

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
  std::printf("%-48s working set +%5.1f MB\n", "start-up check, an answering server", normal / 1048576.0);
  std::fflush(stdout);
  for (const Hostility hostility : kEveryHostility) {
    HostileServer server(hostility);
    ServerApiSettings settings;
    settings.baseUrl = "http://127.0.0.1:" + std::to_string(server.Port());
    settings.appId = "10022";
    settings.apiKey = test::kTestApiKey;
    settings.apiSecret = test::kTestApiSecret;
    settings.timePageUrl = settings.baseUrl + "/time";
    settings.callLimitSeconds = kLimitSeconds;
    const Outcome outcome = Measure(server, [&] { return !CheckServerAndVersion(settings).serverReachable; });
    const std::string what = std::string("start-up check, ") + NameOf(hostility);
    test::PrintOutcome(what, outcome);
    test::ExpectWithinBounds(what, outcome, true, 3 * kTimeBoundMs, normal);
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
// fails the call. The body is what its length says: lengths that would frame it two ways fail
// the call, and bytes past an announced length are no part of it.
TEST(ClientBounds, EveryClientReadsAnAnswerUpToItsCapsAndItsLengthAndRefusesLengthsThatDisagree) {
  auto padded = [](std::size_t headerBytes) {
    test::HttpReply reply = test::HttpReply::Text("ok");
    for (int i = 0; headerBytes > 128; ++i, headerBytes -= 128) reply.headers.emplace_back("X-Pad-" + std::to_string(i), std::string(110, 'p'));
    return reply;
  };
  auto announcing = [](const std::string& body, const char* length) {
    test::HttpReply reply = test::HttpReply::Text(body);
    reply.contentLength = length;
    return reply;
  };
  test::HttpReply twoLengths = test::HttpReply::Text("eleven byte");
  twoLengths.headers.emplace_back("Content-Length", "5");
  test::HttpReply lengthAndCoding = announcing("eleven byte", "11");
  lengthAndCoding.chunked = true;
  test::HttpReply longerThanItsLength = announcing("eleven byte" + std::string(113, '+'), "11");
  longerThanItsLength.inOneSend = true;
  const struct {
    const char* what;
    test::HttpReply reply;
    bool failed;
    std::size_t bodySize;
  } cases[] = {
      {"a body at the cap", test::HttpReply::Text(std::string(kResponseBodyCap, 'b')), false, kResponseBodyCap},
      {"a body one byte over the cap", test::HttpReply::Text(std::string(kResponseBodyCap + 1, 'b')), true, 0},
      {"headers under the cap", padded(kResponseHeaderCap - 4096), false, 2},
      {"headers over the cap", padded(kResponseHeaderCap + 4096), true, 0},
      {"a body of its length", announcing("eleven byte", "11"), false, 11},
      {"a body longer than its length, in one send", longerThanItsLength, false, 11},
      {"two lengths that differ", twoLengths, true, 0},
      {"a length beside a transfer coding", lengthAndCoding, true, 0},
      {"a length that is no number", announcing("eleven byte", "11x"), true, 0},
      {"a length of 20 digits", announcing("eleven byte", "99999999999999999999"), true, 0},
  };
  for (const Client client : {Client::WinHttp, Client::Com, Client::WinInet}) {
    for (const auto& c : cases) {
      test::LocalHttpServer server([&](const test::HttpExchange&) { return c.reply; });
      const Received received = Get(client, server.Url());
      EXPECT_EQ(received.failed, c.failed) << NameOf(client) << ", " << c.what;
      EXPECT_EQ(received.bodySize, c.bodySize) << NameOf(client) << ", " << c.what;
    }
  }
}

// The start-up check refuses the same answers: lengths that disagree make the server no answer.
TEST(ClientBounds, TheStartUpCheckTakesNoAnswerWhoseLengthsDisagree) {
  AllowLoopbackHttpForTesting(true);
  test::TestApiServer answering;
  ServerApiSettings settings = answering.Settings();
  settings.callLimitSeconds = kLimitSeconds;
  // The maker's server as it answers, then with each answer's lengths made to disagree.
  ASSERT_TRUE(CheckServerAndVersion(settings).serverReachable) << "the check fails against a good server";
  const struct {
    const char* what;
    std::function<void(test::HttpReply&)> spoil;
  } cases[] = {
      {"two lengths that differ", [](test::HttpReply& reply) { reply.headers.emplace_back("Content-Length", "1"); }},
      {"a length beside a transfer coding", [](test::HttpReply& reply) { reply.chunked = true; reply.contentLength = "5"; }},
      {"a length that is no number", [](test::HttpReply& reply) { reply.contentLength = "5x"; }},
  };
  for (const auto& c : cases) {
    answering.SetReplyChange(c.spoil);
    EXPECT_FALSE(CheckServerAndVersion(settings).serverReachable) << c.what;
  }
  AllowLoopbackHttpForTesting(false);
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
        for (int i = 0; i < 10; ++i) CallFails(client, (i % 2 ? trickle : flood).Url(), kLimitSeconds);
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

// Another process that finds where a call's relay listens is carried nowhere but to the server
// of the call's hop now: not through a tunnel or an absolute target to a canary server the call
// never went to, nor to the earlier hop's server of a redirect chain (the call reads from B after
// a 302 from A), during a live call of each client at every address its relay listens at (the
// relay made and connected ahead of its client), and the call still gets its answer. Behind the
// user's proxy the download's relay has no connection for it even to the download's own server.
TEST(ClientBounds, ACallsRelayCarriesNoOtherProcessButToItsHopNow) {
  test::LocalHttpServer canary([](const test::HttpExchange&) { return test::HttpReply::Text("canary"); });
  HANDLE released = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::atomic<bool> asked{false};
  const auto held = [&](const test::HttpExchange& request) {
    if (request.target.find("/held") != std::string::npos) {
      asked = true;
      WaitForSingleObject(released, 10000);
    }
    return test::HttpReply::Text("answer");
  };
  test::LocalHttpServer server(held), proxy(held);
  test::LocalHttpServer earlier([&](const test::HttpExchange&) {
    test::HttpReply moved = test::HttpReply::Text("moved");
    moved.status = 302;
    moved.reason = "Found";
    moved.headers.emplace_back("Location", server.Url("/held"));
    return moved;
  });
  // Each road's call, its answer's body; the update's download among them.
  const std::string downloaded = [] {
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    return FromWide(folder) + "relay-visit-" + std::to_string(GetCurrentProcessId()) + ".tmp";
  }();
  const auto download = [&](const std::string& address, const DownloadLimits& limits) {
    AllowLoopbackHttpForTesting(true);
    const int result = DownloadFile(address, downloaded, [](uint32_t, uint32_t, uint32_t) {}, {}, limits);
    const std::optional<ByteSet> bytes = ReadWholeFile(downloaded);
    DeleteFileW(ToWide(downloaded).c_str());
    AllowLoopbackHttpForTesting(false);
    return result == 0 && bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
  };
  DownloadLimits throughProxy;
  throughProxy.proxy = "127.0.0.1:" + std::to_string(proxy.Port());
  const std::string start = earlier.Url("/start");
  // The download behind the proxy names a server that never answers: the proxy brings the file.
  constexpr uint16_t kProxiedServerPort = 9;
  const struct {
    const char* name;
    std::function<std::string()> call;
    // The servers the visitor asks for, the one the call was sent to first: every visit counts
    // among the call's connections, and the relay takes no more past their limit.
    std::vector<uint16_t> visited;
    bool byProxy;
  } roads[] = {
      {"WinHTTP", [&] { return HttpRequest(start).text; }, {earlier.Port(), canary.Port()}, false},
      {"automation object",
       [&] {
         const ByteSet bytes = HttpRequestCom(start).body;
         return std::string(bytes.begin(), bytes.end());
       },
       {earlier.Port(), canary.Port()}, false},
      {"WinINet",
       [&] {
         const ByteSet bytes = HttpRequestWinInet(start).body;
         return std::string(bytes.begin(), bytes.end());
       },
       {earlier.Port(), canary.Port()}, false},
      {"download", [&] { return download(start, {}); }, {earlier.Port(), canary.Port()}, false},
      {"download behind a proxy",
       [&] { return download("http://127.0.0.1:" + std::to_string(kProxiedServerPort) + "/held", throughProxy); },
       {kProxiedServerPort, canary.Port()}, true},
  };
  std::size_t earlierAsked = 0;
  for (const auto& road : roads) {
    SCOPED_TRACE(road.name);
    ResetEvent(released);
    asked = false;
    std::string body;
    std::thread caller([&, call = road.call] { body = call(); });
    EXPECT_TRUE(test::WaitFor([&] { return asked.load(); }, 10000)) << "the call never reached its server";
    const std::vector<std::string> addresses = LiveRelayAddressesForTesting();
    EXPECT_FALSE(addresses.empty()) << "no live relay to visit";
    std::wstring servers;
    for (const uint16_t port : road.visited) servers += L" " + std::to_wstring(port);
    for (const std::string& address : addresses) {
      test::ChildProcess visitor;
      ASSERT_TRUE(visitor.Start(test::SiblingExePath(L"relay_visitor.exe"), ToWide(address) + servers));
      EXPECT_TRUE(visitor.Wait(30000));
      const std::string& seen = visitor.Output();
      std::printf("%s, relay at %s:\n%s", road.name, address.c_str(), seen.c_str());
      for (const uint16_t port : road.visited) {
        const std::string at = "127.0.0.1:" + std::to_string(port);
        EXPECT_NE(seen.find("tunnel to " + at + ": closed"), std::string::npos) << seen;
        EXPECT_NE(seen.find("absolute to " + at + ": closed"), std::string::npos) << seen;
        // Without a proxy a path goes to the hop's server whatever its Host names; behind one
        // no connection is to be had.
        if (road.byProxy) {
          EXPECT_NE(seen.find("host " + at + ": closed"), std::string::npos) << seen;
        }
      }
    }
    SetEvent(released);
    caller.join();
    EXPECT_EQ(body, "answer");
    if (!road.byProxy) ++earlierAsked;
  }
  EXPECT_TRUE(canary.Exchanges().empty()) << canary.Exchanges().size() << " requests reached the canary";
  EXPECT_EQ(earlier.Exchanges().size(), earlierAsked) << "the earlier hop's server reached by another process";
  EXPECT_EQ(proxy.Exchanges().size(), 1u) << "the proxy reached by another process";
  CloseHandle(released);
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
