#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "net/http_request.h"
#include "net/local_http_server.h"
#include "net/winhttp_library.h"

namespace {

using test::HttpExchange;
using test::HttpReply;
using test::LocalHttpServer;

HttpReply Echo(const HttpExchange&) { return HttpReply::Text("hello"); }

TEST(HttpRequest, ADefaultCallSendsAGetWithTheFiveStandardHeadersAndNoCookies) {
  LocalHttpServer server(Echo);
  ASSERT_TRUE(server.Running());
  const HttpResponse response = HttpRequest(server.Url());
  EXPECT_EQ(response.status, "200 OK");
  EXPECT_EQ(response.text, "hello");
  EXPECT_EQ(std::string(response.body.begin(), response.body.end()), "hello");
  EXPECT_NE(response.headers.find("Content-Type: text/plain"), std::string::npos);
  const std::vector<HttpExchange> requests = server.Exchanges();
  ASSERT_EQ(requests.size(), 1u);
  const HttpExchange& request = requests[0];
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.target, "/");
  EXPECT_EQ(request.Header("User-Agent"), "Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)");
  EXPECT_EQ(request.Header("Accept"), "text/html, application/xhtml+xml, */*");
  EXPECT_EQ(request.Header("Accept-Encoding"), "gbk, GB2312");
  EXPECT_EQ(request.Header("Accept-Language"), "zh-cn");
  EXPECT_EQ(request.Header("Cache-Control"), "no-cache");
  EXPECT_EQ(request.HeaderCount("Content-Type"), 0);
  EXPECT_EQ(request.HeaderCount("Cookie"), 0);
}

// WinHTTP comes with the first request and then stays: its own threads (a name's lookup) may
// still run in its code after a call has returned, also after the calling thread has ended.
TEST(HttpRequest, WinHttpComesWithTheFirstRequestAndStays) {
  // CTest runs each test in a process of its own; in a run of several, an earlier one may have
  // loaded it.
  if (GetModuleHandleW(L"winhttp.dll") && testing::UnitTest::GetInstance()->test_to_run_count() > 1)
    GTEST_SKIP() << "needs a process of its own: another test of this run may have loaded winhttp.dll";
  LocalHttpServer server(Echo);
  ASSERT_EQ(GetModuleHandleW(L"winhttp.dll"), nullptr) << "loaded before any request";
  // As the start-up's check makes its calls: on a thread of its own that then ends.
  std::thread check([&server] { EXPECT_EQ(HttpRequest(server.Url()).status, "200 OK"); });
  check.join();
  const HMODULE loaded = GetModuleHandleW(L"winhttp.dll");
  EXPECT_NE(loaded, nullptr) << "freed when the request ended";
  {
    const WinHttpUse use;
    EXPECT_TRUE(use);
  }
  EXPECT_EQ(HttpRequest(server.Url()).status, "200 OK");
  EXPECT_EQ(GetModuleHandleW(L"winhttp.dll"), loaded) << "freed or loaded again";
}

TEST(HttpRequest, MethodsBodiesAndTheCallersOwnHeaders) {
  LocalHttpServer server(Echo);
  HttpRequestOptions options;
  options.method = kHttpPost;
  options.bodyText = "a=1&b=中";
  options.headers = "user-agent: X\r\nx-trace-id: 7\r\nConnection: keep-alive";
  HttpRequest(server.Url("/post?q=1"), options);
  options = {};
  options.method = static_cast<HttpMethod>(9);  // no method: GET
  HttpRequest(server.Url("/nine"), options);
  options.method = kHttpPut;
  options.bodyBytes = {0, 1, 2, 0xFF};
  options.bodyText = "ignored";
  HttpRequest(server.Url("/put"), options);

  const std::vector<HttpExchange> requests = server.Exchanges();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, "/post?q=1");
  EXPECT_EQ(requests[0].body, "a=1&b=中");
  EXPECT_EQ(requests[0].Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(requests[0].Header("User-Agent"), "X");
  EXPECT_EQ(requests[0].HeaderCount("User-Agent"), 1);
  EXPECT_EQ(requests[0].Header("X-Trace-Id"), "7");
  EXPECT_EQ(requests[1].method, "GET");
  EXPECT_EQ(requests[2].method, "PUT");
  EXPECT_EQ(requests[2].body, std::string("\0\1\2\xFF", 4));
}

