// What the relay costs, measured side by side in the same run against the platform's client
// without it; run by hand, not a test. Prints:
//   - DownloadFile for a 20 MB file from a local server, with its progress routine and through
//     its relay, against bare WinHTTP reads of 16 KB straight from the server into a file
//     with no routine (the goal: a ratio of at most 1.1);
//   - what asking the system for the user's proxy costs a download (each hop asks once);
//   - one small HttpRequest call through its relay against the same WinHTTP calls straight to
//     the server, both from a server that answers at once and keeps its connections (the goal:
//     at most 1.5 ms more); the straight calls then share one kept connection, which a relayed
//     call, whose connections all close with it, cannot; so also against straight calls that
//     each connect anew;
//   - what one hand-off of a byte to another thread over loopback costs on this platform, as a
//     thread blocked in recv meets it and as the relay's thread waiting in select does: a relay
//     adds at least two of them to a call (the client's bytes to it, the server's from it);
//   - what one socket call costs (a getsockopt): the relay adds some tens of them to a call.

#include <winsock2.h>
#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/text.h"
#include "net/address_policy.h"
#include "net/connection_relay.h"
#include "net/http_request.h"
#include "net/keep_alive_server.h"
#include "net/local_http_server.h"
#include "net/update_download.h"
#include "net/url_parts.h"
#include "net/user_proxy.h"
#include "net/winhttp_library.h"

