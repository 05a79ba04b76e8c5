#include <winsock2.h>
#include <windows.h>
#include <psapi.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "app/shell/files.h"
#include "support/address_space.h"
#include "app/shell/text.h"
#include "net/address_policy.h"
#include "net/local_http_server.h"
#include "net/signed_files.h"
#include "net/tls_twin.h"
#include "net/update_download.h"
#include "support/waits.h"

namespace {

using test::HttpExchange;
using test::HttpReply;
using test::LocalHttpServer;

std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return bytes;
}

struct Call {
  uint32_t total, received, elapsed;
};

class Download : public testing::Test {
 protected:
  void SetUp() override {
    AllowLoopbackHttpForTesting(true);
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    path_ = FromWide(folder) + "下载测试" + std::to_string(GetCurrentProcessId()) + ".tmp";
  }
  void TearDown() override {
    DeleteFileW(ToWide(path_).c_str());
    AllowLoopbackHttpForTesting(false);
  }
  int Fetch(const std::string& url, const DownloadLimits& limits = {}, DownloadControl* control = nullptr) {
    calls_.clear();
    return DownloadFile(
        url, path_,
        [this](uint32_t total, uint32_t received, uint32_t elapsed) { calls_.push_back({total, received, elapsed}); },
        {}, limits, control);
  }
  bool FileLeft() const { return GetFileAttributesW(ToWide(path_).c_str()) != INVALID_FILE_ATTRIBUTES; }
  std::string Saved() const {
    const std::optional<ByteSet> bytes = ReadWholeFile(path_);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<none>");
  }

  std::string path_;
  std::vector<Call> calls_;
};

TEST_F(Download, ReadsAtMostSixteenKilobytesAtATimeAndReportsEachRead) {
  const std::string file = Pattern(100000);
  LocalHttpServer server([&](const HttpExchange&) {
    HttpReply reply = HttpReply::Text(file, "application/octet-stream");
    reply.pieceSize = 30000;
    return reply;
  });
  ASSERT_EQ(Fetch(server.Url("/f.exe")), 0);
  EXPECT_EQ(Saved(), file);
  ASSERT_GE(calls_.size(), 7u);
  uint32_t previous = 0;
  for (const Call& call : calls_) {
    EXPECT_EQ(call.total, file.size());
    EXPECT_GT(call.received, previous);
    EXPECT_LE(call.received - previous, kDownloadReadSize);
    EXPECT_GT(call.elapsed, 0u);
    previous = call.received;
  }
  EXPECT_EQ(calls_.back().received, file.size());
}

TEST_F(Download, AFileOneByteOverAReadTakesTwoReads) {
  const std::string file = Pattern(16385);
  LocalHttpServer server([&](const HttpExchange&) { return HttpReply::Text(file); });
  ASSERT_EQ(Fetch(server.Url("/f.exe")), 0);
  ASSERT_GE(calls_.size(), 2u);
  EXPECT_EQ(calls_.back().received, 16385u);
}

TEST_F(Download, WithoutContentLengthTheTotalStaysZeroAndTheFileArrivesWhole) {
  const std::string file = Pattern(50000);
  LocalHttpServer server([&](const HttpExchange&) {
    HttpReply reply = HttpReply::Text(file);
    reply.sendContentLength = false;
    reply.pieceSize = 7000;
    reply.pieceDelayMs = 5;
    return reply;
  });
  ASSERT_EQ(Fetch(server.Url("/f.exe")), 0);
  EXPECT_EQ(Saved(), file);
  ASSERT_FALSE(calls_.empty());
  for (const Call& call : calls_) EXPECT_EQ(call.total, 0u);
  EXPECT_EQ(calls_.back().received, file.size());
}

TEST_F(Download, ACutOffTransferFails) {
  LocalHttpServer server([](const HttpExchange&) {
    HttpReply reply = HttpReply::Text(Pattern(60000));
    reply.cutAfter = 40000;
    return reply;
  });
  EXPECT_EQ(Fetch(server.Url("/f.exe")), -1);
}

