// The roads every client must take, over plain http and over https alike, with the server
// written as a host name and as an address: a good call, the redirects the platform's clients
// follow, and servers that misbehave. Each client is held to what the platform client does on
// its own; the https servers are the plain ones behind the tests' TLS front (tls_twin.h).

#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/files.h"
#include "app/shell/text.h"
#include "net/address_policy.h"
#include "net/hostile_server.h"
#include "net/http_request.h"
#include "net/http_request_com.h"
#include "net/redirects.h"
#include "net/local_http_server.h"
#include "net/signed_files.h"
#include "net/tls_twin.h"
#include "net/update_download.h"
#include "net/wininet_request.h"

namespace {

using test::HttpExchange;
using test::HttpReply;
using test::LocalHttpServer;
using test::TlsTwin;

enum class Road { WinHttp, WinInet, Com, Download };

const char* NameOf(Road road) {
  switch (road) {
    case Road::WinHttp: return "WinHttp";
    case Road::WinInet: return "WinInet";
    case Road::Com: return "RequestObject";
    case Road::Download: return "Download";
  }
  return "";
}

struct Route {
  Road road;
  bool https;
  bool byName;  // the server as "localhost", else as "127.0.0.1"
};

std::string NameOf(const Route& route) {
  return std::string(NameOf(route.road)) + (route.https ? "_https_" : "_http_") + (route.byName ? "localhost" : "address");
}

void PrintTo(const Route& route, std::ostream* out) { *out << NameOf(route); }

// Long enough for any good call here, short enough that a table of failing rows ends soon.
constexpr int kLimitSeconds = 4;
// The hostile table's, as the clients' own bounds tests have it.
constexpr int kHostileLimitSeconds = 3;

// What a call gave: whether it succeeded, the server's answer (the body; for the request
// object, which sends a HEAD, the answer header) and, for the failure message, what it said.
struct Answer {
  bool ok = false;
  std::string text;
  std::string said;
  ULONGLONG ms = 0;
};

std::string HeaderValue(const std::string& headers, const std::string& name) {
  const std::size_t at = headers.find(name + ": ");
  if (at == std::string::npos) return {};
  const std::size_t begin = at + name.size() + 2;
  return headers.substr(begin, headers.find_first_of(std::string("\r\n\0", 3), begin) - begin);
}

std::string DownloadPath() {
  wchar_t folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  return FromWide(folder) + "client-roads-" + std::to_string(GetCurrentProcessId()) + ".tmp";
}

DownloadLimits DownloadLimitsOf(int seconds) {
  DownloadLimits limits;
  limits.stallMs = static_cast<uint32_t>(seconds) * 1000;
  limits.capBytes = 1 << 20;
  return limits;
}

// How long after its limit a call is given up for one that never returns.
constexpr DWORD kHangMs = 10000;

// Calls that never returned: the test's process ends after the test (see TearDown).
std::atomic<int> g_callsLeftRunning{0};

// Runs the call on a thread of its own and waits at most ms: a call that has not returned long
// after its limit is left running, and its row fails, so that the rows after it still run.
template <typename T>
std::optional<T> Within(DWORD ms, std::function<T()> call) {
  auto result = std::make_shared<std::promise<T>>();
  std::future<T> future = result->get_future();
  std::thread([result, call] { result->set_value(call()); }).detach();
  if (future.wait_for(std::chrono::milliseconds(ms)) != std::future_status::ready) {
    ++g_callsLeftRunning;
    return std::nullopt;
  }
  return future.get();
}

Answer CallOnce(Road road, const std::string& url, int limitSeconds);

// One GET (a HEAD for the request object: the program's one use of it, and under Wine a GET
// through it whose connection fails in its headers never ends).
Answer Call(Road road, const std::string& url, int limitSeconds) {
  const ULONGLONG start = GetTickCount64();
  const DWORD most = static_cast<DWORD>(limitSeconds) * 1000 + kHangMs;
  std::optional<Answer> answer = Within<Answer>(most, [=] { return CallOnce(road, url, limitSeconds); });
  if (answer) return *answer;
  Answer never;
  never.said = "the call had not returned " + std::to_string(most) + " ms after it began; left running";
  never.ms = GetTickCount64() - start;
  return never;
}

Answer CallOnce(Road road, const std::string& url, int limitSeconds) {
  Answer answer;
  const ULONGLONG start = GetTickCount64();
  switch (road) {
    case Road::WinHttp: {
      HttpRequestOptions options;
      options.limitSeconds = limitSeconds;
      const HttpResponse response = HttpRequest(url, options);
      answer.ok = response.status == "200 OK";
      answer.text.assign(response.body.begin(), response.body.end());
      answer.said = response.status;
      break;
    }
    case Road::WinInet: {
      WinInetRequestOptions options;
      options.limitSeconds = limitSeconds;
      const WinInetResponse response = HttpRequestWinInet(url, options);
      answer.said = response.headers.substr(0, response.headers.find('\r'));
      answer.ok = answer.said.rfind("HTTP/1.1 200", 0) == 0;
      answer.text.assign(response.body.begin(), response.body.end());
      if (answer.said.empty()) answer.said = "no response";
      break;
    }
    case Road::Com: {
      HttpRequestComOptions options;
      options.method = kHttpHead;
      options.limitSeconds = limitSeconds;
      options.timeoutSeconds = limitSeconds;
      const HttpComResponse response = HttpRequestCom(url, options);
      answer.ok = response.status == 200;
      answer.text = HeaderValue(response.headers, "X-Answer");
      answer.said = "status " + std::to_string(response.status);
      break;
    }
    case Road::Download: {
      const std::string path = DownloadPath();
      const int result = DownloadFile(url, path, [](uint32_t, uint32_t, uint32_t) {}, {}, DownloadLimitsOf(limitSeconds));
      answer.ok = result == 0;
      if (const std::optional<ByteSet> bytes = ReadWholeFile(path)) answer.text.assign(bytes->begin(), bytes->end());
      DeleteFileW(ToWide(path).c_str());
      answer.said = "DownloadFile " + std::to_string(result);
      break;
    }
  }
  answer.ms = GetTickCount64() - start;
  return answer;
}

// The target's path: the origin form as it is, the absolute form (which a server must take
// too) without its scheme and authority.
std::string PathOf(const std::string& target) {
  const std::size_t scheme = target.find("://");
  if (target.empty() || target[0] == '/' || scheme == std::string::npos) return target;
  const std::size_t path = target.find('/', scheme + 3);
  return path == std::string::npos ? "/" : target.substr(path);
}

// A test server with a name of its own and its https twin. It answers a redirect's path with
// the redirect, and any other request with who answered it, for which path and which Host:
// a request answered by another server than the one it named shows in the answer.
class Site {
 public:
  explicit Site(std::string name)
      : name_(std::move(name)),
        server_([this](const HttpExchange& request) { return Reply(request); }),
        twin_(server_.Port()) {}

