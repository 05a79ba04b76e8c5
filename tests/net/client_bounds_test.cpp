// The three HTTP clients against servers that misbehave on purpose: each call must end in
// its limit as a failure, the process must stay small meanwhile, and once the call has given
// up the server must be able to send no more than what the sockets' buffers hold.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "net/address_policy.h"
#include "net/call_bounds.h"
#include "net/hostile_server.h"
#include "net/http_request.h"
#include "net/http_request_com.h"
#include "net/local_http_server.h"
#include "net/test_api_server.h"
#include "net/update_check.h"
#include "net/wininet_request.h"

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

}  // namespace