TEST_F(Download, ACancelStopsAfterTheReadItFollows) {
  LocalHttpServer server([](const HttpExchange&) { return HttpReply::Text(Pattern(100000)); });
  int reads = 0;
  const int result = DownloadFile(
      server.Url("/f.exe"), path_, [&](uint32_t, uint32_t, uint32_t) { ++reads; }, [&] { return reads == 2; });
  EXPECT_EQ(result, -1);
  EXPECT_EQ(reads, 2);
}

DownloadLimits ShortStall(uint32_t stallMs) {
  DownloadLimits limits;
  limits.stallMs = stallMs;
  return limits;
}

HttpReply Redirect(const std::string& location) {
  HttpReply reply = HttpReply::Text("");
  reply.status = 302;
  reply.reason = "Found";
  reply.headers.emplace_back("Location", location);
  return reply;
}

TEST_F(Download, AServerThatFallsSilentFailsTheDownloadAtTheStallLimit) {
  HttpReply silent = HttpReply::Text(Pattern(50000));
  silent.delayBeforeReplyMs = INFINITE;
  HttpReply trickling = HttpReply::Text(Pattern(50000));
  trickling.pieceSize = 1024;
  trickling.pieceDelayMs = 4000;  // longer than the stall limit below
  HttpReply stopping = HttpReply::Text(Pattern(50000));
  stopping.silentAfter = 1024;
  const struct {
    const char* name;
    HttpReply reply;
  } cases[] = {{"silent", silent}, {"trickling", trickling}, {"stops after 1 KB", stopping}};
  constexpr uint32_t kStallMs = 1000;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LocalHttpServer server([&](const HttpExchange&) { return c.reply; });
    const ULONGLONG start = GetTickCount64();
    EXPECT_EQ(Fetch(server.Url("/f.exe"), ShortStall(kStallMs)), -1);
    const ULONGLONG took = GetTickCount64() - start;
    EXPECT_GE(took, kStallMs - 50);
    // Well below the server's own pause: the limit ended it, not the server.
    EXPECT_LT(took, 3500u);
  }
}

TEST_F(Download, ATransferSlowerThanItsSizeAllowsFailsAtTheOverallLimit) {
  LocalHttpServer server([](const HttpExchange&) {
    HttpReply reply = HttpReply::Text(Pattern(200000));
    reply.pieceSize = 8000;
    reply.pieceDelayMs = 300;  // 7.5 s in all; a read of 16 KB every 0.6 s, never a stall
    return reply;
  });
  DownloadLimits limits = ShortStall(2500);
  limits.slowestBytesPerSecond = 100000;  // 2.5 s + 2 s
  const ULONGLONG start = GetTickCount64();
  EXPECT_EQ(Fetch(server.Url("/f.exe"), limits), -1);
  const ULONGLONG took = GetTickCount64() - start;
  EXPECT_GE(took, 4500u);
  EXPECT_LT(took, 6500u);
  EXPECT_FALSE(calls_.empty());
  EXPECT_FALSE(FileLeft());
}

