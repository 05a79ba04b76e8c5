// The countdown window's speed and footprint, each against a bare baseline measured in the
// same run:
// - counting for 10 s: the timer messages of timer 1 and the presents of the digits per
//   second (one each is the goal), the process's processor time per second against a bare
//   layered window that draws the same three fields with GDI+ and presents once a second, and
//   the wake-ups of an idle window over 3 s (none), beside those of a bare layered window of
//   the same process;
// - one tick (the three fields updated and presented, as at the end of a message batch)
//   against the bare window's drawing and present of the whole window;
// - the program's start to the first picture of its main window on the screen against an empty Win32 window's,
//   the modules loaded by then, and the working set of both once they stand; beside them the
//   floor, a window that starts GDI+ and presents one layered picture of the same size, which
//   tells the platform's share of the ratios from the program's own, and the floor with the
//   platform calls of the start-up's server check (floor_check_window), which tells what the
//   platform keeps after them (TLS and crypto libraries, its thread pool) from what the
//   program keeps.
//   With the working set, the program's modules and threads at its read, and the modules that
//   came in after the window showed: what the start-up's server check still holds then.
// Given other builds of the program, it starts them too, in turn with this build in each
// round, and sets their starts side by side.
// Run by hand: scripts/lib/wine-exec build/x86_64/tests/app/countdown/countdown_benchmark.exe [OTHER.exe...]
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../../ui/forms/benchmark_library.h"
#include "app/countdown/countdown_clock.h"
#include "app/countdown/countdown_controller.h"
#include "app/countdown/countdown_links.h"
#include "app/countdown/main_window.h"
#include "app/countdown/main_window_settings.h"
#include "app/countdown/time_fields.h"
#include "app/countdown/toast.h"
#include "app/shell/message_dispatch.h"
#include "app/shell/message_loop.h"
#include "app/shell/program_constants.h"
#include "app/shell/settings_file.h"
#include "support/child_process.h"
#include "ui/core/component_registry.h"
#include "ui/core/fonts.h"
#include "ui/core/form_presenter.h"
#include "ui/core/library_window.h"
#include "ui/core/ui_library.h"
#include "ui/drawing/color_matrix.h"
#include "ui/drawing/gdip_owners.h"
#include "ui/drawing/glow_text.h"
#include "ui/drawing/image_strip.h"
#include "ui/value_controls/check_box.h"

using namespace Gdiplus::DllExports;
using test::Seconds;
using test::Time;

namespace {

class ManualClock final : public CountdownClock {
 public:
  int64_t NowMs() const override { return now; }
  int64_t now = 1'000'000;
};

// Counts the presents on their way to the system.
class CountingPresenter final : public FormPresenter {
 public:
  explicit CountingPresenter(FormPresenter& system) : system_(system) {}
  void PresentLayered(HWND window, HDC picture) override {
    ++count;
    system_.PresentLayered(window, picture);
  }
  void PresentLayeredAt(HWND window, HDC picture, POINT position, SIZE size, int alpha) override {
    ++count;
    system_.PresentLayeredAt(window, picture, position, size, alpha);
  }
  void CopyToWindow(HWND window, HDC picture, int width, int height, bool clientArea) override {
    ++count;
    system_.CopyToWindow(window, picture, width, height, clientArea);
  }
  void PresentLayeredArea(HWND window, HDC picture, const RECT& area) override {
    ++count;
    system_.PresentLayeredArea(window, picture, area);
  }
  void CopyAreaToWindow(HWND window, HDC picture, const RECT& area) override {
    ++count;
    system_.CopyAreaToWindow(window, picture, area);
  }
  int count = 0;

 private:
  FormPresenter& system_;
};

GlobalObjectSlot* const kGlobals[] = {&MainWindow,      &Toast,         &DefaultFont, &ComponentRegistry,
                                      &ComponentFontTable, &TintStreamImage, &TintImageSize, &CheckMarkStrip};

void BuildWindow(const std::string& settingsPath) {
  SettingsFilePath = settingsPath;
  DeleteFileA(settingsPath.c_str());
  ProductName = "Marlo倒计时";
  AppFontName = "微软雅黑";
  for (GlobalObjectSlot* slot : kGlobals) slot->Create();
  StartUiLibrary();
  BuildMainWindow();
  LoadMainWindowSettings();
}

// Dispatches what arrives for that long.
void Settle(ULONGLONG ms) {
  for (const ULONGLONG end = GetTickCount64() + ms; GetTickCount64() < end;) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchQueuedMessage(message);
  }
}