  void Redirect(const std::string& path, const std::string& location) { redirects_[path] = location; }
  // The redirect at the path sets the cookie too.
  void SetCookieOn(const std::string& path, const std::string& cookie) { cookies_[path] = cookie; }
  // The Cookie header of each request for the path, in order.
  std::vector<std::string> CookiesFor(const std::string& path) const { return HeadersFor(path, "Cookie"); }
  // The header of that name of each request for the path, in order; "(none)" where it had none.
  std::vector<std::string> HeadersFor(const std::string& path, const std::string& name) const {
    std::vector<std::string> values;
    for (const HttpExchange& request : server_.Exchanges())
      if (PathOf(request.target) == path) values.push_back(request.HeaderCount(name) ? request.Header(name) : "(none)");
    return values;
  }
  uint16_t Port(bool https) const { return https ? twin_.Port() : server_.Port(); }
  const TlsTwin& Twin() const { return twin_; }
  std::string Url(bool https, const std::string& host, const std::string& path) const {
    return std::string(https ? "https://" : "http://") + host + ":" + std::to_string(Port(https)) + path;
  }
  // The answer this site gives for the path, asked for with that Host.
  std::string AnswerFor(const std::string& path, const std::string& host) const { return name_ + " " + path + " for " + host; }
  std::size_t RequestsFor(const std::string& path) const {
    std::size_t count = 0;
    for (const HttpExchange& request : server_.Exchanges()) count += PathOf(request.target) == path;
    return count;
  }

