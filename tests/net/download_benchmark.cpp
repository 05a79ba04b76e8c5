// How long DownloadFile takes for a 20 MB file from a local server, with its progress
// routine and through its relay, against bare WinHTTP reads of 16 KB straight from the server
// into a file with no routine, measured side by side in the same run. Prints the times and
// their ratio (the goal is at most 1.1); run by hand, not a test.

#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/shell/text.h"
#include "net/address_policy.h"
#include "net/local_http_server.h"
#include "net/update_download.h"
#include "net/winhttp_library.h"

namespace {

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

template <class Work>
double Timed(Work work) {
  LARGE_INTEGER start, end;
  QueryPerformanceCounter(&start);
  work();
  QueryPerformanceCounter(&end);
  return Seconds(start, end);
}

// The least any download does: WinHTTP straight to the server (no relay), reads of 16 KB,
// each written to the file.
bool BareWinHttpDownload(const std::string& url, const std::string& path) {
  const WinHttpUse use;
  if (!use) return false;
  const std::string rest = url.substr(url.find("://") + 3);
  const std::string host = rest.substr(0, rest.find(':'));
  const int port = std::atoi(rest.c_str() + rest.find(':') + 1);
  const std::wstring object = ToWide(rest.substr(rest.find('/')));
  HINTERNET session = WinHttp().open(L"Bench", WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
  HINTERNET connection = WinHttp().connect(session, ToWide(host).c_str(), static_cast<INTERNET_PORT>(port), 0);
  HINTERNET request = WinHttp().openRequest(connection, L"GET", object.c_str(), nullptr, WINHTTP_NO_REFERER,
                                            WINHTTP_DEFAULT_ACCEPT_TYPES, 0);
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

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  AllowLoopbackHttpForTesting(true);
  std::string file(20 << 20, '\0');
  for (std::size_t i = 0; i < file.size(); ++i) file[i] = static_cast<char>(i * 31 + (i >> 12));
  test::LocalHttpServer server([&](const test::HttpExchange&) {
    test::HttpReply reply = test::HttpReply::Text(file, "application/octet-stream");
    return reply;
  });
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::string path = FromWide(temp) + "download_benchmark.tmp";
  const std::string url = server.Url("/big.exe");

  double withProgress = 1e30, bare = 1e30;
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
  }
  DeleteFileW(ToWide(path).c_str());
  std::printf("%-48s %10s %8s\n", ("20 MB from 127.0.0.1, best of " + std::to_string(runs)).c_str(), "ms", "ratio");
  std::printf("%-48s %10.1f\n", "DownloadFile with progress, through its relay", withProgress * 1000);
  std::printf("%-48s %10.1f %8.3f  (goal at most 1.1)\n", "bare WinHTTP 16 KB reads, straight to the server",
              bare * 1000, withProgress / bare);
  std::printf("progress calls per download: %llu, last received %llu\n",
              static_cast<unsigned long long>(calls / static_cast<uint64_t>(runs)),
              static_cast<unsigned long long>(lastReceived));
  return 0;
}
