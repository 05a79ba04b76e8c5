// How long DownloadFile takes for a 20 MB file from a local server, with its progress
// routine, against bare WinINet reads of 16 KB into a file with no routine, measured side by
// side in the same run. Prints the times and their ratio (the goal is at most 1.1); run by
// hand, not a test.

#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/shell/text.h"
#include "net/address_policy.h"
#include "net/local_http_server.h"
#include "net/update_download.h"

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

// The least any download does: open the address as DownloadFile opens it, read 16 KB at a
// time, write each piece. DownloadFile asks for the connection state to choose how to open
// (cheap on Windows, some 50 ms under Wine); askState does the same here.
bool BareDownload(const std::string& url, const std::string& path, bool askState) {
  DWORD state = 0;
  if (askState) InternetGetConnectedState(&state, 0);
  HINTERNET internet = InternetOpenW(L"Bench",
                                     (state & INTERNET_CONNECTION_PROXY) ? INTERNET_OPEN_TYPE_PRECONFIG
                                                                         : INTERNET_OPEN_TYPE_PRECONFIG_WITH_NO_AUTOPROXY,
                                     nullptr, nullptr, 0);
  HINTERNET request =
      InternetOpenUrlW(internet, ToWide(url).c_str(), nullptr, 0,
                       INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_PRAGMA_NOCACHE, 0);
  HANDLE file = CreateFileW(ToWide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  static uint8_t buffer[16384];
  DWORD read = 0, written = 0;
  bool ok = request && file != INVALID_HANDLE_VALUE;
  while (ok && InternetReadFile(request, buffer, sizeof buffer, &read) && read > 0)
    ok = WriteFile(file, buffer, read, &written, nullptr) != FALSE;
  CloseHandle(file);
  InternetCloseHandle(request);
  InternetCloseHandle(internet);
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

  double withProgress = 1e30, bare = 1e30, bareWithoutState = 1e30;
  uint64_t calls = 0, lastReceived = 0;
  // In turns, so that all see the same state of the machine; the best of each counts.
  for (int run = 0; run < runs; ++run) {
    withProgress = std::min(withProgress, Timed([&] {
      if (DownloadFile(url, path, [&](uint32_t, uint32_t received, uint32_t) {
            ++calls;
            lastReceived = received;
          }) != 0)
        std::printf("DownloadFile failed\n");
    }));
    bare = std::min(bare, Timed([&] {
      if (!BareDownload(url, path, true)) std::printf("bare download failed\n");
    }));
    bareWithoutState = std::min(bareWithoutState, Timed([&] {
      if (!BareDownload(url, path, false)) std::printf("bare download failed\n");
    }));
  }
  DeleteFileW(ToWide(path).c_str());
  std::printf("%-44s %10s %8s\n", ("20 MB from 127.0.0.1, best of " + std::to_string(runs)).c_str(), "ms", "ratio");
  std::printf("%-44s %10.1f\n", "DownloadFile with progress", withProgress * 1000);
  std::printf("%-44s %10.1f %8.3f  (goal at most 1.1)\n", "bare 16 KB reads, opened as DownloadFile opens",
              bare * 1000, withProgress / bare);
  std::printf("%-44s %10.1f %8.3f\n", "bare 16 KB reads, without the state query", bareWithoutState * 1000,
              withProgress / bareWithoutState);
  std::printf("progress calls per download: %llu, last received %llu\n",
              static_cast<unsigned long long>(calls / static_cast<uint64_t>(runs)),
              static_cast<unsigned long long>(lastReceived));
  return 0;
}