 private:
  HttpReply Reply(const HttpExchange& request) const {
    const std::string path = PathOf(request.target);
    const auto redirect = redirects_.find(path);
    if (redirect != redirects_.end()) {
      HttpReply reply = HttpReply::Text("moved");
      reply.status = 302;
      reply.reason = "Found";
      reply.headers.emplace_back("Location", redirect->second);
      const auto cookie = cookies_.find(path);
      if (cookie != cookies_.end()) reply.headers.emplace_back("Set-Cookie", cookie->second);
      return reply;
    }
    const std::string answer = AnswerFor(path, request.Header("Host"));
    HttpReply reply = HttpReply::Text(answer);
    reply.headers.emplace_back("X-Answer", answer);
    return reply;
  }

  std::string name_;
  // Set before any request comes, read by the server's threads afterwards.
  std::map<std::string, std::string> redirects_, cookies_;
  LocalHttpServer server_;
  TlsTwin twin_;
};

class ClientRoads : public testing::TestWithParam<Route> {
 protected:
  void SetUp() override {
    AllowLoopbackHttpForTesting(true);
    ASSERT_TRUE(test::TrustTestRoot()) << "the tests' root could not be trusted in this prefix";
  }
  void TearDown() override {
    AllowLoopbackHttpForTesting(false);
    // A call still running holds the process's end (the libraries' unloading waits for it).
    if (g_callsLeftRunning > 0) {
      std::printf("%d calls never returned: the process ends here, failed\n", g_callsLeftRunning.load());
      std::fflush(stdout);
      TerminateProcess(GetCurrentProcess(), 1);
    }
  }

  const Route& route() const { return GetParam(); }
  std::string Host() const { return route().byName ? "localhost" : "127.0.0.1"; }
  std::string OtherHost() const { return route().byName ? "127.0.0.1" : "localhost"; }
  // The https twins a row needs are there, or the test fails saying why.
  static void Need(const Site& site) { ASSERT_TRUE(site.Twin().Running()) << site.Twin().Failure(); }

  // The download refuses, before sending anything, an address other than https or plain
  // http to 127.0.0.1.
  bool Refused(const std::string& url) const { return route().road == Road::Download && !IsPermittedAddress(url); }