// The pointer off the window, whose hover tracking polls while the pointer rests on it. The
// pointer goes to the screen's corner as input, the way a person moves it (SetCursorPos left
// it where it was here); where the display keeps it even so, the window moves aside instead.
void MovePointerOff(HWND window) {
  INPUT move{};
  move.type = INPUT_MOUSE;
  move.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  SendInput(1, &move, sizeof(INPUT));
  POINT at{};
  for (const ULONGLONG end = GetTickCount64() + 1'000; GetTickCount64() < end;) {
    Settle(20);
    if (GetCursorPos(&at) && at.x == 0 && at.y == 0) return;
  }
  RECT placed{};
  if (!window || !GetWindowRect(window, &placed) || !PtInRect(&placed, at)) return;
  const int width = placed.right - placed.left;
  // Beside the pointer, on the side with room for the whole window.
  const int left = at.x - 20 >= width ? at.x - 20 - width : at.x + 20;
  SetWindowPos(window, nullptr, left, placed.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  Settle(100);
  GetWindowRect(window, &placed);
  if (PtInRect(&placed, at)) std::printf("(the pointer stayed on the window, at %ld,%ld)\n", at.x, at.y);
}

// The wake-ups of the thread over 3 s with nothing to do, and what woke it: a wake-up that
// finds no message was the platform's own (Wine's driver handling its display's events).
void MeasureIdle(const char* what) {
  int wakeUps = 0, empty = 0;
  std::map<std::string, int> causes;
  const ULONGLONG idleEnd = GetTickCount64() + 3'000;
  for (ULONGLONG now = GetTickCount64(); now < idleEnd; now = GetTickCount64()) {
    if (MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(idleEnd - now), QS_ALLINPUT) != WAIT_OBJECT_0)
      continue;
    ++wakeUps;
    bool any = false;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      any = true;
      char cause[160];
      char className[64] = "no window";
      if (message.hwnd) GetClassNameA(message.hwnd, className, sizeof className);
      std::snprintf(cause, sizeof cause, "msg 0x%04X%s to %s, id 0x%llX", message.message,
                    message.message == WM_TIMER ? (message.hwnd ? " (window timer)" : " (routine timer)") : "",
                    className, static_cast<unsigned long long>(message.wParam));
      ++causes[cause];
      DispatchQueuedMessage(message);
    }
    if (!any) ++empty;
  }
  std::printf("%s: %d wake-ups (goal: 0), %d of them with no message queued", what, wakeUps, empty);
  for (const auto& [cause, count] : causes) std::printf("; %s x%d", cause.c_str(), count);
  std::printf("\n");
}

// The same idle wait with only a bare layered window of this process standing, presented once
// and the pointer away: what the platform itself wakes the thread for.
void IdleOfABareWindow() {
  MovePointerOff(nullptr);
  HWND bare = CreateWindowExW(WS_EX_LAYERED | WS_EX_TOOLWINDOW, L"Static", L"", WS_POPUP | WS_VISIBLE, 40, 40, 900,
                              600, nullptr, nullptr, nullptr, nullptr);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP picture = CreateCompatibleBitmap(screen, 900, 600);
  HGDIOBJ old = SelectObject(dc, picture);
  POINT from{0, 0}, at{40, 40};
  SIZE size{900, 600};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 200, 0};
  UpdateLayeredWindow(bare, screen, &at, &size, dc, &from, 0, &blend, ULW_ALPHA);
  Settle(1000);
  MeasureIdle("a bare layered window, stopped 3 s");
  SelectObject(dc, old);
  DeleteObject(picture);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  DestroyWindow(bare);
}

