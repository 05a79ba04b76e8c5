#include <gtest/gtest.h>

#include "net/address_policy.h"
#include "net/local_http_server.h"
#include "net/network_clock.h"
#include "net/payload_coding.h"
#include "net/server_api.h"
#include "net/test_api_server.h"

namespace {

using test::kTestApiKey;
using test::kTestApiSecret;
using test::TestApiServer;

ServerApiSettings TestSettings() {
  ServerApiSettings settings;
  settings.baseUrl = "https://api.example.com";
  settings.appId = "10022";
  settings.apiKey = kTestApiKey;
  settings.apiSecret = kTestApiSecret;
  return settings;
}

class ServerApi : public testing::Test {
 protected:
  void SetUp() override { AllowLoopbackHttpForTesting(true); }
  void TearDown() override { AllowLoopbackHttpForTesting(false); }
};

TEST(ServerApiRequest, IsExactlyTheSignedAndCodedBody) {
  const ServerApiRequest request = BuildServerApiRequest(TestSettings(), "", "/api.php?act=notice&app=", "1700000000");
  EXPECT_EQ(request.address, "https://api.example.com/api.php?act=notice&app=10022");
  EXPECT_EQ(request.signature, "88f79e6653c7ad9362cddeff7f6a9532");
  EXPECT_EQ(request.parameterText, "t=1700000000&sign=88f79e6653c7ad9362cddeff7f6a9532");
  EXPECT_EQ(request.body,
            "data=AFFFA91D60898F4E376C56B17A30A12BC07AC1C45C3369D02BA63F3F8FA09E4C12E04E82EA5C872599D40BFF0DC6131F9B5C"
            "&sign=88f79e6653c7ad9362cddeff7f6a9532");
  // Neither the key nor the secret is in what goes out.
  EXPECT_EQ(request.body.find(kTestApiKey), std::string::npos);
  EXPECT_EQ(request.body.find(kTestApiSecret), std::string::npos);
}

TEST(ServerApiRequest, ParametersComeFirstAndTheSignatureCoversThemWithTheTime) {
  ServerApiSettings settings = TestSettings();
  ServerApiRequest request = BuildServerApiRequest(settings, "a=1&b=2", "/p?x=", "1700000000");
  EXPECT_EQ(request.parameterText, "a=1&b=2&t=1700000000&sign=" + request.signature);
  EXPECT_EQ(DecryptPayload(request.body.substr(5, request.body.find('&') - 5), kTestApiSecret), request.parameterText);

  settings.signRequests = false;
  request = BuildServerApiRequest(settings, "a=1", "/p?x=", "1700000000");
  EXPECT_EQ(request.parameterText, "a=1&t=1700000000");
  EXPECT_EQ(request.body.substr(request.body.size() - 6), "&sign=");

  settings.apiSecret.clear();
  request = BuildServerApiRequest(settings, "a=1", "/p?x=", "1700000000");
  EXPECT_EQ(request.body, "a=1&t=1700000000");
}

TEST(ServerApiReply, ReadsTheCodeAsTextOrNumberAndDecodesTheMessage) {
  const std::string coded = EncryptPayload("消息", kTestApiSecret);
  const struct {
    std::string body;
    int code;
    std::string message;
  } cases[] = {
      {"{\"code\":200,\"msg\":\"" + coded + "\"}", 200, "消息"},
      {"{\"code\":\"200\",\"msg\":\"" + coded + "\"}", 200, "消息"},
      {"{\"code\":\"200x\",\"msg\":\"\"}", 0, ""},
      {"{\"code\":403}", 403, ""},
      {"{\"msg\":\"" + coded + "\"}", 0, "消息"},
      {"{\"code\":200,\"msg\":\"not hex\"}", 200, ""},
      {"[200]", 0, ""},
      {"", 0, ""},
      {"<html>error</html>", 0, ""},
  };
  for (const auto& c : cases) {
    const ServerApiReply reply = ReadServerApiReply(c.body, kTestApiSecret);
    EXPECT_EQ(reply.code, c.code) << c.body;
    EXPECT_EQ(reply.message, c.message) << c.body;
  }
  EXPECT_EQ(ReadServerApiReply("{\"code\":200,\"msg\":\"clear\"}", "").message, "clear");
}

TEST_F(ServerApi, ACallIsSignedWithTheTimeOfTheTimePage) {
  TestApiServer server({.timePageDate = "Tue, 14 Nov 2023 22:13:20 GMT"});
  const ServerApiReply reply = CallServerApi(server.Settings(), "", "/api.php?act=notice&app=");
  EXPECT_EQ(reply.code, 200);
  EXPECT_EQ(reply.message, "公告");
  const std::vector<TestApiServer::Notice> notices = server.Notices();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_TRUE(notices[0].signatureValid);
  EXPECT_EQ(notices[0].timestamp, "1700000000");
  EXPECT_EQ(notices[0].body.find(kTestApiKey), std::string::npos);
  EXPECT_EQ(notices[0].body.find(kTestApiSecret), std::string::npos);
}

TEST_F(ServerApi, WithoutADateHeaderTheSystemClockDatesTheCall) {
  TestApiServer server({.codeAsText = true, .timePageHasDate = false});
  EXPECT_EQ(CallServerApi(server.Settings(), "", "/api.php?act=notice&app=").code, 200);
  const std::vector<TestApiServer::Notice> notices = server.Notices();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_TRUE(notices[0].signatureValid);
  EXPECT_NEAR(std::stoll(notices[0].timestamp), std::stoll(UnixTimestampText(std::nullopt, true)), 5);
}

TEST_F(ServerApi, AWrongSecretIsRefusedByTheServer) {
  TestApiServer server;
  ServerApiSettings settings = server.Settings();
  settings.apiSecret = "ZYXWVUTSRQPONMLKJIHGFEDCBA543210";
  EXPECT_EQ(CallServerApi(settings, "", "/api.php?act=notice&app=").code, 403);
  EXPECT_FALSE(server.Notices().at(0).signatureValid);
}

TEST_F(ServerApi, NothingGoesToAnAddressThatIsNotHttps) {
  TestApiServer server;
  ServerApiSettings settings = server.Settings();
  AllowLoopbackHttpForTesting(false);
  EXPECT_EQ(CallServerApi(settings, "", "/api.php?act=notice&app=").code, 0);
  EXPECT_TRUE(server.Exchanges().empty());
  EXPECT_FALSE(GetNetworkTime(settings.timePageUrl));
  EXPECT_TRUE(server.Exchanges().empty());
}

TEST(AddressPolicy, PermitsHttpsAndOnlyWhenAskedTheLoopbackHttpOfTheTests) {
  EXPECT_TRUE(IsPermittedAddress("https://api.example.com/x"));
  EXPECT_TRUE(IsPermittedAddress("HTTPS://api.example.com"));
  for (const char* address : {"http://api.example.com/", "https://", "ftp://x/", "", "https://a b/", "http://127.0.0.1:80/"})
    EXPECT_FALSE(IsPermittedAddress(address)) << address;
  AllowLoopbackHttpForTesting(true);
  EXPECT_TRUE(IsPermittedAddress("http://127.0.0.1:8080/x"));
  EXPECT_TRUE(IsPermittedAddress("http://127.0.0.1"));
  EXPECT_FALSE(IsPermittedAddress("http://127.0.0.1.example.com/"));
  EXPECT_FALSE(IsPermittedAddress("http://localhost/"));
  AllowLoopbackHttpForTesting(false);
}

TEST_F(ServerApi, AnUnreachableServerGivesCodeZero) {
  uint16_t closedPort;
  { closedPort = test::LocalHttpServer([](const test::HttpExchange&) { return test::HttpReply::Text(""); }).Port(); }
  ServerApiSettings settings = TestSettings();
  settings.baseUrl = "http://127.0.0.1:" + std::to_string(closedPort);
  settings.timePageUrl = settings.baseUrl + "/time";
  const ServerApiReply reply = CallServerApi(settings, "", "/api.php?act=notice&app=");
  EXPECT_EQ(reply.code, 0);
  EXPECT_EQ(reply.message, "");
}

}  // namespace