  void ExpectAnswer(const std::string& row, const Answer& got, bool refused, const std::string& expected) {
    const bool right = refused ? !got.ok : got.ok && got.text == expected;
    std::printf("%-30s %-26s %s %5llu ms: %s\n", NameOf(route()).c_str(), row.c_str(), right ? "as expected" : "WRONG      ",
                static_cast<unsigned long long>(got.ms),
                (got.said + (got.text.empty() ? "" : ", \"" + got.text + "\"")).c_str());
    std::fflush(stdout);
    if (refused) {
      EXPECT_FALSE(got.ok) << row << ": the download may not end at this address";
      return;
    }
    EXPECT_TRUE(got.ok) << row << ": " << got.said << " after " << got.ms << " ms";
    EXPECT_EQ(got.text, expected) << row << ": answered by the wrong server or with the wrong Host";
  }
};

// The platform's three clients: what a call sends on its caller's behalf (cookies, headers),
// which the download has none of, and the platform's own redirect rules, where the download has
// rules of its own (https only and fewer hops, in its own tests).
class PlatformClientRoads : public ClientRoads {};

TEST_P(ClientRoads, AGoodCallIsAnsweredByItsServer) {
  Site a("A");
  if (route().https) Need(a);
  if (HasFatalFailure()) return;
  const std::string host = Host() + ":" + std::to_string(a.Port(route().https));
  ExpectAnswer("a good call", Call(route().road, a.Url(route().https, Host(), "/good"), kLimitSeconds), false,
               a.AnswerFor("/good", host));
}

// Every redirect is followed as the platform's clients follow it, each hop to the server and
// with the Host its address names. The answer comes from the server the last hop names: site B
// answers a request meant for B, never A.
TEST_P(ClientRoads, RedirectsAreFollowedToTheServerTheyName) {
  const bool https = route().https;
  Site a("A"), b("B");
  if (https) Need(a);
  Need(b);  // the road from http to https
  if (HasFatalFailure()) return;
  const auto hostPort = [](const std::string& host, const Site& site, bool secure) {
    return host + ":" + std::to_string(site.Port(secure));
  };
  const struct {
    std::string row, path, location;
    const Site& last;
    std::string lastPath, lastHost;
    bool lastSecure;
  } rows[] = {
      {"same server, another path", "/same", "/final-a", a, "/final-a", hostPort(Host(), a, https), https},
      {"another port", "/cross", b.Url(https, Host(), "/final-b"), b, "/final-b", hostPort(Host(), b, https), https},
      {"another host name", "/name", a.Url(https, OtherHost(), "/final-a"), a, "/final-a", hostPort(OtherHost(), a, https),
       https},
      {"http to https", "/secure", b.Url(true, Host(), "/final-b"), b, "/final-b", hostPort(Host(), b, true), true},
  };
  for (const auto& row : rows) {
    // From https there is no road to https that the other rows do not take.
    if (https && row.path == "/secure") continue;
    a.Redirect(row.path, row.location);
  }
  for (const auto& row : rows) {
    if (https && row.path == "/secure") continue;
    const std::string lastUrl = std::string(row.lastSecure ? "https://" : "http://") + row.lastHost + row.lastPath;
    const std::size_t lastRequests = row.last.RequestsFor(row.lastPath);
    const Answer got = Call(route().road, a.Url(https, Host(), row.path), kLimitSeconds);
    ExpectAnswer(row.row, got, Refused(lastUrl), row.last.AnswerFor(row.lastPath, row.lastHost));
    if (Refused(lastUrl)) {
      EXPECT_EQ(row.last.RequestsFor(row.lastPath), lastRequests) << row.row << ": the refused target was asked";
    }
  }
}

// A cookie that a server sets goes back to that server's host on the next hop, and to no other
// host: not to another name of the same machine, nor to another port there.
TEST_P(PlatformClientRoads, NoCookieOfOneHostReachesAnother) {
  const bool https = route().https;
  Site a("A"), b("B");
  if (https) Need(a);
  if (https) Need(b);
  if (HasFatalFailure()) return;
  // A name of its own for each road, so that no earlier call's cookie can answer for this one.
  const std::string name = "secret" + NameOf(route());
  a.SetCookieOn("/set", name + "=1; Path=/");
  a.Redirect("/set", a.Url(https, Host(), "/back"));
  a.SetCookieOn("/set-then-other", name + "=2; Path=/");
  a.Redirect("/set-then-other", b.Url(https, OtherHost(), "/seen"));
  // The WinHTTP client keeps cookies only when it is given some to send.
  const auto call = [&](const std::string& url) {
    if (route().road != Road::WinHttp) return Call(route().road, url, kLimitSeconds).ok;
    HttpRequestOptions options;
    options.cookies = "given=1";
    options.limitSeconds = kLimitSeconds;
    return HttpRequest(url, options).status == "200 OK";
  };
  EXPECT_TRUE(call(a.Url(https, Host(), "/set")));
  EXPECT_TRUE(call(a.Url(https, Host(), "/set-then-other")));
  const std::vector<std::string> atA = a.CookiesFor("/back"), atB = b.CookiesFor("/seen");
  std::printf("%s: A's own next hop sent \"%s\", the other host \"%s\"\n", NameOf(route()).c_str(),
              atA.empty() ? "(no request)" : atA[0].c_str(), atB.empty() ? "(no request)" : atB[0].c_str());
  ASSERT_EQ(atA.size(), 1u);
  EXPECT_NE(atA[0].find(name + "=1"), std::string::npos) << "the cookie did not go back to its own host: " << atA[0];
  ASSERT_EQ(atB.size(), 1u);
  EXPECT_EQ(atB[0].find(name), std::string::npos) << "another host was sent the cookie: " << atB[0];
}

// A Location is resolved against the hop's address as RFC 3986 resolves it: ".." from a deep
// path, a query alone, a scheme-relative and an absolute one with dot segments, a fragment (which
// no server is sent); and its authority is read as the standard reads it: a user part leads to
// the host after it, as the platform's own client goes, never to a host it names (here the
// first server's), and with no credentials made of it. Each answer names the path its server
// was asked for, and the Host; the other server is never asked.
TEST_P(ClientRoads, RedirectsLeadWhereTheStandardSays) {
  const bool https = route().https;
  Site a("A"), b("B");
  if (https) Need(a);
  if (https) Need(b);
  if (HasFatalFailure()) return;
  const std::string atA = Host() + ":" + std::to_string(a.Port(https));
  const std::string atB = Host() + ":" + std::to_string(b.Port(https));
  const struct {
    std::string row, path, location;
    const Site& last;
    std::string lastPath, lastHost;
  } rows[] = {
      {"../ from a deep path", "/files/a/b", "../c", a, "/files/c", atA},
      {"a query alone", "/files/q", "?v=2", a, "/files/q?v=2", atA},
      {"scheme-relative, dot segments", "/files/s", "//" + atB + "/files/x/../y", b, "/files/y", atB},
      {"absolute, dot segments", "/files/abs", b.Url(https, Host(), "/files/./z/../w"), b, "/files/w", atB},
      {"a fragment", "/files/a/f", "g#part", a, "/files/a/g", atA},
      {"a user name and password", "/files/u", b.Url(https, "user:secret@" + Host(), "/files/seen-u"), b,
       "/files/seen-u", atB},
      {"the first server as user part", "/files/d", b.Url(https, atA + "@" + Host(), "/files/seen-d"), b,
       "/files/seen-d", atB},
  };
  for (const auto& row : rows) a.Redirect(row.path, row.location);
  for (const auto& row : rows) {
    ExpectAnswer(row.row, Call(route().road, a.Url(https, Host(), row.path), kLimitSeconds), false,
                 row.last.AnswerFor(row.lastPath, row.lastHost));
    EXPECT_EQ(row.last.HeadersFor(row.lastPath, "Authorization"), std::vector<std::string>{"(none)"})
        << row.row << ": the last hop was asked other than once, or was sent credentials";
    EXPECT_EQ((&row.last == &a ? b : a).RequestsFor(row.lastPath), 0u) << row.row << ": the other server was asked";
  }
}

// Two of the platform's rules: no redirect from https to http, and ten redirects followed, the
// eleventh refused. A refused redirect fails the call, and its target is never asked.
TEST_P(PlatformClientRoads, NoRedirectGoesFromHttpsToHttpNorPastTheTenth) {
  const bool https = route().https;
  Site a("A"), b("B");
  if (https) Need(a);
  if (HasFatalFailure()) return;
  // "/hopN" leads to "/hop(N-1)", "/hop0" to "/final": a call for "/hopN" meets N + 1 redirects.
  for (int hop = 1; hop <= kRedirectsFollowed; ++hop)
    a.Redirect("/hop" + std::to_string(hop), "/hop" + std::to_string(hop - 1));
  a.Redirect("/hop0", "/final");
  a.Redirect("/to-plain", b.Url(false, Host(), "/plain"));
  const std::string atA = Host() + ":" + std::to_string(a.Port(https));
  const std::string ten = "/hop" + std::to_string(kRedirectsFollowed - 1);
  ExpectAnswer("ten redirects", Call(route().road, a.Url(https, Host(), ten), kLimitSeconds), false,
               a.AnswerFor("/final", atA));
  const std::size_t finals = a.RequestsFor("/final");
  const std::string eleven = "/hop" + std::to_string(kRedirectsFollowed);
  const Answer refused = Call(route().road, a.Url(https, Host(), eleven), kLimitSeconds);
  ExpectAnswer("eleven redirects", refused, true, "");
  EXPECT_EQ(a.RequestsFor("/hop0"), 2u) << "the chain was not followed to its eleventh redirect";
  EXPECT_EQ(a.RequestsFor("/final"), finals) << "the eleventh redirect was followed";
  if (!https) return;
  const Answer plain = Call(route().road, a.Url(true, Host(), "/to-plain"), kLimitSeconds);
  ExpectAnswer("https to http", plain, true, "");
  EXPECT_EQ(b.RequestsFor("/plain"), 0u) << "a redirect from https to http was followed";
}

// The caller's own Authorization and Cookie lines go to the first hop's scheme, host and port
// only: not to another port of that host, nor to another name of that machine, also when a
// user part before that name spells the first origin.
TEST_P(PlatformClientRoads, TheCallersCredentialsAndCookiesStayWithTheFirstOrigin) {
  const bool https = route().https;
  Site a("A"), b("B");
  if (https) Need(a);
  if (https) Need(b);
  if (HasFatalFailure()) return;
  const std::string authorization = "Basic dXNlcjpzZWNyZXQ=";
  const std::string cookie = "caller" + NameOf(route()) + "=1";
  const struct {
    std::string row, path;
    const Site& last;
    std::string lastUrl, lastPath;
    bool carries;
  } rows[] = {
      {"same origin", "/to-same", a, "/seen-same", "/seen-same", true},
      {"another port", "/to-port", b, b.Url(https, Host(), "/seen-port"), "/seen-port", false},
      {"another host name", "/to-name", a, a.Url(https, OtherHost(), "/seen-name"), "/seen-name", false},
      {"a user part of the first origin", "/to-user", a,
       a.Url(https, Host() + ":" + std::to_string(a.Port(https)) + "@" + OtherHost(), "/seen-user"), "/seen-user",
       false},
  };
  for (const auto& row : rows) a.Redirect(row.path, row.lastUrl);
  for (const auto& row : rows) {
    const std::string url = a.Url(https, Host(), row.path);
    // By value: a call left running outlives the row.
    const auto call = [road = route().road, url, authorization, cookie]() -> bool {
      switch (road) {
        case Road::WinHttp: {
          HttpRequestOptions options;
          options.headers = "Authorization: " + authorization;
          options.cookies = cookie;
          options.limitSeconds = kLimitSeconds;
          return HttpRequest(url, options).status == "200 OK";
        }
        case Road::WinInet: {
          WinInetRequestOptions options;
          options.headers = "Authorization: " + authorization;
          options.cookies = cookie;
          options.limitSeconds = kLimitSeconds;
          return HttpRequestWinInet(url, options).headers.rfind("HTTP/1.1 200", 0) == 0;
        }
        case Road::Com: {
          HttpRequestComOptions options;
          options.method = kHttpHead;
          options.headers = "Authorization: " + authorization;
          options.cookies = cookie;
          options.limitSeconds = kLimitSeconds;
          options.timeoutSeconds = kLimitSeconds;
          return HttpRequestCom(url, options).status == 200;
        }
        case Road::Download: break;
      }
      return false;
    };
    const std::optional<bool> ok = Within<bool>(kLimitSeconds * 1000 + kHangMs, call);
    ASSERT_TRUE(ok.has_value()) << row.row << ": the call never returned";
    EXPECT_TRUE(*ok) << row.row;
    const std::vector<std::string> firstAuth = a.HeadersFor(row.path, "Authorization"),
                                   firstCookie = a.HeadersFor(row.path, "Cookie"),
                                   lastAuth = row.last.HeadersFor(row.lastPath, "Authorization"),
                                   lastCookie = row.last.HeadersFor(row.lastPath, "Cookie");
    std::printf("%-30s %-18s first hop: %s / %s; last hop: %s / %s\n", NameOf(route()).c_str(), row.row.c_str(),
                firstAuth.empty() ? "(no request)" : firstAuth[0].c_str(),
                firstCookie.empty() ? "(no request)" : firstCookie[0].c_str(),
                lastAuth.empty() ? "(no request)" : lastAuth[0].c_str(),
                lastCookie.empty() ? "(no request)" : lastCookie[0].c_str());
    std::fflush(stdout);
    ASSERT_EQ(firstAuth.size(), 1u) << row.row;
    EXPECT_EQ(firstAuth[0], authorization) << row.row << ": the first hop lacked the caller's Authorization";
    EXPECT_NE(firstCookie[0].find(cookie), std::string::npos) << row.row << ": the first hop lacked the caller's cookie";
    ASSERT_EQ(lastAuth.size(), 1u) << row.row;
    if (row.carries) {
      EXPECT_EQ(lastAuth[0], authorization) << row.row << ": the same origin lost the caller's Authorization";
      EXPECT_NE(lastCookie[0].find(cookie), std::string::npos) << row.row << ": the same origin lost the caller's cookie";
    } else {
      EXPECT_EQ(lastAuth[0], "(none)") << row.row << ": the caller's Authorization left its origin";
      EXPECT_EQ(lastCookie[0].find(cookie), std::string::npos) << row.row << ": the caller's cookie left its origin";
    }
  }
}

// A body cut short of its Content-Length (the server ends the connection half way) is a failure,
// keeping nothing: a connection that ends early reads like the end of the body. The whole body
// of the same length is answered. The request object sends a GET here: a HEAD has no body.
TEST_P(ClientRoads, ABodyCutShortOfItsLengthIsAFailure) {
  const bool https = route().https;
  const std::string body(100000, 'b');
  const struct {
    const char* row;
    std::size_t cutAfter;
    bool ok;
  } rows[] = {{"the whole body", std::string::npos, true}, {"half of its length", 50000, false}};
  for (const auto& row : rows) {
    LocalHttpServer server([&](const HttpExchange&) {
      HttpReply reply = HttpReply::Text(body);
      reply.cutAfter = row.cutAfter;
      return reply;
    });
    std::unique_ptr<TlsTwin> twin;
    if (https) {
      twin = std::make_unique<TlsTwin>(server.Port());
      ASSERT_TRUE(twin->Running()) << twin->Failure();
    }
    const std::string url = std::string(https ? "https://" : "http://") + Host() + ":" +
                            std::to_string(twin ? twin->Port() : server.Port()) + "/f.exe";
    const Road road = route().road;
    const std::optional<Answer> got = Within<Answer>(kLimitSeconds * 1000 + kHangMs, [road, url] {
      if (road != Road::Com) return CallOnce(road, url, kLimitSeconds);
      Answer answer;
      const ULONGLONG start = GetTickCount64();
      HttpRequestComOptions options;
      options.limitSeconds = kLimitSeconds;
      options.timeoutSeconds = kLimitSeconds;
      const HttpComResponse response = HttpRequestCom(url, options);
      answer.ok = response.status == 200;
      answer.text.assign(response.body.begin(), response.body.end());
      answer.said = "status " + std::to_string(response.status);
      answer.ms = GetTickCount64() - start;
      return answer;
    });
    ASSERT_TRUE(got.has_value()) << row.row << ": the call had not returned " << kHangMs << " ms after its limit";
    std::printf("%-30s %-20s %5llu ms: %s, %zu bytes\n", NameOf(route()).c_str(), row.row,
                static_cast<unsigned long long>(got->ms), got->said.c_str(), got->text.size());
    std::fflush(stdout);
    EXPECT_EQ(got->ok, row.ok) << row.row << ": " << got->said;
    EXPECT_EQ(got->text.size(), row.ok ? body.size() : 0u) << row.row;
  }
}

// Whether the request object takes the proxy it is given for https, the only road by which the
// call's relay can bound it: asked of the platform, with a proxy that records what reaches it.
// Wine's object takes none (a request handle's proxy option does nothing there) and goes
// straight to the server; Windows' does.
bool RequestObjectTakesItsProxy(uint16_t httpsPort) {
  LocalHttpServer proxy([](const test::HttpExchange&) { return HttpReply::Text("no tunnel"); });
  HttpRequestComOptions options;
  options.method = kHttpHead;
  options.proxy = "127.0.0.1:" + std::to_string(proxy.Port());
  options.limitSeconds = kHostileLimitSeconds;
  HttpRequestCom("https://localhost:" + std::to_string(httpsPort) + "/probe", options);
  return !proxy.Exchanges().empty();
}

// The hostile servers of the clients' bounds tests, plain and behind the front: every call
// ends in its limit as a failure, small, and lets the server go.
TEST_P(ClientRoads, EveryHostileCallEndsInItsLimitAsAFailure) {
  const bool https = route().https;
  const Road road = route().road;
  if (road == Road::Com && https) {
    Site answering("A");
    Need(answering);
    if (HasFatalFailure()) return;
    // Nothing can bound it there: its https calls against these servers would never end.
    if (!RequestObjectTakesItsProxy(answering.Port(true)))
      GTEST_SKIP() << "the request object takes no proxy for https on this platform, so no relay bounds its "
                      "calls (a recording proxy saw nothing)";
  }
  bool hung = false;
  const auto fails = [&](const std::string& url) {
    const std::optional<bool> failed = Within<bool>(kHostileLimitSeconds * 1000 + kHangMs, [road, url] {
      switch (road) {
        case Road::WinHttp: return test::CallFails(test::Client::WinHttp, url, kHostileLimitSeconds);
        case Road::WinInet: return test::CallFails(test::Client::WinInet, url, kHostileLimitSeconds);
        case Road::Com: return test::CallFails(test::Client::Com, url, kHostileLimitSeconds);
        case Road::Download: {
          const Answer got = CallOnce(Road::Download, url, kHostileLimitSeconds);
          return !got.ok && got.text.empty();
        }
      }
      return false;
    });
    hung = !failed;
    return failed.value_or(false);
  };
  const auto urlOf = [&](uint16_t port) {
    return std::string(https ? "https://" : "http://") + Host() + ":" + std::to_string(port) + "/f.exe";
  };
  std::size_t normal;
  {
    Site answering("A");
    if (https) Need(answering);
    if (HasFatalFailure()) return;
    normal = test::NormalGrowth([&] { fails(urlOf(answering.Port(https))); });
  }
  // The download's stall limit ends it, then a read or two; the clients' cut acts at once.
  const ULONGLONG bound = kHostileLimitSeconds * 1000 + (route().road == Road::Download ? 2500 : test::kCutSlackMs);
  for (const test::Hostility hostility : test::kEveryHostility) {
    test::HostileServer server(hostility);
    // A connect that never completes never reaches TLS: the server's own port serves both.
    std::unique_ptr<TlsTwin> twin;
    if (https && hostility != test::Hostility::NeverAccepts) {
      twin = std::make_unique<TlsTwin>(server.Port());
      ASSERT_TRUE(twin->Running()) << twin->Failure();
    }
    const std::string url = urlOf(twin ? twin->Port() : server.Port());
    const test::Outcome outcome = test::Measure(server, [&] { return fails(url); });
    const std::string what = NameOf(route()) + ", " + test::NameOf(hostility);
    test::PrintOutcome(what, outcome);
    // A HEAD has no body to read: its headers are the answer. Each of the download's hops has a
    // relay and head budget of its own.
    const bool answered = (route().road == Road::Com && hostility == test::Hostility::EndlessBody) ||
                          (route().road == Road::Download && hostility == test::Hostility::FatRedirects);
    test::ExpectWithinBounds(what, outcome, !answered, bound, normal);
    EXPECT_FALSE(hung) << what << ": the call had not returned " << kHangMs << " ms after its limit; left running";
  }
  if (!https) return;
  // A server that takes the connection and never answers, so that the TLS handshake never ends,
  // reached straight and through a redirect.
  test::HostileServer silent(test::Hostility::Silence);
  Site redirecting("R");
  Need(redirecting);
  if (HasFatalFailure()) return;
  const std::string silentUrl = urlOf(silent.Port());
  redirecting.Redirect("/to-silence", silentUrl);
  for (const auto& [row, url] : {std::pair<std::string, std::string>{"accepts and never answers", silentUrl},
                                 {"accepts and never answers, after a redirect",
                                  redirecting.Url(true, Host(), "/to-silence")}}) {
    const test::Outcome outcome = test::Measure(silent, [&] { return fails(url); });
    const std::string what = NameOf(route()) + ", " + row;
    test::PrintOutcome(what, outcome);
    test::ExpectWithinBounds(what, outcome, true, bound, normal);
    EXPECT_FALSE(hung) << what << ": the call had not returned " << kHangMs << " ms after its limit; left running";
  }
}

std::vector<Route> RoutesOf(std::initializer_list<Road> roads) {
  std::vector<Route> routes;
  for (const Road road : roads)
    for (const bool https : {false, true})
      for (const bool byName : {false, true})
        // The download takes plain http from 127.0.0.1 alone: a name is refused before anything is sent.
        if (road != Road::Download || https || !byName) routes.push_back({road, https, byName});
  return routes;
}

std::string NameOfRoute(const testing::TestParamInfo<Route>& each) { return NameOf(each.param); }

INSTANTIATE_TEST_SUITE_P(Roads, ClientRoads,
                         testing::ValuesIn(RoutesOf({Road::WinHttp, Road::WinInet, Road::Com, Road::Download})),
                         NameOfRoute);
INSTANTIATE_TEST_SUITE_P(Roads, PlatformClientRoads, testing::ValuesIn(RoutesOf({Road::WinHttp, Road::WinInet, Road::Com})),
                         NameOfRoute);

}  // namespace