// The baseline of the counting: a 900 x 600 layered window whose DIB gets the ground and the
// three pairs of digits in the same font, then goes to the screen whole.
class BareCountdown {
 public:
  BareCountdown() {
    window_ = CreateWindowExW(WS_EX_LAYERED | WS_EX_TOOLWINDOW, L"Static", L"", WS_POPUP | WS_VISIBLE, 40, 40, 900,
                              600, nullptr, nullptr, nullptr, nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 900;
    info.bmiHeader.biHeight = 600;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    screen_ = GetDC(nullptr);
    dc_ = CreateCompatibleDC(screen_);
    dib_ = CreateDIBSection(screen_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    old_ = SelectObject(dc_, dib_);
  }
  ~BareCountdown() {
    SelectObject(dc_, old_);
    DeleteObject(dib_);
    DeleteDC(dc_);
    ReleaseDC(nullptr, screen_);
    DestroyWindow(window_);
  }
  BareCountdown(const BareCountdown&) = delete;
  BareCountdown& operator=(const BareCountdown&) = delete;

  HWND Window() const { return window_; }

  void Tick() {
    --seconds_;
    Gdiplus::GpGraphics* graphics = nullptr;
    GdipCreateFromHDC(dc_, &graphics);
    GdipSetTextRenderingHint(graphics, Gdiplus::TextRenderingHintAntiAlias);
    GdipFillRectangleI(graphics, ground_.get(), 0, 0, 900, 600);
    const int64_t parts[] = {seconds_ / 3600, seconds_ % 3600 / 60, seconds_ % 60};
    for (int k = 0; k < 3; ++k) {
      wchar_t text[3] = {static_cast<wchar_t>(L'0' + parts[k] / 10), static_cast<wchar_t>(L'0' + parts[k] % 10), 0};
      Gdiplus::RectF box(180.0f + 195.0f * k, 226.0f, 250.0f, 200.0f);
      GdipDrawString(graphics, text, 2, font_.get(), &box, nullptr, ink_.get());
    }
    GdipDeleteGraphics(graphics);
    POINT from{0, 0}, at{40, 40};
    SIZE size{900, 600};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    UpdateLayeredWindow(window_, screen_, &at, &size, dc_, &from, 0, &blend, ULW_ALPHA);
  }

 private:
  HWND window_ = nullptr;
  HDC screen_ = nullptr;
  HDC dc_ = nullptr;
  HBITMAP dib_ = nullptr;
  HGDIOBJ old_ = nullptr;
  const OwnedGdipFont font_ = CreateGdipFont(AppFontName, 100, 1);
  const OwnedGdipBrush ground_ = NewSolidBrush(0xC85384F5);
  const OwnedGdipBrush ink_ = NewSolidBrush(0xFEFFFFFF);
  int64_t seconds_ = 7200;
};

// The process's processor time (kernel and user) so far, in seconds.
double ProcessorSeconds() {
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
  const auto seconds = [](const FILETIME& t) {
    return static_cast<double>((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7;
  };
  return seconds(kernel) + seconds(user);
}

// Dispatches for that long as the program's loop does, the end of each batch included; answers
// the processor time per second spent meanwhile.
double ProcessorPerSecondWhileDispatching(ULONGLONG ms, const std::function<void(const MSG&)>& seen) {
  const double cpuFrom = ProcessorSeconds();
  const ULONGLONG from = GetTickCount64();
  const ULONGLONG end = from + ms;
  for (ULONGLONG now = from; now < end; now = GetTickCount64()) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      seen(message);
      TranslateMessage(&message);
      DispatchQueuedMessage(message);
    }
    RunQueueEmptyRoutine();
  }
  return (ProcessorSeconds() - cpuFrom) / (static_cast<double>(GetTickCount64() - from) / 1000);
}

// The bare window counting with a window timer of one second, as long as the program counts.
double BareCountingProcessorPerSecond() {
  BareCountdown bare;
  bare.Tick();
  Settle(1000);
  constexpr UINT_PTR kBareTimer = 7;
  SetTimer(bare.Window(), kBareTimer, 1000, nullptr);
  const double perSecond = ProcessorPerSecondWhileDispatching(10'000, [&](const MSG& message) {
    if (message.message == WM_TIMER && message.hwnd == bare.Window() && message.wParam == kBareTimer) bare.Tick();
  });
  KillTimer(bare.Window(), kBareTimer);
  return perSecond;
}

// Counting with the real clock and timers: timer messages, presents and processor time per
// second, against the bare window counting in the same run.
void MeasureCounting(CountingPresenter& presenter) {
  MainWindowParts& w = *MainWindow;
  WriteSetting("yszsjm", "30");
  HWND window = w.form.GetHostWindow();
  MovePointerOff(window);
  Settle(1000);
  OnMainWindowPressed(EventArgs{reinterpret_cast<intptr_t>(window), w.startButton.GetComponentIndex()});
  // The start button's change of mark fades in over a few frames first.
  Settle(500);
  presenter.count = 0;
  int timerMessages = 0;
  const double ours = ProcessorPerSecondWhileDispatching(10'000, [&](const MSG& message) {
    if (message.message == WM_TIMER && message.hwnd == window && message.wParam == kCountdownTimerId) ++timerMessages;
  });
  std::printf("counting 10 s: %d timer messages, %d presents (goal: 10 and 10; each field that changes is one)\n",
              timerMessages, presenter.count);
  OnMainWindowPressed(EventArgs{reinterpret_cast<intptr_t>(window), w.resetLink.GetComponentIndex()});
  Settle(1000);
  // The window stopped and the pointer away, so that only the bare window works.
  const double bare = BareCountingProcessorPerSecond();
  std::printf("counting: %.2f ms of processor time per second against the bare window's %.2f ms: ratio %.2f "
              "(goal at most 1.3)\n",
              ours * 1000, bare * 1000, ours / bare);

