#include <gtest/gtest.h>

#include "net/http_request_com.h"
#include "net/local_http_server.h"

namespace {

using test::HttpExchange;
using test::HttpReply;
using test::LocalHttpServer;

TEST(HttpRequestCom, AHeadRequestSendsTheFourStandardHeadersWithTheAddressAsReferer) {
  LocalHttpServer server([](const HttpExchange&) {
    HttpReply reply = HttpReply::Text("body of a head");
    reply.headers.emplace_back("Set-Cookie", "s=1; HttpOnly");
    return reply;
  });
  HttpRequestComOptions options;
  options.method = kHttpHead;
  const HttpComResponse response = HttpRequestCom(server.Url("/page"), options);
  EXPECT_EQ(response.status, 200);
  EXPECT_TRUE(response.body.empty());
  EXPECT_NE(response.headers.find("Date: "), std::string::npos);
  EXPECT_EQ(response.headers.find('\0'), std::string::npos);
  EXPECT_EQ(response.receivedCookies, "s=1");
  const std::vector<HttpExchange> requests = server.Exchanges();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "HEAD");
  // The call goes through a relay of its own; the server sees its own name.
  EXPECT_EQ(requests[0].Header("Host"), "127.0.0.1:" + std::to_string(server.Port()));
  EXPECT_EQ(requests[0].Header("Accept"), "*/*");
  EXPECT_EQ(requests[0].Header("Referer"), server.Url("/page"));
  EXPECT_EQ(requests[0].Header("Accept-Language"), "zh-cn");
  EXPECT_EQ(requests[0].Header("User-Agent"), "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)");
  EXPECT_EQ(requests[0].HeaderCount("Content-Type"), 0);
}

TEST(HttpRequestCom, PostsBytesWithCookiesAndTheCallersHeaders) {
  LocalHttpServer server([](const HttpExchange& request) {
    HttpReply reply = HttpReply::Text("got " + request.body);
    reply.status = 201;
    reply.reason = "Created";
    reply.headers.emplace_back("Set-Cookie", "a=1");
    return reply;
  });
  HttpRequestComOptions options;
  options.method = kHttpPost;
  options.bodyText = "x=中";
  options.cookies = "Cookie: a=0; b=2";
  options.headers = "x-one: 1";
  const HttpComResponse response = HttpRequestCom(server.Url("/post"), options);
  EXPECT_EQ(response.status, 201);
  EXPECT_EQ(std::string(response.body.begin(), response.body.end()), "got x=中");
  EXPECT_EQ(response.receivedCookies, "a=1; b=2");
  const HttpExchange request = server.Exchanges().at(0);
  EXPECT_EQ(request.body, "x=中");
  EXPECT_EQ(request.Header("Cookie"), "a=0; b=2");
  EXPECT_EQ(request.Header("X-One"), "1");
  EXPECT_EQ(request.Header("Content-Type"), "application/x-www-form-urlencoded");
}

TEST(HttpRequestCom, CompletesAndNormalisesItsHeaderText) {
  HttpRequestComOptions options;
  options.headers = "accept: text/plain";
  EXPECT_EQ(CompleteComHeaders("http://h/", options),
            "Accept: text/plain\r\nReferer: http://h/\r\nAccept-Language: zh-cn\r\n"
            "User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)");
  options.completeHeaders = false;
  EXPECT_EQ(CompleteComHeaders("http://h/", options), "Accept: text/plain");
}

TEST(HttpRequestCom, AnUnreachableServerGivesNothing) {
  uint16_t closedPort;
  { closedPort = LocalHttpServer([](const HttpExchange&) { return HttpReply::Text(""); }).Port(); }
  const HttpComResponse response = HttpRequestCom("http://127.0.0.1:" + std::to_string(closedPort) + "/");
  EXPECT_EQ(response.status, 0);
  EXPECT_TRUE(response.body.empty());
  EXPECT_TRUE(response.headers.empty());
}

}  // namespace