TEST_F(Download, EveryBodyStopsAtTheCapAnnouncedOrNot) {
  DownloadLimits limits;
  limits.capBytes = 100000;
  const auto reply = [](std::size_t size, bool chunked, bool endless = false) {
    HttpReply r = HttpReply::Text(Pattern(size));
    r.sendContentLength = false;
    r.chunked = chunked;
    r.endless = endless;
    r.pieceSize = 30000;
    return r;
  };
  HttpReply announcedCap = HttpReply::Text(Pattern(100000));
  const struct {
    const char* name;
    HttpReply reply;
    int result;
  } cases[] = {
      {"endless", reply(30000, false, true), -1},
      {"exactly the cap", reply(100000, false), 0},
      {"one byte over", reply(100001, false), -1},
      {"chunked, exactly the cap", reply(100000, true), 0},
      {"chunked, three times the cap", reply(300000, true), -1},
      {"announced, exactly the cap", announcedCap, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LocalHttpServer server([&](const HttpExchange&) { return c.reply; });
    EXPECT_EQ(Fetch(server.Url("/f.exe"), limits), c.result);
    ASSERT_FALSE(calls_.empty());
    EXPECT_LE(calls_.back().received, limits.capBytes);
    if (c.result == 0) EXPECT_TRUE(Saved() == Pattern(100000));
    else EXPECT_FALSE(FileLeft()) << "a failed download leaves no file";
  }
}

TEST_F(Download, AnAnnouncedSizeOverTheCapOrNoNumberIsRefusedBeforeReading) {
  DownloadLimits limits;
  limits.capBytes = 100000;
  for (const char* announced : {"2000000000", "-1", "100001", "abc", "", "1e5", "18446744073709551617"}) {
    SCOPED_TRACE(std::string("Content-Length: ") + announced);
    LocalHttpServer server([&](const HttpExchange&) {
      HttpReply reply = HttpReply::Text(Pattern(200000));
      reply.contentLength = announced;
      return reply;
    });
    EXPECT_EQ(Fetch(server.Url("/f.exe"), limits), -1);
    EXPECT_TRUE(calls_.empty()) << "read " << (calls_.empty() ? 0 : calls_.back().received);
    EXPECT_FALSE(FileLeft());
  }
}

// What a server that means harm can send, over http and https; each ends the download within
// the stall limit and a read or two, its connection closed with the failure, nothing read after
// it and the memory it cost given back. A head cut off is never read from (under Wine a read
// after it copied from past the client's buffer).
TEST_F(Download, AHostileServerIsLeftWithinSecondsAndSendsNothingMoreOnceItFailed) {
  ASSERT_TRUE(test::TrustTestRoot()) << "the tests' root could not be trusted in this prefix";
  constexpr uint32_t kStallMs = 1500;
  DownloadLimits limits = ShortStall(kStallMs);
  limits.capBytes = 1 << 20;
  const auto endless = [](bool chunked) {
    HttpReply r = HttpReply::Text(Pattern(1 << 16));
    r.sendContentLength = false;
    r.chunked = chunked;
    r.endless = true;
    return r;
  };
  const auto announcing = [&](const char* length, bool chunked = false) {
    HttpReply r = endless(chunked);
    r.contentLength = length;
    return r;
  };
  HttpReply twoLengths = HttpReply::Text(Pattern(300816));
  twoLengths.headers.emplace_back("Content-Length", "100");
  HttpReply flood = HttpReply::Text("");
  flood.headFloodLine = 64;
  HttpReply longLine = HttpReply::Text("");
  longLine.headFloodLine = std::string::npos;
  // The request's own time-out ending a head before the relay does: under Wine a read after it
  // copied from past the client's buffer.
  DownloadLimits ownTimeoutFirst = limits;
  ownTimeoutFirst.requestTimeoutMs = kStallMs / 2;
  const struct {
    const char* name;
    HttpReply reply;
    bool fileMade;
    const DownloadLimits* limits = nullptr;  // the table's when none
  } cases[] = {
      {"endless body", endless(false), true},
      {"endless chunked body", endless(true), true},
      {"Content-Length 2,000,000,000", announcing("2000000000"), false},
      {"Content-Length of 20 digits", announcing("99999999999999999999"), false},
      {"two Content-Length values", twoLengths, false},
      {"Content-Length beside chunked", announcing("300816", true), false},
      {"endless header lines", flood, false},
      {"an endless header line", longLine, false},
      {"endless header lines, own time-out first", flood, false, &ownTimeoutFirst},
      {"an endless header line, own time-out first", longLine, false, &ownTimeoutFirst},
  };
  // Every row over http, then over https.
  for (std::size_t pass = 0; pass < 2 * std::size(cases); ++pass) {
    const bool https = pass >= std::size(cases);
    const auto& c = cases[pass % std::size(cases)];
    const std::string row = std::string(c.name) + (https ? ", https" : ", http");
    SCOPED_TRACE(row);
    LocalHttpServer server([&](const HttpExchange&) { return c.reply; });
    std::unique_ptr<test::TlsTwin> twin;
    if (https) {
      twin = std::make_unique<test::TlsTwin>(server.Port());
      ASSERT_TRUE(twin->Running()) << twin->Failure();
    }
    const std::string url =
        https ? "https://127.0.0.1:" + std::to_string(twin->Port()) + "/f.exe" : server.Url("/f.exe");
    const uint64_t memoryBefore = test::OwnWorkingSet();
    ULONGLONG took;
    uint64_t sentAtFailure;
    bool made = false;
    {
      test::ServerGuard guard(server, 15000);
      const ULONGLONG start = GetTickCount64();
      EXPECT_EQ(Fetch(url, c.limits ? *c.limits : limits), -1);
      took = GetTickCount64() - start;
      sentAtFailure = server.BytesSent();
      made = !calls_.empty();
      // The failure closed the connection: the server's next send finds it gone.
      EXPECT_TRUE(test::WaitFor([&] { return server.OpenConnections() == 0; }, 5000)) << "a connection left open";
    }
    const uint64_t sentAfter = server.BytesSent() - sentAtFailure;
    const int64_t grown = static_cast<int64_t>(test::OwnWorkingSet()) - static_cast<int64_t>(memoryBefore);
    std::printf("  %-56s %5llu ms, %9llu bytes sent after the failure, working set %+lld KB\n", row.c_str(),
                static_cast<unsigned long long>(took), static_cast<unsigned long long>(sentAfter),
                static_cast<long long>(grown / 1024));
    EXPECT_LT(took, kStallMs + 2500u);
    // What the system's socket buffers held when the connection closed; nothing is read after.
    EXPECT_LT(sentAfter, 8u << 20);
    EXPECT_LT(grown, 32 << 20);
    EXPECT_EQ(made, c.fileMade) << "ambiguous or refused sizes end the download before the file is made";
    EXPECT_FALSE(FileLeft());
  }
}

// A connection the server's system never completes: the connect waits no longer than the stall
// limit (a full backlog of a listener that never accepts drops every further attempt).
TEST_F(Download, AConnectThatNeverCompletesEndsAtTheStallLimit) {
  WSADATA data;
  ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
  SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int size = sizeof address;
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 0), 0);
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size), 0);
  // Fills the backlog: these connect, and nobody after them does.
  std::vector<SOCKET> fillers;
  for (int i = 0; i < 4; ++i) {
    SOCKET filler = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    u_long nonBlocking = 1;
    ioctlsocket(filler, FIONBIO, &nonBlocking);
    connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
    fillers.push_back(filler);
  }
  constexpr uint32_t kStallMs = 1500;
  const ULONGLONG start = GetTickCount64();
  EXPECT_EQ(Fetch("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/f.exe", ShortStall(kStallMs)), -1);
  const ULONGLONG took = GetTickCount64() - start;
  std::printf("  a connect never completed: %llu ms\n", static_cast<unsigned long long>(took));
  EXPECT_GE(took, kStallMs - 100);
  EXPECT_LT(took, kStallMs + 2000u);
  for (SOCKET filler : fillers) closesocket(filler);
  closesocket(listener);
  WSACleanup();
}