TEST(HttpRequest, BuildsItsHeaderText) {
  HttpRequestOptions options;
  options.completeHeaders = false;
  EXPECT_EQ(BuildWinHttpHeaders(options), "");
  options.cookies = "a=1; b=2";
  EXPECT_EQ(BuildWinHttpHeaders(options), "Cookie: a=1; b=2\r\n");
  options.headers = "accept: */*\r\nconnection: keep-alive\r\nbroken line";
  EXPECT_EQ(BuildWinHttpHeaders(options), "Accept: */*\r\nCookie: a=1; b=2\r\n");
  options.normaliseHeaderNames = false;
  options.cookies = "Cookie: c=3";
  EXPECT_EQ(BuildWinHttpHeaders(options), "accept: */*\r\nconnection: keep-alive\r\nbroken line\r\nCookie: c=3\r\n");
}

TEST(HttpRequest, SendsCookiesAndMergesTheReceivedOnes) {
  LocalHttpServer server([](const HttpExchange&) {
    HttpReply reply = HttpReply::Text("ok");
    reply.headers.emplace_back("Set-Cookie", "a=1; path=/");
    reply.headers.emplace_back("Set-Cookie", "b=2");
    reply.headers.emplace_back("Set-Cookie", "c=deleted");
    return reply;
  });
  HttpRequestOptions options;
  options.cookies = "a=0; c=3; d=4";
  HttpResponse response = HttpRequest(server.Url(), options);
  EXPECT_EQ(server.Exchanges().at(0).Header("Cookie"), "a=0; c=3; d=4");
  EXPECT_EQ(response.receivedCookies, "a=1; b=2; d=4");
  options.mergeCookies = false;
  response = HttpRequest(server.Url(), options);
  EXPECT_EQ(response.receivedCookies, "a=1; b=2; c=deleted");
}

TEST(HttpRequest, AFirstResponseHasItsCookiesCleanedToo) {
  LocalHttpServer server([](const HttpExchange&) {
    HttpReply reply = HttpReply::Text("ok");
    for (const char* cookie : {"foo=bar", "foo=qux", "=nameless", "flag", "sid=7; HttpOnly"})
      reply.headers.emplace_back("Set-Cookie", cookie);
    return reply;
  });
  const HttpResponse response = HttpRequest(server.Url(), {});
  EXPECT_EQ(server.Exchanges().at(0).HeaderCount("Cookie"), 0);
  EXPECT_EQ(response.receivedCookies, "foo=qux; sid=7");
}

TEST(HttpRequest, FollowsOrRefusesRedirects) {
  LocalHttpServer server([](const HttpExchange& request) {
    if (request.target == "/moved") {
      HttpReply reply = HttpReply::Text("moved");
      reply.status = 302;
      reply.reason = "Found";
      reply.headers.emplace_back("Location", "/target");
      return reply;
    }
    return HttpReply::Text("arrived");
  });
  const HttpResponse followed = HttpRequest(server.Url("/moved"));
  EXPECT_EQ(followed.text, "arrived");
  EXPECT_EQ(followed.status, "200 OK");
  HttpRequestOptions options;
  options.refuseRedirects = true;
  const HttpResponse refused = HttpRequest(server.Url("/moved"), options);
  EXPECT_EQ(refused.status, "302 Found");
  EXPECT_EQ(refused.redirectTarget, "/target");
  EXPECT_EQ(refused.text, "moved");
}

