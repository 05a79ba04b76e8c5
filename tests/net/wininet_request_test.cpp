#include <gtest/gtest.h>

#include "net/local_http_server.h"
#include "net/wininet_request.h"

namespace {

using test::HttpExchange;
using test::HttpReply;
using test::LocalHttpServer;

TEST(HttpRequestWinInet, AGetSendsNoBodyAndCompletesItsHeaders) {
  LocalHttpServer server([](const HttpExchange&) {
    HttpReply reply = HttpReply::Text(std::string(3000, 'x'));
    reply.headers.emplace_back("Set-Cookie", "k=v; path=/");
    for (char name = 'a'; name <= 'j'; ++name) reply.headers.emplace_back(std::string("X-") + name, std::string(700, name));
    return reply;
  });
  WinInetRequestOptions options;
  options.bodyText = "never sent";
  const WinInetResponse response = HttpRequestWinInet(server.Url("/get?x=1"), options);
  EXPECT_EQ(response.body.size(), 3000u);
  EXPECT_EQ(response.receivedCookies, "k=v");
  // The whole header block, not the first 5,000 bytes.
  EXPECT_GT(response.headers.size(), 7000u);
  EXPECT_NE(response.headers.find("X-j: " + std::string(700, 'j') + "\r\n"), std::string::npos);
  const HttpExchange request = server.Exchanges().at(0);
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.target, "/get?x=1");
  EXPECT_EQ(request.body, "");
  EXPECT_EQ(request.Header("Accept"), "*/*");
  EXPECT_EQ(request.Header("Referer"), server.Url("/get?x=1"));
  EXPECT_EQ(request.Header("Accept-Language"), "zh-cn");
  EXPECT_EQ(request.Header("User-Agent"), kWinInetDefaultAgent);
}

TEST(HttpRequestWinInet, PostsTheBodyTextWithTheAgentAndCookiesOfItsHeaders) {
  LocalHttpServer server([](const HttpExchange& request) { return HttpReply::Text("echo:" + request.body); });
  WinInetRequestOptions options;
  options.method = kHttpPost;
  options.bodyText = "a=1";
  options.headers = "user-agent: TestAgent/1.0\r\nx-y: z";
  options.cookies = "c=3";
  const WinInetResponse response = HttpRequestWinInet(server.Url("/post"), options);
  EXPECT_EQ(std::string(response.body.begin(), response.body.end()), "echo:a=1");
  const HttpExchange request = server.Exchanges().at(0);
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.Header("User-Agent"), "TestAgent/1.0");
  EXPECT_EQ(request.Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(request.Header("Cookie"), "c=3");
  EXPECT_EQ(request.Header("X-Y"), "z");
}

TEST(HttpRequestWinInet, BuildsHeadersAndChoosesTheAgent) {
  WinInetRequestOptions options;
  EXPECT_EQ(BuildWinInetHeaders("http://h/", options), "Accept: */*\r\nReferer: http://h/\r\nAccept-Language: zh-cn");
  options.method = kHttpPost;
  options.completeHeaders = false;
  options.cookies = "Cookie: a=1";
  EXPECT_EQ(BuildWinInetHeaders("http://h/", options), "Cookie: a=1");
  EXPECT_EQ(WinInetAgent("Accept: */*"), kWinInetDefaultAgent);
  EXPECT_EQ(WinInetAgent("User-Agent:  Me \r\nAccept: */*"), "Me");
  EXPECT_EQ(WinInetAgent("USER-AGENT: Upper"), "Upper");
}

TEST(HttpRequestWinInet, AnAddressThatCannotBeReachedGivesNothing) {
  EXPECT_TRUE(HttpRequestWinInet("http://127.0.0.1:99999/").body.empty());
  uint16_t closedPort;
  { closedPort = LocalHttpServer([](const HttpExchange&) { return HttpReply::Text(""); }).Port(); }
  EXPECT_TRUE(HttpRequestWinInet("http://127.0.0.1:" + std::to_string(closedPort) + "/").body.empty());
}

}  // namespace
