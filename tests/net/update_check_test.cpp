#include <windows.h>

#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "app/shell/text.h"
#include "net/address_policy.h"
#include "net/test_api_server.h"
#include "net/update_check.h"
#include "support/waits.h"

namespace {

using test::TestApiServer;

class UpdateCheck : public testing::Test {
 protected:
  void SetUp() override { AllowLoopbackHttpForTesting(true); }
  void TearDown() override { AllowLoopbackHttpForTesting(false); }
};

TEST_F(UpdateCheck, AnAnsweringServerGivesItsVersionAndDownloadAddress) {
  TestApiServer server;
  const UpdateInfo info = CheckServerAndVersion(server.Settings());
  EXPECT_TRUE(info.serverReachable);
  EXPECT_EQ(info.latestVersion, "2.02");
  EXPECT_EQ(info.downloadUrl, server.Url("/files/new.exe"));
  ASSERT_EQ(server.Notices().size(), 1u);
  EXPECT_TRUE(server.Notices()[0].signatureValid);
  ASSERT_EQ(server.VersionQueries().size(), 1u);
}

TEST_F(UpdateCheck, TheVersionQueryCarriesAFreshTailOnEveryCheck) {
  TestApiServer server;
  CheckServerAndVersion(server.Settings());
  CheckServerAndVersion(server.Settings());
  const std::vector<std::string> queries = server.VersionQueries();
  ASSERT_EQ(queries.size(), 2u);
  const std::regex form("/api\\.php\\?act=ini&app=10022&[a-z]{5}[0-9]{5}");
  for (const std::string& query : queries) EXPECT_TRUE(std::regex_match(query, form)) << query;
  EXPECT_NE(queries[0], queries[1]);

  std::set<std::string> tails;
  for (int i = 0; i < 20; ++i) tails.insert(VersionQueryTail());
  EXPECT_GT(tails.size(), 15u);
  EXPECT_EQ(VersionQueryAddress(server.Settings(), "abcde12345"), server.Url("/api.php?act=ini&app=10022&abcde12345"));
}

TEST_F(UpdateCheck, ANoticeWithoutCode200AsksNoVersion) {
  for (int code : {0, 403, 500}) {
    TestApiServer server({.noticeCode = code});
    const UpdateInfo info = CheckServerAndVersion(server.Settings());
    EXPECT_FALSE(info.serverReachable) << code;
    EXPECT_TRUE(server.VersionQueries().empty()) << code;
  }
  uint16_t closedPort;
  { closedPort = test::LocalHttpServer([](const test::HttpExchange&) { return test::HttpReply::Text(""); }).Port(); }
  ServerApiSettings settings;
  settings.baseUrl = "http://127.0.0.1:" + std::to_string(closedPort);
  EXPECT_FALSE(CheckServerAndVersion(settings).serverReachable);
}

TEST_F(UpdateCheck, AMalformedVersionReplyLeavesEmptyTexts) {
  for (const char* reply : {"", "{\"code\":200", "{\"code\":200,\"msg\":\"x\"}", "<html>oops</html>"}) {
    TestApiServer server({.versionReply = reply});
    const UpdateInfo info = CheckServerAndVersion(server.Settings());
    EXPECT_TRUE(info.serverReachable) << reply;
    EXPECT_EQ(info.latestVersion, "") << reply;
    EXPECT_EQ(info.downloadUrl, "") << reply;
    EXPECT_FALSE(ShouldOfferUpdate(info, "2.01")) << reply;
  }
  TestApiServer numeric({.versionReply = "{\"msg\":{\"app_bb\":2.10,\"app_nurl\":\"https://x/新.exe\"}}"});
  const UpdateInfo info = CheckServerAndVersion(numeric.Settings());
  EXPECT_EQ(info.latestVersion, "2.1");
  EXPECT_EQ(info.downloadUrl, "https://x/新.exe");
}

TEST(UpdateDecision, OffersOnlyANewerVersionWithAnAddressToFetch) {
  const struct {
    bool reachable;
    const char* version;
    const char* url;
    bool offered;
  } cases[] = {
      {true, "2.01", "https://x/new.exe", false},  {true, "2.010", "https://x/new.exe", true},
      {true, "2.1", "https://x/new.exe", false},   {true, "2.02", "https://x/new.exe", true},
      {true, "1.99", "https://x/new.exe", false},  {true, "2.0.9", "https://x/new.exe", false},
      {true, "2.01.0.1", "https://x/new.exe", true}, {true, "10", "https://x/new.exe", true},
      {true, "", "https://x/new.exe", false},      {true, "2.02", "", false},
      {false, "2.02", "https://x/new.exe", false}, {true, "2.02 ", "https://x/new.exe", true},
      {true, "2.02\n", "https://x/new.exe", true},  {true, " 2.01\r\n", "https://x/new.exe", false},
      {true, "2. 02", "https://x/new.exe", false},
      {true, "v2.02", "https://x/new.exe", false}, {true, "2.02", "http://x/new.exe", false},
      {true, "2.02", "file:///C:/x.exe", false},   {true, "..", "https://x/new.exe", false},
      {true, "2.65536", "https://x/new.exe", false},
  };
  for (const auto& c : cases) {
    const UpdateInfo info{c.reachable, c.version, c.url};
    EXPECT_EQ(ShouldOfferUpdate(info, "2.01"), c.offered) << c.version << " " << c.url;
  }
  // The running version is read the same way.
  EXPECT_FALSE(ShouldOfferUpdate({true, "2.01", "https://x/new.exe"}, " 2.01\n"));
  EXPECT_TRUE(ShouldOfferUpdate({true, "2.02", "https://x/new.exe"}, "2.01 "));
}

TEST(RandomText, LettersAndDigitsOfEachKind) {
  const std::regex lower("[a-z]{8}"), upper("[A-Z]{8}"), alternating("([a-z][A-Z]){4}"), any("[0-9]{8}"),
      odd("[13579]{8}"), even("[02468]{8}");
  EXPECT_TRUE(std::regex_match(RandomLetters(8, 0), lower));
  EXPECT_TRUE(std::regex_match(RandomLetters(8, 1), upper));
  EXPECT_TRUE(std::regex_match(RandomLetters(8, 2), alternating));
  EXPECT_TRUE(std::regex_match(RandomDigits(8, 0), any));
  EXPECT_TRUE(std::regex_match(RandomDigits(8, 1), odd));
  EXPECT_TRUE(std::regex_match(RandomDigits(8, 7), even));
  for (int i = 0; i < 200; ++i) {
    const int value = RandomInRange(-3, 3);
    EXPECT_GE(value, -3);
    EXPECT_LE(value, 3);
    EXPECT_GE(RandomInRange(0, 0), 0);
  }
}

TEST_F(UpdateCheck, RunsInTheBackgroundAndTellsTheWindowWhenDone) {
  TestApiServer server;
  HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_TRUE(window);
  constexpr UINT kDone = WM_APP + 7;
  BackgroundUpdateCheck check;
  EXPECT_FALSE(check.Finished());
  ASSERT_TRUE(check.Start(server.Settings(), window, kDone));
  EXPECT_FALSE(check.Start(server.Settings(), window, kDone));
  MSG message;
  EXPECT_TRUE(test::WaitFor([&] { return PeekMessageW(&message, window, kDone, kDone, PM_REMOVE) != FALSE; }, 30000))
      << "the check did not tell the window it was done";
  EXPECT_TRUE(check.Finished());
  const UpdateInfo info = check.Result();
  EXPECT_TRUE(info.serverReachable);
  EXPECT_EQ(info.latestVersion, "2.02");
  DestroyWindow(window);
}

}  // namespace