TEST(HttpRequest, DecodesAPageThatDeclaresAnotherCharacterSet) {
  const std::string utf8Page = "<html><head><meta charset=\"utf-8\"></head><body>\xE6\x96\xB0\xE7\x89\x88</body></html>";
  const std::string gbkPage = "<meta http-equiv=Content-Type content=\"text/html; charset=gbk\">新版";
  const std::string plainPage = "新版 charset=utf-8";
  LocalHttpServer server([&](const HttpExchange& request) {
    return HttpReply::Text(request.target == "/utf8" ? utf8Page : request.target == "/gbk" ? gbkPage : plainPage);
  });
  EXPECT_EQ(HttpRequest(server.Url("/utf8")).text, "<html><head><meta charset=\"utf-8\"></head><body>新版</body></html>");
  EXPECT_EQ(HttpRequest(server.Url("/gbk")).text, gbkPage);
  EXPECT_EQ(HttpRequest(server.Url("/plain")).text, plainPage);
  const HttpResponse utf8 = HttpRequest(server.Url("/utf8"));
  EXPECT_EQ(std::string(utf8.body.begin(), utf8.body.end()), utf8Page);
}

TEST(HttpRequest, ReportsEachFailedStepWithItsNumberedText) {
  EXPECT_EQ(HttpRequest("not an address").status, kHttpBadUrl);
  EXPECT_EQ(HttpRequest("").status, kHttpBadUrl);

  // A port nobody listens on: the request goes to the call's relay, which is refused the
  // connection and ends the client's, unanswered.
  uint16_t closedPort;
  { closedPort = LocalHttpServer(Echo).Port(); }
  const HttpResponse refused = HttpRequest("http://127.0.0.1:" + std::to_string(closedPort) + "/");
  EXPECT_EQ(refused.status, kHttpNoResponse);
  EXPECT_EQ(refused.text, "");

  // Credentials never travel over plain http.
  LocalHttpServer server(Echo);
  HttpRequestOptions options;
  options.userName = "user";
  options.password = "secret";
  EXPECT_EQ(HttpRequest(server.Url(), options).status, kHttpCredentialsFailed);
  options = {};
  options.proxy = "127.0.0.1:1";
  options.proxyUserName = "user";
  options.proxyPassword = "secret";
  EXPECT_EQ(HttpRequest(server.Url(), options).status, kHttpCredentialsFailed);
  EXPECT_TRUE(server.Exchanges().empty());
}

// Behind a proxy that asks who the user is, the call goes once more with the logged-on user's
// logon where the proxy's scheme lets the system answer for that user, as the download does;
// otherwise the proxy's 407 is the answer. (Wine's WinHTTP has no such logon to give: the second
// request carries none here.)
TEST(HttpRequest, AProxyThatAsksForTheUserGetsTheRequestOnceMoreWhereTheSystemCanAnswer) {
  const struct {
    const char* scheme;
    const char* status;
    std::size_t requests;
  } cases[] = {{"NTLM", "200 OK", 2}, {"Basic realm=\"proxy\"", "407 Proxy Authentication Required", 1}};
  for (const auto& c : cases) {
    std::atomic<int> asked{0};
    LocalHttpServer proxy([&](const HttpExchange&) {
      if (asked++ > 0) return HttpReply::Text("through");
      HttpReply challenge = HttpReply::Text("who are you?");
      challenge.status = 407;
      challenge.reason = "Proxy Authentication Required";
      challenge.headers.emplace_back("Proxy-Authenticate", c.scheme);
      return challenge;
    });
    HttpRequestOptions options;
    options.proxy = "127.0.0.1:" + std::to_string(proxy.Port());
    const HttpResponse response = HttpRequest("http://127.0.0.1:9/asked", options);
    EXPECT_EQ(response.status, c.status) << c.scheme;
    EXPECT_EQ(proxy.Exchanges().size(), c.requests) << c.scheme;
  }
}

TEST(HttpRequest, ASilentServerEndsTheRequestAtItsTimeOut) {
  LocalHttpServer server([](const HttpExchange&) {
    HttpReply reply = HttpReply::Text("late");
    reply.delayBeforeReplyMs = 20000;
    return reply;
  });
  HttpRequestOptions options;
  options.timeoutSeconds = 1;
  const ULONGLONG start = GetTickCount64();
  const HttpResponse response = HttpRequest(server.Url(), options);
  const ULONGLONG elapsed = GetTickCount64() - start;
  EXPECT_EQ(response.status, kHttpNoResponse);
  EXPECT_EQ(response.text, "");
  EXPECT_LT(elapsed, 10000u);
}

}  // namespace