TEST(DownloadControlDeadlines, TheStallAndTheOverallLimitFollowTheCapNotTheAnnouncement) {
  DownloadLimits limits;
  limits.stallMs = 1000;
  limits.slowestBytesPerSecond = 1000;
  limits.capBytes = 5000;
  DownloadControl control;
  EXPECT_EQ(control.DueTick(), UINT64_MAX) << "nothing is due before the download begins";
  const uint64_t begun = GetTickCount64();
  control.Begin(limits);
  // The stall limit comes first; the overall limit is the stall limit plus the cap at the rate.
  EXPECT_GE(control.DueTick(), begun + 1000);
  EXPECT_LE(control.DueTick(), GetTickCount64() + 1000);
  wchar_t folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  const std::string path = FromWide(folder) + "deadlines" + std::to_string(GetCurrentProcessId()) + ".tmp";
  ASSERT_TRUE(control.MakeFile(path));
  ASSERT_TRUE(control.FileArrived());
  EXPECT_GE(control.DueTick(), begun + 6000);
  EXPECT_LE(control.DueTick(), GetTickCount64() + 6000);
  const uint64_t capped = control.DueTick();
  control.Expect(2000000000);  // announced: never beyond the cap
  EXPECT_EQ(control.DueTick(), capped);
  control.Expect(2000);
  EXPECT_EQ(control.DueTick(), capped - 3000);
  EXPECT_FALSE(control.AbandonWhenDue());
  EXPECT_EQ(control.Current(), DownloadControl::State::Running);
  EXPECT_TRUE(control.Abandon());
  EXPECT_EQ(control.DueTick(), UINT64_MAX);
  EXPECT_FALSE(control.MakeFile(path));
  EXPECT_EQ(GetFileAttributesW(ToWide(path).c_str()), INVALID_FILE_ATTRIBUTES) << "the abandon took the file";
}