  MeasureIdle("stopped 3 s");
}

// One tick through the window against the same digits drawn and presented by a bare window.
void MeasureTick(CountingPresenter& presenter) {
  constexpr int kTicks = 120;
  ManualClock clock;
  SetCountdownClockForTesting(&clock);
  class NoTimers final : public CountdownTimers {
   public:
    bool Set(HWND, UINT_PTR, UINT, TIMERPROC) override { return true; }
    bool Kill(HWND, UINT_PTR) override { return true; }
  } noTimers;
  SetCountdownTimersForTesting(&noTimers);
  MainWindowParts& w = *MainWindow;
  WriteSetting("yszsjxs", "02");
  HWND window = w.form.GetHostWindow();
  OnMainWindowPressed(EventArgs{reinterpret_cast<intptr_t>(window), w.startButton.GetComponentIndex()});
  // Each tick ends its batch as the loop does: what it changed is presented there.
  presenter.count = 0;
  const double ours = Time([&] {
    for (int i = 0; i < kTicks; ++i) {
      clock.now += 1000;
      OnCountdownTick();
      RunQueueEmptyRoutine();
    }
  });
  const int presents = presenter.count;
  BareCountdown bare;
  const double bareTime = Time([&] {
    for (int i = 0; i < kTicks; ++i) bare.Tick();
  });
  SetCountdownTimersForTesting(nullptr);
  SetCountdownClockForTesting(nullptr);
  std::printf("one tick with its present: %.3f ms against the bare window's %.3f ms: ratio %.2f (goal at most 1.5); "
              "%d presents in %d ticks\n",
              ours * 1000 / kTicks, bareTime * 1000 / kTicks, ours / bareTime, presents, kTicks);
}

struct StartFigures {
  double seconds = -1;  // to the first picture on the screen
  double shownSeconds = -1;
  SIZE_T workingSet = 0;
  int modules = 0;
  // Of the DLLs the program loads on first use, those already in when its window showed.
  std::string earlyLoaded;
  // At the working set's read: the modules and threads, and the modules that came in after
  // the window showed (the server check's, while anything still holds them).
  int modulesAtRead = 0;
  int threadsAtRead = 0;
  std::string laterLoaded;
};

int ThreadCount(DWORD process) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return -1;
  int count = 0;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
    if (entry.th32OwnerProcessID == process) ++count;
  CloseHandle(snapshot);
  return count;
}

