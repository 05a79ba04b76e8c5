#include "net/hostile_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "net/http_request.h"
#include "net/http_request_com.h"
#include "net/local_http_server.h"
#include "net/wininet_request.h"
#include "support/address_space.h"
#include "support/waits.h"

namespace test {

const char* NameOf(Hostility hostility) {
  switch (hostility) {
    case Hostility::EndlessBody: return "endless body";
    case Hostility::EndlessHeaders: return "endless header lines";
    case Hostility::HeaderTrickle: return "header trickle";
    case Hostility::Silence: return "silence";
    case Hostility::NeverAccepts: return "connect never completes";
    case Hostility::FatRedirects: return "large heads over several hops";
    case Hostility::UnendedHead: return "a head that stops short";
  }
  return "";
}

HostileServer::HostileServer(Hostility hostility) : hostility_(hostility) {
  stopping_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  listener_ = ListenOnLoopback(hostility == Hostility::NeverAccepts ? 0 : SOMAXCONN, port_);
  if (hostility == Hostility::NeverAccepts) {
    // The queue holds one; the rest of these wait for a completion that never comes.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port_);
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

HostileServer::~HostileServer() {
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

bool HostileServer::AllConnectionsEnded() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return open_.empty();
}

void HostileServer::Accept() {
  for (;;) {
    const SOCKET client = accept(listener_, nullptr, nullptr);
    if (client == INVALID_SOCKET) return;
    std::lock_guard<std::mutex> lock(mutex_);
    open_.push_back(client);
    workers_.emplace_back([this, client] { Serve(client); });
  }
}

bool HostileServer::Send(SOCKET client, const std::string& data) {
  if (WaitForSingleObject(stopping_, 0) == WAIT_OBJECT_0) return false;
  const int sent = send(client, data.data(), static_cast<int>(data.size()), 0);
  if (sent <= 0) return false;
  sent_ += static_cast<unsigned long long>(sent);
  return true;
}

bool HostileServer::Pause(DWORD ms) const { return WaitForSingleObject(stopping_, ms) == WAIT_TIMEOUT; }

void HostileServer::Serve(SOCKET client) {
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
      for (bool open = Send(client, "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n"); open;)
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
    case Hostility::FatRedirects: {
      // "/fat/N" leads to "/fat/N-1", any other path to "/fat/2"; "/fat/0" is answered. The
      // target may come in the absolute form.
      const std::size_t fat = request.substr(0, request.find("\r\n")).find("/fat/");
      const int left = fat == std::string::npos ? 3 : std::atoi(request.c_str() + fat + 5);
      if (left <= 0) {
        Send(client, "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
        break;
      }
      Send(client, "HTTP/1.1 302 Found\r\nLocation: /fat/" + std::to_string(left - 1) + "\r\nX-Pad: " +
                       std::string(60000, 'p') + "\r\nContent-Length: 5\r\nConnection: close\r\n\r\nmoved");
      // Until the client leaves: a redirect's body is not awaited.
      while (recv(client, buffer, sizeof buffer, 0) > 0) {
      }
      break;
    }
    case Hostility::UnendedHead:
      Send(client, "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\nContent-Type: text/plain\r\n");
      while (recv(client, buffer, sizeof buffer, 0) > 0) {
      }
      break;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  open_.erase(std::find(open_.begin(), open_.end(), client));
  closesocket(client);
}

std::size_t PeakGrowth(const std::function<void()>& call) {
  const std::size_t before = OwnWorkingSet();
  std::atomic<bool> running{true};
  std::atomic<std::size_t> peak{before};
  std::thread sampler([&] {
    while (running) {
      peak = std::max(peak.load(), OwnWorkingSet());
      SpendRealTime(20);  // the sampling period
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
  outcome.serverLetGo = WaitFor([&] { return server.AllConnectionsEnded(); }, 5000);
  outcome.sentAfter = server.BytesSent() - sentAtEnd;
  return outcome;
}

std::size_t NormalGrowth(const std::function<void()>& call) {
  std::size_t least = SIZE_MAX;
  for (int i = 0; i < 3; ++i) least = std::min(least, PeakGrowth(call));
  return least;
}

void PrintOutcome(const std::string& what, const Outcome& outcome) {
  std::printf("%-48s %6llu ms, working set +%5.1f MB, sent after the call %9llu bytes%s%s\n", what.c_str(),
              static_cast<unsigned long long>(outcome.elapsedMs), outcome.growth / 1048576.0, outcome.sentAfter,
              outcome.failed ? "" : ", answered", outcome.serverLetGo ? "" : ", connection still open");
  std::fflush(stdout);
}

void ExpectWithinBounds(const std::string& what, const Outcome& outcome, bool shouldFail, ULONGLONG timeBoundMs,
                        std::size_t normalGrowth) {
  EXPECT_EQ(outcome.failed, shouldFail) << what;
  EXPECT_LT(outcome.elapsedMs, timeBoundMs) << what;
  EXPECT_LT(outcome.growth, normalGrowth + kGrowthOverNormal) << what;
  EXPECT_TRUE(outcome.serverLetGo) << what;
  EXPECT_LT(outcome.sentAfter, kSentAfterBound) << what;
}

const char* NameOf(Client client) {
  switch (client) {
    case Client::WinHttp: return "WinHTTP";
    case Client::Com: return "automation object";
    case Client::WinInet: return "WinINet";
  }
  return "";
}

bool CallFails(Client client, const std::string& url, int limitSeconds, int timeoutSeconds) {
  switch (client) {
    case Client::WinHttp: {
      HttpRequestOptions options;
      options.limitSeconds = limitSeconds;
      options.timeoutSeconds = timeoutSeconds;
      const HttpResponse response = HttpRequest(url, options);
      return response.status.rfind("200", 0) != 0 && response.body.empty() && response.text.empty();
    }
    case Client::Com: {
      HttpRequestComOptions options;
      options.method = kHttpHead;
      options.limitSeconds = limitSeconds;
      options.timeoutSeconds = timeoutSeconds ? timeoutSeconds : limitSeconds;
      const HttpComResponse response = HttpRequestCom(url, options);
      return response.status == 0 && response.body.empty() && response.headers.empty();
    }
    case Client::WinInet: {
      WinInetRequestOptions options;
      options.limitSeconds = limitSeconds;
      const WinInetResponse response = HttpRequestWinInet(url, options);
      return response.body.empty() && response.headers.empty();
    }
  }
  return false;
}

}  // namespace test