TEST_F(Download, ARedirectIsCheckedBeforeAnythingGoesToItsTarget) {
  LocalHttpServer refused([](const HttpExchange&) { return HttpReply::Text("other"); });
  const std::string file = Pattern(5000);
  LocalHttpServer server([&](const HttpExchange& request) {
    // The same address policy refuses localhost: only 127.0.0.1 may be plain http.
    if (request.target == "/away") return Redirect("http://localhost:" + std::to_string(refused.Port()) + "/x.exe");
    if (request.target == "/scheme") return Redirect("ftp://127.0.0.1/x.exe");
    if (request.target.rfind("/hop", 0) == 0) {
      const int hop = std::stoi(request.target.substr(4));
      return Redirect(hop == 0 ? "/f.exe" : "/hop" + std::to_string(hop - 1));
    }
    return HttpReply::Text(file);
  });
  EXPECT_EQ(Fetch(server.Url("/away")), -1);
  EXPECT_EQ(Fetch(server.Url("/scheme")), -1);
  EXPECT_TRUE(refused.Exchanges().empty());
  EXPECT_TRUE(calls_.empty());

  // Up to the limit of hops, relative or whole addresses of a permitted host are followed.
  ASSERT_EQ(Fetch(server.Url("/hop" + std::to_string(kDownloadRedirectLimit - 1))), 0);
  EXPECT_EQ(Saved(), file);
  const std::size_t before = server.Exchanges().size();
  EXPECT_EQ(Fetch(server.Url("/hop" + std::to_string(kDownloadRedirectLimit))), -1);
  EXPECT_EQ(server.Exchanges().size() - before, static_cast<std::size_t>(kDownloadRedirectLimit) + 1);
}