std::set<std::string> ModuleNames(HANDLE process) {
  std::set<std::string> names;
  HMODULE modules[512];
  DWORD bytes = 0;
  if (!EnumProcessModulesEx(process, modules, sizeof modules, &bytes, LIST_MODULES_ALL)) return names;
  for (DWORD i = 0; i < bytes / sizeof(HMODULE) && i < 512; ++i) {
    char name[MAX_PATH] = {};
    if (GetModuleBaseNameA(process, modules[i], name, MAX_PATH)) names.insert(CharLowerA(name));
  }
  return names;
}

// The modules of the process, and which of the first-use DLLs are among them.
void CountModules(HANDLE process, StartFigures& figures) {
  HMODULE modules[512];
  DWORD bytes = 0;
  if (!EnumProcessModulesEx(process, modules, sizeof modules, &bytes, LIST_MODULES_ALL)) return;
  figures.modules = static_cast<int>(bytes / sizeof(HMODULE));
  for (int i = 0; i < figures.modules && i < 512; ++i) {
    char name[MAX_PATH] = {};
    if (!GetModuleBaseNameA(process, modules[i], name, MAX_PATH)) continue;
    for (const char* late : {"comctl32.dll", "comdlg32.dll", "crypt32.dll", "shell32.dll", "winhttp.dll", "wininet.dll", "winmm.dll",
                             "wintrust.dll"}) {
      if (lstrcmpiA(name, late) == 0) figures.earlyLoaded += std::string(" ") + late;
    }
  }
}

COLORREF ScreenPixel(POINT at) {
  HDC screen = GetDC(nullptr);
  const COLORREF pixel = GetPixel(screen, at.x, at.y);
  ReleaseDC(nullptr, screen);
  return pixel;
}

// From the start of the process until its window shows its first picture on the screen (read
// at the screen's centre, which each window covers), then its working set once it has settled.
// The time until the window is merely visible is kept beside it.
StartFigures MeasureStart(const std::wstring& exe, const wchar_t* className) {
  StartFigures figures;
  LARGE_INTEGER from, shown, to;
  const POINT centre{GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2};
  const COLORREF desktop = ScreenPixel(centre);
  QueryPerformanceCounter(&from);
  test::ChildProcess program;
  if (!program.Start(exe)) return figures;
  HWND window = nullptr;
  for (;;) {
    window = FindWindowW(className, nullptr);
    if (window && IsWindowVisible(window)) break;
    if (!program.Running()) return figures;
    Sleep(1);
  }
  QueryPerformanceCounter(&shown);
  figures.shownSeconds = Seconds(from, shown);
  // The window must cover the screen's centre, whose desktop pixel was read before it came.
  RECT bounds{};
  GetWindowRect(window, &bounds);
  if (!PtInRect(&bounds, centre)) return figures;
  // The screen keeps the last window's pixels where nothing covers it, and a window shows black
  // once mapped until its first picture comes: none of the three pictures is black there.
  bool mappedUnpainted = false;
  for (;;) {
    QueryPerformanceCounter(&to);
    const COLORREF pixel = ScreenPixel(centre);
    if (pixel == RGB(0, 0, 0)) mappedUnpainted = true;
    else if (pixel != desktop || mappedUnpainted) break;
    if (!program.Running() || Seconds(shown, to) > 10) return figures;
    Sleep(0);
  }
  figures.seconds = Seconds(from, to);
  CountModules(program.ProcessHandle(), figures);
  const std::set<std::string> atFirstPicture = ModuleNames(program.ProcessHandle());
  Sleep(1500);
  const std::set<std::string> read = ModuleNames(program.ProcessHandle());
  figures.modulesAtRead = static_cast<int>(read.size());
  figures.threadsAtRead = ThreadCount(program.ProcessId());
  for (const std::string& name : read)
    if (!atFirstPicture.count(name)) figures.laterLoaded += " " + name;
  PROCESS_MEMORY_COUNTERS counters{};
  if (GetProcessMemoryInfo(program.ProcessHandle(), &counters, sizeof counters)) figures.workingSet = counters.WorkingSetSize;
  program.PostQuit();
  program.Wait(20000);
  return figures;
}

