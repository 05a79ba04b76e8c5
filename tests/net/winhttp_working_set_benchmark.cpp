// What keeping WinHTTP loaded costs in working set. The same plain request to a local server is
// made side by side in one run: first with the DLL loaded for it and freed after it (as the
// clients once did, a few times over), then through the clients' loader, which keeps it.
// Prints the process's working set before any load, while the DLL is loaded for a request,
// once it is freed, and with the DLL kept; the cost is the kept figure less the freed one. Both requests
// resolve their host on the calling thread (no resolve time-out), so that nothing of the DLL
// runs on when it is freed and both leave the same threads behind. Last, for comparison, the
// figure after a request through the client itself (its relay, its lookup on a pool thread).
// Run by hand, not a test:
//   scripts/lib/wine-exec build/x86_64/tests/net/winhttp_working_set_benchmark.exe
//   scripts/lib/wine-exec32 build/i686-tests/tests/net/winhttp_working_set_benchmark.exe

#include <windows.h>
#include <winhttp.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/shell/delay_load.h"
#include "app/shell/text.h"
#include "net/http_request.h"
#include "net/local_http_server.h"
#include "net/winhttp_library.h"
#include "support/address_space.h"

namespace {

template <typename Function>
Function Find(HMODULE module, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// A GET of the address through the module's functions, its body read to the end.
bool PlainRequest(HMODULE module, const std::string& url, int resolveTimeoutMs) {
  const auto open = Find<decltype(&WinHttpOpen)>(module, "WinHttpOpen");
  const auto connect = Find<decltype(&WinHttpConnect)>(module, "WinHttpConnect");
  const auto openRequest = Find<decltype(&WinHttpOpenRequest)>(module, "WinHttpOpenRequest");
  const auto setTimeouts = Find<decltype(&WinHttpSetTimeouts)>(module, "WinHttpSetTimeouts");
  const auto send = Find<decltype(&WinHttpSendRequest)>(module, "WinHttpSendRequest");
  const auto receive = Find<decltype(&WinHttpReceiveResponse)>(module, "WinHttpReceiveResponse");
  const auto read = Find<decltype(&WinHttpReadData)>(module, "WinHttpReadData");
  const auto close = Find<decltype(&WinHttpCloseHandle)>(module, "WinHttpCloseHandle");
  if (!open || !connect || !openRequest || !setTimeouts || !send || !receive || !read || !close) return false;
  const std::string rest = url.substr(url.find("://") + 3);
  const std::string host = rest.substr(0, rest.find(':'));
  const int port = std::atoi(rest.c_str() + rest.find(':') + 1);
  const std::wstring object = ToWide(rest.substr(rest.find('/')));
  HINTERNET session = open(L"Bench", WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
  HINTERNET connection =
      session ? connect(session, ToWide(host).c_str(), static_cast<INTERNET_PORT>(port), 0) : nullptr;
  HINTERNET request = connection ? openRequest(connection, L"GET", object.c_str(), nullptr, WINHTTP_NO_REFERER,
                                               WINHTTP_DEFAULT_ACCEPT_TYPES, 0)
                                 : nullptr;
  bool ok = request && setTimeouts(request, resolveTimeoutMs, 5000, 5000, 5000) &&
            send(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0) &&
            receive(request, nullptr);
  char buffer[4096];
  DWORD got = 0;
  while (ok && read(request, buffer, sizeof buffer, &got) && got > 0) {
  }
  for (HINTERNET handle : {request, connection, session})
    if (handle) close(handle);
  return ok;
}

double Megabytes(std::size_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

}  // namespace

int main() {
  test::LocalHttpServer server([](const test::HttpExchange&) { return test::HttpReply::Text("hello"); });
  const std::string url = server.Url("/");
  if (GetModuleHandleW(L"winhttp.dll")) {
    std::printf("winhttp.dll is loaded before any request: nothing to measure\n");
    return 1;
  }
  const std::size_t before = test::OwnWorkingSet();

  // Loaded, used and freed a few times: the heap and the caches a first load leaves settle,
  // so that the freed figure is not flattered by them.
  constexpr int kCycles = 3;
  std::size_t inUse = 0, freed = 0;
  for (int cycle = 0; cycle < kCycles; ++cycle) {
    HMODULE module = LoadSystemLibrary(L"winhttp.dll");
    if (!module || !PlainRequest(module, url, 0)) {
      std::printf("the request with the DLL loaded for it failed\n");
      return 1;
    }
    inUse = test::OwnWorkingSet();
    FreeLibrary(module);
    if (GetModuleHandleW(L"winhttp.dll")) {
      std::printf("winhttp.dll stayed after its one reference was freed: nothing to compare\n");
      return 1;
    }
    freed = test::OwnWorkingSet();
  }

  {
    const WinHttpUse use;
    if (!use || !PlainRequest(GetModuleHandleW(L"winhttp.dll"), url, 0)) {
      std::printf("the request through the clients' loader failed\n");
      return 1;
    }
  }
  const std::size_t kept = test::OwnWorkingSet();
  if (HttpRequest(url).status != "200 OK") {
    std::printf("the request through the client failed\n");
    return 1;
  }
  const std::size_t client = test::OwnWorkingSet();

  std::printf("working set (%d-bit): %.2f MB before WinHTTP, %.2f MB with it loaded for a request (last of %d), "
              "%.2f MB once freed, %.2f MB with it kept after a request\n",
              static_cast<int>(sizeof(void*) * 8), Megabytes(before), Megabytes(inUse), kCycles, Megabytes(freed),
              Megabytes(kept));
  std::printf("keeping WinHTTP costs %.2f MB (kept less freed); %.2f MB after a request through the client\n",
              (static_cast<double>(kept) - static_cast<double>(freed)) / (1024.0 * 1024.0), Megabytes(client));
  return 0;
}