TEST_F(Download, AbandoningTheControlFromAnotherThreadEndsTheDownloadAfterItsReadWritingNothingMore) {
  LocalHttpServer server([](const HttpExchange&) {
    HttpReply reply = HttpReply::Text(Pattern(200000));
    reply.pieceSize = 1000;
    reply.pieceDelayMs = 10;
    return reply;
  });
  HANDLE wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  DownloadControl control(wake);
  HANDLE arrived = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ULONGLONG abandonedAt = 0;
  std::size_t callsAtAbandon = 0;
  std::thread watcher([&] {
    WaitForSingleObject(arrived, 20000);
    abandonedAt = GetTickCount64();
    EXPECT_TRUE(control.Abandon());
    EXPECT_EQ(WaitForSingleObject(wake, 0), WAIT_OBJECT_0) << "the decision wakes a watcher";
  });
  int calls = 0;
  const int result = DownloadFile(
      server.Url("/f.exe"), path_,
      [&](uint32_t, uint32_t, uint32_t) {
        if (++calls == 1) {
          callsAtAbandon = 1;
          SetEvent(arrived);
          // The watcher decides while this read's bytes are written.
          EXPECT_TRUE(test::WaitFor([&] { return control.Abandoned(); }, 20000));
          EXPECT_FALSE(FileLeft()) << "the abandon takes the file before the download's thread hears of it";
        }
      },
      {}, {}, &control);
  const ULONGLONG ended = GetTickCount64();
  watcher.join();
  EXPECT_EQ(result, -1);
  EXPECT_EQ(static_cast<std::size_t>(calls), callsAtAbandon) << "no read is written or told after the decision";
  EXPECT_FALSE(FileLeft());
  EXPECT_LT(ended - abandonedAt, 3000u) << "within the read it was in";
  EXPECT_FALSE(control.Commit());
  CloseHandle(arrived);
  CloseHandle(wake);
}

TEST_F(Download, AnythingButTheFileFailsWithoutProgress) {
  uint16_t port = 0;
  LocalHttpServer server([&port](const HttpExchange& request) {
    // The same server by another name: an address the download may not end at.
    if (request.target == "/moved") {
      HttpReply reply = HttpReply::Text("");
      reply.status = 302;
      reply.reason = "Found";
      reply.headers.emplace_back("Location", "http://localhost:" + std::to_string(port) + "/elsewhere.exe");
      return reply;
    }
    if (request.target == "/elsewhere.exe") return HttpReply::Text("other");
    HttpReply reply = HttpReply::Text("<html>not found</html>");
    reply.status = 404;
    reply.reason = "Not Found";
    return reply;
  });
  port = server.Port();
  EXPECT_EQ(Fetch(server.Url("/missing.exe")), -1);
  EXPECT_EQ(Fetch(server.Url("/moved")), -1);
  EXPECT_EQ(Fetch(""), -1);
  EXPECT_EQ(Fetch("file:///C:/windows/notepad.exe"), -1);
  AllowLoopbackHttpForTesting(false);
  EXPECT_EQ(Fetch(server.Url("/f.exe")), -1);
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(server.Exchanges().size(), 2u) << "the refused redirect is never requested";
}

TEST_F(Download, AnAddressWithChineseCharactersIsSentPercentEncoded) {
  LocalHttpServer server([](const HttpExchange& request) { return HttpReply::Text(request.target); });
  ASSERT_EQ(Fetch(server.Url("/新版/Marlo 倒计时.exe?v=2%")), 0);
  EXPECT_EQ(server.Exchanges().at(0).target, "/%E6%96%B0%E7%89%88/Marlo%20%E5%80%92%E8%AE%A1%E6%97%B6.exe?v=2%25");
  EXPECT_EQ(Saved(), server.Exchanges().at(0).target);
}

TEST_F(Download, BehindAProxyTheRequestGoesToTheProxyAsItIs) {
  const std::string file = Pattern(50000);
  LocalHttpServer proxy([&](const HttpExchange&) { return HttpReply::Text(file, "application/octet-stream"); });
  // The server named in the address never answers: only the proxy can bring the file.
  const std::string origin = "http://127.0.0.1:9/dir/f.exe";
  DownloadLimits limits;
  limits.proxy = "127.0.0.1:" + std::to_string(proxy.Port());
  ASSERT_EQ(Fetch(origin, limits), 0);
  EXPECT_EQ(Saved(), file);
  ASSERT_EQ(proxy.Exchanges().size(), 1u);
  // Wine's WinHTTP writes the target as a path when the server's name is the proxy's, as
  // here; the request names its server all the same.
  EXPECT_TRUE(proxy.Exchanges()[0].target == origin || proxy.Exchanges()[0].target == "/dir/f.exe");
  EXPECT_EQ(proxy.Exchanges()[0].Header("Host"), "127.0.0.1:9");
}