std::wstring BesideThisProgram(const wchar_t* relative) {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path);
  folder.resize(folder.find_last_of(L"\\/") + 1);
  return folder + relative;
}

}  // namespace

// A build's starts in the rounds where builds are set side by side.
struct BuildStarts {
  std::wstring exe{};
  std::vector<double> start{}, shown{};  // to the first picture, to the visible window
  SIZE_T workingSet = 0;             // of the last round
  int fastest = 0;                   // rounds in which it started fastest
};

double Median(std::vector<double> values) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void PrintSideBySide(const std::vector<BuildStarts>& builds, double floorSeconds) {
  std::printf("builds side by side, each started in turn in each of %d rounds:\n",
              static_cast<int>(builds[0].start.size()));
  for (const BuildStarts& build : builds) {
    std::vector<double> painting;
    for (size_t i = 0; i < build.start.size(); ++i) painting.push_back(build.start[i] - build.shown[i]);
    const double best = *std::min_element(build.start.begin(), build.start.end());
    std::printf("  %ls: start to the first picture %.1f ms at best, %.1f ms median (best against the floor: ratio "
                "%.2f); from the visible window to its first picture %.1f ms median, %.1f ms at best; the fastest "
                "in %d rounds; working set %.1f MB; its median start against this build's: ratio %.3f\n",
                build.exe.c_str(), best * 1000, Median(build.start) * 1000, best / floorSeconds,
                Median(painting) * 1000, *std::min_element(painting.begin(), painting.end()) * 1000, build.fastest,
                static_cast<double>(build.workingSet) / (1 << 20), Median(build.start) / Median(builds[0].start));
  }
}