namespace {

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double Median(std::vector<double> figures) {
  std::sort(figures.begin(), figures.end());
  return figures[figures.size() / 2];
}

template <class Work>
double Timed(Work work) {
  LARGE_INTEGER start, end;
  QueryPerformanceCounter(&start);
  work();
  QueryPerformanceCounter(&end);
  return Seconds(start, end);
}

// A GET's handles for an http://host:port/path address, straight to the server or through the
// relay given.
struct Straight {
  Straight(const std::string& url, const wchar_t* agent, const ConnectionRelay* relay = nullptr) {
    const std::string host = UrlHost(url);
    const int port = UrlPort(url);
    const std::wstring object = ToWide(UrlPath(url));
    session = relay ? WinHttp().open(agent, WINHTTP_ACCESS_TYPE_NAMED_PROXY, relay->ProxyAddress().c_str(),
                                     WINHTTP_NO_PROXY_BYPASS, 0)
                    : WinHttp().open(agent, WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
    connection = WinHttp().connect(session, ToWide(host).c_str(), static_cast<INTERNET_PORT>(port), 0);
    request = WinHttp().openRequest(connection, L"GET", object.c_str(), nullptr, WINHTTP_NO_REFERER,
                                    WINHTTP_DEFAULT_ACCEPT_TYPES, 0);
  }
  HINTERNET session = nullptr, connection = nullptr, request = nullptr;
};

// The least any download does: WinHTTP straight to the server (no relay) or through a bare relay,
// reads of 16 KB, each written to the file.
bool BareWinHttpDownload(const std::string& url, const std::string& path, bool throughRelay = false) {
  const WinHttpUse use;
  if (!use) return false;
  std::unique_ptr<ConnectionRelay> relay;
  if (throughRelay) {
    relay = std::make_unique<ConnectionRelay>(UrlHost(url), UrlPort(url), RelayLimits{});
    relay->HeadRead();
  }
  const Straight opened(url, L"Bench", relay.get());
  const HINTERNET session = opened.session, connection = opened.connection, request = opened.request;
  bool ok = request && WinHttp().sendRequest(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0) &&
            WinHttp().receiveResponse(request, nullptr);
  HANDLE file = CreateFileW(ToWide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  static uint8_t buffer[16384];
  DWORD read = 0, written = 0;
  ok = ok && file != INVALID_HANDLE_VALUE;
  while (ok && WinHttp().readData(request, buffer, sizeof buffer, &read) && read > 0)
    ok = WriteFile(file, buffer, read, &written, nullptr) != FALSE;
  CloseHandle(file);
  for (HINTERNET handle : {request, connection, session})
    if (handle) WinHttp().closeHandle(handle);
  return ok;
}

// A small call as HttpRequest makes it, straight to the server: the same handles, options,
// headers and reads, without the relay; on a connection of its own when asked.
bool BareWinHttpCall(const std::string& url, bool ownConnection = false) {
  const WinHttpUse use;
  if (!use) return false;
  const Straight opened(url, nullptr);
  const HINTERNET session = opened.session, connection = opened.connection, request = opened.request;
  DWORD timeout = 15000, feature = WINHTTP_DISABLE_COOKIES | (ownConnection ? WINHTTP_DISABLE_KEEP_ALIVE : 0);
  const std::wstring headers = ToWide(BuildWinHttpHeaders({}));
  bool ok = request && WinHttp().setTimeouts(request, 15000, 15000, 15000, 15000) &&
            WinHttp().setOption(request, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &timeout, sizeof timeout) &&
            WinHttp().setOption(request, WINHTTP_OPTION_DISABLE_FEATURE, &feature, sizeof feature) &&
            WinHttp().addRequestHeaders(request, headers.c_str(), static_cast<DWORD>(headers.size()), WINHTTP_ADDREQ_FLAG_ADD) &&
            WinHttp().sendRequest(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0) &&
            WinHttp().receiveResponse(request, nullptr);
  DWORD size = 0;
  WinHttp().queryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX, nullptr, &size,
                         WINHTTP_NO_HEADER_INDEX);
  char buffer[4096];
  DWORD available = 0, read = 0;
  while (ok && WinHttp().queryDataAvailable(request, &available) && available > 0)
    ok = WinHttp().readData(request, buffer, std::min<DWORD>(available, sizeof buffer), &read) != FALSE && read > 0;
  for (HINTERNET handle : {request, connection, session})
    if (handle) WinHttp().closeHandle(handle);
  return ok;
}

// Milliseconds for one byte sent to a thread over a loopback connection and echoed back, over
// `rounds` round trips: half of it is one hand-off. The echoing thread waits in select first
// when asked, as the relay's thread does.
double HandOffMs(bool echoWaitsInSelect, int rounds) {
  SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int size = sizeof address;
  if (bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || listen(listener, 1) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
    return -1;
  SOCKET asking = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (connect(asking, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return -1;
  SOCKET echoing = accept(listener, nullptr, nullptr);
  closesocket(listener);
  BOOL on = TRUE;
  for (SOCKET socket : {asking, echoing})
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
  std::thread echo([&] {
    char byte = 0;
    for (int i = 0; i < rounds; ++i) {
      if (echoWaitsInSelect) {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(echoing, &readable);
        select(0, &readable, nullptr, nullptr, nullptr);
      }
      if (recv(echoing, &byte, 1, 0) != 1 || send(echoing, &byte, 1, 0) != 1) return;
    }
  });
  char byte = 'x';
  const double seconds = Timed([&] {
    for (int i = 0; i < rounds; ++i)
      if (send(asking, &byte, 1, 0) != 1 || recv(asking, &byte, 1, 0) != 1) break;
  });
  echo.join();
  closesocket(asking);
  closesocket(echoing);
  return seconds * 1000 / rounds / 2;
}

// Milliseconds for one getsockopt on a socket, over `rounds` calls.
double SocketCallMs(int rounds) {
  const SOCKET socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  int error = 0, size = sizeof error;
  const double seconds = Timed([&] {
    for (int i = 0; i < rounds; ++i) getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size);
  });
  closesocket(socket);
  return seconds * 1000 / rounds;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  AllowLoopbackHttpForTesting(true);
  std::string file(20 << 20, '\0');
  for (std::size_t i = 0; i < file.size(); ++i) file[i] = static_cast<char>(i * 31 + (i >> 12));
  test::LocalHttpServer server([&](const test::HttpExchange&) {
    return test::HttpReply::Text(file, "application/octet-stream");
  });
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::string path = FromWide(temp) + "download_benchmark.tmp";
  const std::string url = server.Url("/big.exe");

  double withProgress = 1e30, bare = 1e30, bareRelayed = 1e30;
  uint64_t calls = 0, lastReceived = 0;
  // In turns, so that both see the same state of the machine; the best of each counts.
  for (int run = 0; run < runs; ++run) {
    withProgress = std::min(withProgress, Timed([&] {
      if (DownloadFile(url, path, [&](uint32_t, uint32_t received, uint32_t) {
            ++calls;
            lastReceived = received;
          }) != 0)
        std::printf("DownloadFile failed\n");
    }));
    bare = std::min(bare, Timed([&] {
      if (!BareWinHttpDownload(url, path)) std::printf("bare download failed\n");
    }));
    bareRelayed = std::min(bareRelayed, Timed([&] {
      if (!BareWinHttpDownload(url, path, true)) std::printf("bare download through a relay failed\n");
    }));
  }
  DeleteFileW(ToWide(path).c_str());
  std::printf("%-48s %10s %8s\n", ("20 MB from 127.0.0.1, best of " + std::to_string(runs)).c_str(), "ms", "ratio");
  std::printf("%-48s %10.1f\n", "DownloadFile with progress, through its relay", withProgress * 1000);
  std::printf("%-48s %10.1f %8.3f  (goal at most 1.1)\n", "bare WinHTTP 16 KB reads, straight to the server",
              bare * 1000, withProgress / bare);
  std::printf("%-48s %10.1f %8.3f  (the relay's own share)\n", "the same reads through a bare relay", bareRelayed * 1000,
              bareRelayed / bare);
  std::printf("progress calls per download: %llu, last received %llu\n",
              static_cast<unsigned long long>(calls / static_cast<uint64_t>(runs)),
              static_cast<unsigned long long>(lastReceived));
  std::vector<double> asked;
  for (int i = 0; i < 9; ++i) asked.push_back(Timed([&] { UserProxyFor(url, 15000); }) * 1000);
  std::printf("%-48s %10.1f\n", "asking for the user's proxy, once a hop", Median(asked));

  // Small calls in turns of 50, the median turn of each counting, from a server that answers
  // at once on a thread of its own.
  constexpr int kCalls = 50;
  const test::KeepAliveServer quick;
  const std::string small = quick.Url() + "small";
  // Milliseconds a call over one turn, reporting a call that fails.
  auto turnMs = [&](const char* failure, auto call) {
    return Timed([&] {
      for (int i = 0; i < kCalls; ++i)
        if (!call()) std::printf("%s\n", failure);
    }) * 1000 / kCalls;
  };
  std::vector<double> relayed, straight, ownConnections;
  for (int run = 0; run < std::max(runs, 5); ++run) {
    relayed.push_back(turnMs("HttpRequest failed", [&] { return HttpRequest(small).status == "200 OK"; }));
    straight.push_back(turnMs("bare call failed", [&] { return BareWinHttpCall(small); }));
    ownConnections.push_back(turnMs("bare call failed", [&] { return BareWinHttpCall(small, true); }));
  }
  const double relayedMs = Median(relayed), straightMs = Median(straight), ownMs = Median(ownConnections);
  std::printf("%-48s %10.3f\n", "one small HttpRequest, through its relay", relayedMs);
  std::printf("%-48s %10.3f %8.3f  (%.3f ms more; goal at most 1.5)\n", "the same WinHTTP calls, straight to the server",
              straightMs, relayedMs / straightMs, relayedMs - straightMs);
  std::printf("%-48s %10.3f %8.3f  (%.3f ms more)\n", "the same, each on a connection of its own", ownMs,
              relayedMs / ownMs, relayedMs - ownMs);

  WSADATA winsock;
  WSAStartup(MAKEWORD(2, 2), &winsock);
  std::printf("%-48s %10.3f\n", "one hand-off over loopback to a thread in recv", HandOffMs(false, 2000));
  std::printf("%-48s %10.3f\n", "one hand-off over loopback to a thread in select", HandOffMs(true, 2000));
  std::printf("%-48s %10.3f\n", "one socket call (getsockopt)", SocketCallMs(2000));
  WSACleanup();
  return 0;
}