// A proxy that asks who the user is gets the request once more, with the logged-on user's
// credentials, where its scheme lets the system answer for that user; Basic or Digest alone,
// or a second 407, end the download. (Wine's WinHTTP has no logged-on user's credentials to
// give: the second request carries none here, where Windows sends the scheme's token.)
TEST_F(Download, AProxyThatAsksForTheUserGetsTheRequestOnceMoreWhereTheSystemCanAnswer) {
  const std::string file = Pattern(5000);
  const struct {
    const char* name;
    std::vector<const char*> offered;
    bool letsTheSecondThrough;
    std::size_t requests;
    int result;
  } cases[] = {
      {"NTLM", {"NTLM"}, true, 2, 0},
      {"Negotiate", {"Negotiate"}, true, 2, 0},
      {"Basic, then NTLM", {"Basic realm=\"proxy\"", "NTLM"}, true, 2, 0},
      {"Basic", {"Basic realm=\"proxy\""}, true, 1, -1},
      {"Digest", {"Digest realm=\"proxy\", nonce=\"4f2a\", qop=\"auth\""}, true, 1, -1},
      {"NTLM twice", {"NTLM"}, false, 2, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DeleteFileW(ToWide(path_).c_str());
    std::atomic<int> asked{0};
    LocalHttpServer proxy([&](const HttpExchange&) {
      if (asked++ > 0 && c.letsTheSecondThrough) return HttpReply::Text(file, "application/octet-stream");
      HttpReply challenge = HttpReply::Text("<html>who are you?</html>", "text/html");
      challenge.status = 407;
      challenge.reason = "Proxy Authentication Required";
      for (const char* scheme : c.offered) challenge.headers.emplace_back("Proxy-Authenticate", scheme);
      return challenge;
    });
    DownloadLimits limits;
    limits.proxy = "127.0.0.1:" + std::to_string(proxy.Port());
    EXPECT_EQ(Fetch("http://127.0.0.1:9/f.exe", limits), c.result);
    const std::vector<HttpExchange> requests = proxy.Exchanges();
    EXPECT_EQ(requests.size(), c.requests);
    if (requests.size() > 1) {
      std::printf("  %-18s again with Proxy-Authorization \"%s\"\n", c.name,
                  requests[1].Header("Proxy-Authorization").c_str());
      // The same request again, its headers once each.
      EXPECT_EQ(requests[1].target, requests[0].target);
      EXPECT_EQ(requests[1].Header("Host"), "127.0.0.1:9");
      EXPECT_EQ(requests[1].HeaderCount("Accept"), 1);
      EXPECT_EQ(requests[1].HeaderCount("Accept-Language"), 1);
    }
    if (c.result == 0) EXPECT_EQ(Saved(), file);
    else EXPECT_FALSE(FileLeft());
  }
}

TEST(DownloadProgressPercent, IsTheTruncatedShareAndZeroWithoutATotal) {
  EXPECT_EQ(ProgressPercent(0, 5000), 0);
  EXPECT_EQ(ProgressPercent(3, 1), 33);
  EXPECT_EQ(ProgressPercent(3, 2), 66);
  EXPECT_EQ(ProgressPercent(16385, 16384), 99);
  EXPECT_EQ(ProgressPercent(16385, 16385), 100);
  EXPECT_EQ(ProgressPercent(UINT32_MAX, UINT32_MAX - 1), 99);
  EXPECT_EQ(ProgressPercent(10, 20), 100);
}

TEST_F(Download, AnUnwritableTargetFails) {
  LocalHttpServer server([](const HttpExchange&) { return HttpReply::Text("x"); });
  path_ = "Z:\\no\\such\\folder\\file.tmp";
  EXPECT_EQ(Fetch(server.Url("/f.exe")), -1);
}

}  // namespace