int main(int argc, char** argv) {
  // This build first, then the others given.
  std::vector<BuildStarts> builds{{.exe = test::ProgramExePath()}};
  for (int i = 1; i < argc; ++i) {
    wchar_t path[MAX_PATH] = {};
    MultiByteToWideChar(CP_ACP, 0, argv[i], -1, path, MAX_PATH);
    builds.push_back({.exe = path});
  }
  const bool sideBySide = builds.size() > 1;
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  const std::string settings = std::string(temp) + "countdown_benchmark.ini";
  IdleOfABareWindow();
  BuildWindow(settings);
  CountingPresenter presenter(CurrentFormPresenter());
  SetFormPresenterForTesting(&presenter);
  MeasureCounting(presenter);
  MeasureTick(presenter);
  SetFormPresenterForTesting(nullptr);
  DestroyWindow(MainWindow->form.GetHostWindow());
  for (GlobalObjectSlot* slot : kGlobals) slot->Destroy();
  DeleteFileA(settings.c_str());

  // Each started three times, one after the other; the fastest start counts.
  StartFigures program, empty, floor, floorCheck;
  const auto keep = [](StartFigures& best, const StartFigures& round) {
    if (round.seconds >= 0 && (best.seconds < 0 || round.seconds < best.seconds)) best.seconds = round.seconds;
    if (round.shownSeconds >= 0 && (best.shownSeconds < 0 || round.shownSeconds < best.shownSeconds))
      best.shownSeconds = round.shownSeconds;
    best.workingSet = round.workingSet;
    best.modules = round.modules;
    best.earlyLoaded = round.earlyLoaded;
    best.modulesAtRead = round.modulesAtRead;
    best.threadsAtRead = round.threadsAtRead;
    best.laterLoaded = round.laterLoaded;
  };
  const int rounds = sideBySide ? 15 : 3;
  for (int round = 0; round < rounds; ++round) {
    if (!sideBySide) {
      keep(program, MeasureStart(test::ProgramExePath(), L"marlobizhi"));
    } else {
      // Which goes first changes from round to round.
      std::vector<StartFigures> starts(builds.size());
      for (size_t turn = 0; turn < builds.size(); ++turn) {
        const size_t which = (turn + static_cast<size_t>(round)) % builds.size();
        starts[which] = MeasureStart(builds[which].exe, L"marlobizhi");
        if (starts[which].seconds < 0) {
          std::printf("start: %ls did not show its first picture in round %d\n", builds[which].exe.c_str(), round + 1);
          return 1;
        }
      }
      keep(program, starts[0]);
      size_t fastest = 0;
      for (size_t i = 0; i < builds.size(); ++i) {
        builds[i].start.push_back(starts[i].seconds);
        builds[i].shown.push_back(starts[i].shownSeconds);
        builds[i].workingSet = starts[i].workingSet;
        if (starts[i].seconds < starts[fastest].seconds) fastest = i;
      }
      ++builds[fastest].fastest;
      // The baselines in a few of the rounds only: their best is what counts.
      if (round % 5 != 0) continue;
    }
    keep(empty, MeasureStart(BesideThisProgram(L"empty_window.exe"), L"EmptyBaselineWindow"));
    keep(floor, MeasureStart(BesideThisProgram(L"floor_window.exe"), L"FloorBaselineWindow"));
    keep(floorCheck, MeasureStart(BesideThisProgram(L"floor_check_window.exe"), L"FloorCheckBaselineWindow"));
  }
  if (program.seconds < 0 || empty.seconds < 0 || floor.seconds < 0 || floorCheck.seconds < 0) {
    std::printf("start: a program did not show its window, or its first picture did not reach the screen's centre\n");
    return 1;
  }
  const auto megabytes = [](const StartFigures& figures) { return static_cast<double>(figures.workingSet) / (1 << 20); };
  std::printf("start to the first picture on the screen: %.0f ms against the empty window's %.0f ms: ratio %.2f "
              "(goal at most 1.5)\n",
              program.seconds * 1000, empty.seconds * 1000, program.seconds / empty.seconds);
  std::printf("  to the visible window, before its first picture: %.0f ms against %.0f ms: ratio %.2f\n",
              program.shownSeconds * 1000, empty.shownSeconds * 1000, program.shownSeconds / empty.shownSeconds);
  std::printf("  the floor (GDI+ started, one 900x600 layered picture presented): %.0f ms, ratio %.2f to the empty "
              "window; the program against the floor: ratio %.2f (goal at most 1.25)\n",
              floor.seconds * 1000, floor.seconds / empty.seconds, program.seconds / floor.seconds);
  std::printf("modules at the shown window: %d against the empty window's %d and the floor's %d; loaded before their "
              "first use:%s\n",
              program.modules, empty.modules, floor.modules,
              program.earlyLoaded.empty() ? " none" : program.earlyLoaded.c_str());
  std::printf("working set: %.1f MB against the empty window's %.1f MB: ratio %.2f (goal at most 1.5)\n",
              megabytes(program), megabytes(empty), megabytes(program) / megabytes(empty));
  std::printf("  the floor: %.1f MB, ratio %.2f to the empty window; the program against the floor: ratio %.2f "
              "(goal at most 1.3)\n",
              megabytes(floor), megabytes(floor) / megabytes(empty), megabytes(program) / megabytes(floor));
  std::printf("  the program at that read: %d modules, %d threads; modules loaded since its window showed:%s\n",
              program.modulesAtRead, program.threadsAtRead, program.laterLoaded.empty() ? " none" : program.laterLoaded.c_str());
  std::printf("  the floor with the server check's platform calls: %.1f MB, ratio %.2f to the floor; the program "
              "against it: ratio %.2f; it at that read: %d modules, %d threads; loaded since its window showed:%s\n",
              megabytes(floorCheck), megabytes(floorCheck) / megabytes(floor), megabytes(program) / megabytes(floorCheck),
              floorCheck.modulesAtRead, floorCheck.threadsAtRead,
              floorCheck.laterLoaded.empty() ? " none" : floorCheck.laterLoaded.c_str());
  std::printf("  its start to the first picture: %.0f ms, ratio %.2f to the floor's\n", floorCheck.seconds * 1000,
              floorCheck.seconds / floor.seconds);
  if (sideBySide) PrintSideBySide(builds, floor.seconds);
  return 0;
}
