// Start to the main window's first frame with the server check against a silent server (it
// accepts and never answers) and against a refused port, each against the same start with
// the check turned off. Run by hand; prints the figures.
#include <windows.h>
#include <winsock2.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "app/countdown/main_window.h"
#include "app/countdown/main_window_settings.h"
#include "app/countdown/toast.h"
#include "app/shell/message_loop.h"
#include "app/shell/program_constants.h"
#include "app/update/startup_update_check.h"
#include "app/update/update_window.h"
#include "net/address_policy.h"
#include "support/child_process.h"
#include "ui/core/component_registry.h"
#include "ui/core/fonts.h"
#include "ui/core/ui_library.h"
#include "ui/drawing/color_matrix.h"
#include "ui/drawing/image_strip.h"
#include "ui/value_controls/check_box.h"

namespace {

// The program's start-up road from its globals to the message loop, with the check's server
// given (empty: no check).
int RunChild(const std::string& serverUrl) {
  for (GlobalObjectSlot* slot : {static_cast<GlobalObjectSlot*>(&MainWindow), static_cast<GlobalObjectSlot*>(&Toast),
                                 static_cast<GlobalObjectSlot*>(&UpdateWindowObject), static_cast<GlobalObjectSlot*>(&DefaultFont),
                                 static_cast<GlobalObjectSlot*>(&ComponentRegistry),
                                 static_cast<GlobalObjectSlot*>(&ComponentFontTable),
                                 static_cast<GlobalObjectSlot*>(&TintStreamImage),
                                 static_cast<GlobalObjectSlot*>(&TintImageSize),
                                 static_cast<GlobalObjectSlot*>(&CheckMarkStrip)})
    slot->Create();
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  SettingsFolder = temp;
  SettingsFilePath = std::string(temp) + "startup_check_benchmark.ini";
  ProductName = "Marlo倒计时";
  AppFontName = "微软雅黑";
  ThemeColor = 0xF58453;
  AppVersion = "2.01";
  StartUiLibrary();
  BuildMainWindow();
  LoadMainWindowSettings();
  static StartupUpdateCheck check;
  if (!serverUrl.empty()) {
    AllowLoopbackHttpForTesting(true);
    ServerApiSettings settings{.baseUrl = serverUrl,
                               .appId = "1",
                               .apiKey = "0123456789abcdef0123456789abcdef",
                               .apiSecret = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345",
                               .timePageUrl = serverUrl + "/time"};
    check.Start(settings, MainWindow->form.GetHostWindow(), [](const UpdateInfo&) {});
  }
  RunMessageLoop(MessageLoopMode::Plain);
  // As the program ends: at once, without waiting for the check.
  ExitProcess(0);
}

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

struct Search {
  DWORD process;
  bool found;
};

BOOL CALLBACK FindShownMainWindow(HWND window, LPARAM parameter) {
  auto* search = reinterpret_cast<Search*>(parameter);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  wchar_t name[32] = {};
  GetClassNameW(window, name, 32);
  if (process == search->process && std::wcscmp(name, L"marlobizhi") == 0 && IsWindowVisible(window)) {
    search->found = true;
    return FALSE;
  }
  return TRUE;
}

// From the start of the process until its main window stands shown; -1 when it never does.
double MeasureStart(const std::wstring& arguments) {
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  LARGE_INTEGER from, to;
  QueryPerformanceCounter(&from);
  test::ChildProcess child;
  if (!child.Start(self, arguments)) return -1;
  Search search{child.ProcessId(), false};
  while (!search.found) {
    EnumWindows(FindShownMainWindow, reinterpret_cast<LPARAM>(&search));
    if (search.found) break;
    if (!child.Running()) return -1;
    Sleep(1);
  }
  QueryPerformanceCounter(&to);
  child.PostQuit();
  child.Wait(20000);
  return Seconds(from, to);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::string(argv[1]) == "--child") return RunChild(argc >= 3 ? argv[2] : "");

  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
  // A silent server: connections wait in the backlog of a socket that never accepts.
  SOCKET silent = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address);
  listen(silent, 16);
  int length = sizeof address;
  getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length);
  const std::wstring silentUrl = L"http://127.0.0.1:" + std::to_wstring(ntohs(address.sin_port));
  // A refused one: a port bound by nobody once this socket is closed.
  SOCKET probe = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  address.sin_port = 0;
  bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
  closesocket(probe);
  const std::wstring refusedUrl = L"http://127.0.0.1:" + std::to_wstring(ntohs(address.sin_port));

  // Rounds alternate the three starts; the fastest of each counts.
  double off = -1, withSilent = -1, withRefused = -1;
  const auto keepBest = [](double& best, double value) {
    if (value >= 0 && (best < 0 || value < best)) best = value;
  };
  for (int round = 0; round < 7; ++round) {
    keepBest(off, MeasureStart(L"--child"));
    keepBest(withSilent, MeasureStart(L"--child " + silentUrl));
    keepBest(withRefused, MeasureStart(L"--child " + refusedUrl));
  }
  closesocket(silent);
  WSACleanup();
  if (off < 0 || withSilent < 0 || withRefused < 0) {
    std::printf("start: a child did not show its window\n");
    return 1;
  }
  std::printf("start to the main window, silent server: %.0f ms against %.0f ms without the check: ratio %.3f (goal at most 1.05)\n",
              withSilent * 1000, off * 1000, withSilent / off);
  std::printf("start to the main window, refused server: %.0f ms against %.0f ms without the check: ratio %.3f (goal at most 1.05)\n",
              withRefused * 1000, off * 1000, withRefused / off);
  return 0;
}
