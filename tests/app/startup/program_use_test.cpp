// The whole program as a person meets it: started with a settings folder the test prepares,
// driven from outside with real input and window messages, and read from the screen and
// from its settings file.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "app/shell/ringtone_files.h"
#include "support/child_process.h"
#include "support/pixels.h"
#include "support/test_windows.h"

namespace {

// Milliseconds on the monotonic clock.
double NowMs() {
  LARGE_INTEGER count, frequency;
  QueryPerformanceCounter(&count);
  QueryPerformanceFrequency(&frequency);
  return 1000.0 * static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Places in the main window (900 x 600), from its top left corner.
constexpr POINT kQuietSpot{100, 400};       // the ground, away from every control
constexpr POINT kTitle1{450, 100};
constexpr POINT kStartButton{450, 480};
constexpr POINT kMenuButton{751, 25};
constexpr POINT kMinimiseButton{790, 25};
constexpr POINT kCloseButton{868, 25};
constexpr RECT kTitle1Area{50, 70, 850, 130};
constexpr RECT kCaptionTabArea{715, 0, 900, 53};
constexpr RECT kTimePanelArea{170, 220, 730, 380};
// Within the time panel: the three fields and the four dots' centres.
constexpr RECT kFieldAreas[3] = {{10, 20, 160, 140}, {205, 20, 355, 140}, {400, 20, 550, 140}};
constexpr POINT kDotCentres[4] = {{183, 60}, {183, 100}, {378, 60}, {378, 100}};
// In the settings window: the opacity slider's thumb at the position 200 and its caption.
constexpr POINT kOpacityThumbAt200{308, 185};
constexpr RECT kOpacityCaptionArea{40, 170, 110, 200};

std::wstring SettingsFolder() {
  wchar_t appData[MAX_PATH];
  EXPECT_TRUE(SHGetSpecialFolderPathW(nullptr, appData, CSIDL_APPDATA, FALSE));
  return std::wstring(appData) + L"\\tessun\\Marlo倒计时\\";
}

std::wstring SettingsFile() { return SettingsFolder() + L"pelot.dll"; }

std::string Setting(const wchar_t* key) {
  std::vector<wchar_t> value(4096);
  GetPrivateProfileStringW(key, L"zhi", L"", value.data(), static_cast<DWORD>(value.size()), SettingsFile().c_str());
  std::string text;
  for (const wchar_t* c = value.data(); *c; ++c) text += static_cast<char>(*c);
  return text;
}

// The settings file as the test writes it: sections named after the keys, each with "zhi".
std::string SettingsText(std::initializer_list<std::pair<const char*, const char*>> values) {
  std::string text;
  for (const auto& [key, value] : values) text += std::string("[") + key + "]\r\nzhi=" + value + "\r\n";
  return text;
}

RECT Offset(const RECT& area, POINT origin) {
  return {area.left + origin.x, area.top + origin.y, area.right + origin.x, area.bottom + origin.y};
}

POINT Offset(POINT point, POINT origin) { return {point.x + origin.x, point.y + origin.y}; }

// Pixels whose channels differ by more than a little (antialiased edges may round apart).
int DifferingPixels(const test::PixelBuffer& a, const test::PixelBuffer& b) {
  if (a.width != b.width || a.height != b.height) return a.width * a.height + 1;
  int count = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) {
    const uint32_t x = a.pixels[i], y = b.pixels[i];
    for (int shift = 0; shift < 24; shift += 8) {
      const int difference = static_cast<int>((x >> shift) & 0xFF) - static_cast<int>((y >> shift) & 0xFF);
      if (difference > 24 || difference < -24) {
        ++count;
        break;
      }
    }
  }
  return count;
}

bool IsRed(uint32_t pixel) {
  const int red = (pixel >> 16) & 0xFF, green = (pixel >> 8) & 0xFF, blue = pixel & 0xFF;
  return red > 200 && green < 60 && blue < 60;
}

bool IsWhite(uint32_t pixel) {
  return ((pixel >> 16) & 0xFF) >= 0xE0 && ((pixel >> 8) & 0xFF) >= 0xE0 && (pixel & 0xFF) >= 0xE0;
}

int CountIn(const test::PixelBuffer& pixels, const RECT& area, const std::function<bool(uint32_t)>& test) {
  int count = 0;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) count += test(pixels.RgbAt(x, y)) ? 1 : 0;
  return count;
}

// Waits until the screen in the area has held still for a span of the real clock. Two equal
// reads in a row are not enough: on a loaded machine an animation can miss a frame between
// them and go on after. The program's animations step every 10 to 30 ms.
constexpr ULONGLONG kSteadySpanMs = 300;

bool WaitForSteadyPicture(const RECT& area, DWORD timeoutMs = 10000) {
  test::PixelBuffer last;
  ULONGLONG lastChange = GetTickCount64();
  return test::PumpUntil(
      [&] {
        test::PixelBuffer now = test::ReadScreenPixels(area);
        if (last.empty() || DifferingPixels(now, last) != 0) lastChange = GetTickCount64();
        last = std::move(now);
        return GetTickCount64() - lastChange >= kSteadySpanMs;
      },
      timeoutMs);
}

// The real pointer and keyboard, as a person uses them.
bool PointerTo(POINT screen) {
  test::SendPointerMove(screen);
  return test::PumpUntil(
      [&] {
        POINT now{};
        // Absolute input may round by a pixel.
        return GetCursorPos(&now) && std::abs(now.x - screen.x) <= 1 && std::abs(now.y - screen.y) <= 1;
      },
      3000);
}

void Click() {
  test::SendLeftButton(true);
  test::SendLeftButton(false);
}

void Key(WORD key) {
  INPUT strokes[2]{};
  strokes[0].type = strokes[1].type = INPUT_KEYBOARD;
  strokes[0].ki.wVk = strokes[1].ki.wVk = key;
  strokes[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, strokes, sizeof(INPUT));
}

// The program, started and shown; ended with the object if the test leaves it running.
class Program {
 public:
  bool Start(DWORD timeoutMs = 60000) {
    // Away from where the window comes: a control under the pointer would show its hover look.
    if (!PointerTo({2, 2})) return false;
    // What the screen shows where the window comes, centred, so that its first picture is known.
    const int left = (GetSystemMetrics(SM_CXSCREEN) - 900) / 2, top = (GetSystemMetrics(SM_CYSCREEN) - 600) / 2;
    const test::PixelBuffer desktop = test::ReadScreenPixels({left, top, left + 900, top + 600});
    if (!process_.Start(test::ProgramExePath())) return false;
    return test::PumpUntil([&] { return (window_ = VisibleWindowOfClass(L"marlobizhi")) != nullptr; }, timeoutMs) &&
           test::PumpUntil(
               [&] { return DifferingPixels(test::ReadScreenPixels(WindowArea()), desktop) > 900 * 600 / 2; },
               timeoutMs) &&
           WaitForSteadyPicture();
  }

  HWND window() const { return window_; }
  test::ChildProcess& process() { return process_; }
  POINT Origin() const {
    RECT placed{};
    GetWindowRect(window_, &placed);
    return {placed.left, placed.top};
  }
  RECT Area(const RECT& inWindow) const { return Offset(inWindow, Origin()); }
  POINT At(POINT inWindow) const { return Offset(inWindow, Origin()); }
  RECT WindowArea() const { return Area({0, 0, 900, 600}); }

  // A visible top-level window of the program whose class name starts so.
  HWND VisibleWindowOfClass(const std::wstring& classPrefix) const {
    struct Search {
      DWORD process;
      const std::wstring* prefix;
      HWND found;
    } search{process_.ProcessId(), &classPrefix, nullptr};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
          auto& s = *reinterpret_cast<Search*>(data);
          DWORD owner = 0;
          GetWindowThreadProcessId(window, &owner);
          wchar_t name[64] = {};
          GetClassNameW(window, name, 64);
          if (owner != s.process || !IsWindowVisible(window) || std::wstring(name).rfind(*s.prefix, 0) != 0) return TRUE;
          s.found = window;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
  }

  HWND VisibleWindowTitled(const wchar_t* title) const {
    for (HWND found = FindWindowExW(nullptr, nullptr, nullptr, title); found;
         found = FindWindowExW(nullptr, found, nullptr, title)) {
      DWORD owner = 0;
      GetWindowThreadProcessId(found, &owner);
      if (owner == process_.ProcessId() && IsWindowVisible(found)) return found;
    }
    return nullptr;
  }

  bool WaitForSteadyPicture() const { return ::WaitForSteadyPicture(WindowArea()); }

  // Waits until the screen in the area differs from the picture by more than that many pixels.
  static bool WaitForChange(const RECT& area, const test::PixelBuffer& before, int pixels = 0, DWORD timeoutMs = 5000) {
    return test::PumpUntil([&] { return DifferingPixels(test::ReadScreenPixels(area), before) > pixels; }, timeoutMs);
  }

  // The pointer over the window's ground: the caption tab and the control area show.
  bool Hover() {
    const test::PixelBuffer tab = test::ReadScreenPixels(Area(kCaptionTabArea));
    if (!PointerTo(At(kQuietSpot))) return false;
    WaitForChange(Area(kCaptionTabArea), tab, 0, 3000);  // already showing when nothing changes
    return WaitForSteadyPicture();
  }

  // A click on a caption button, the tab shown first by the pointer over the window.
  bool ClickCaptionButton(POINT button) {
    if (!Hover() || !PointerTo(At(button))) return false;
    Click();
    return true;
  }

  bool CloseByCaptionCross(DWORD timeoutMs = 20000) {
    return ClickCaptionButton(kCloseButton) && process_.Wait(timeoutMs) && process_.ExitCode() == 0;
  }

 private:
  test::ChildProcess process_;
  HWND window_ = nullptr;
};

class ProgramUse : public testing::Test {
 protected:
  ProgramUse() : folder_(SettingsFolder()) { test::RemoveFolder(folder_); }
  ~ProgramUse() override { test::RemoveFolder(folder_); }

  void PrepareSettings(const std::string& bytes) {
    ASSERT_EQ(SHCreateDirectoryExW(nullptr, folder_.c_str(), nullptr), ERROR_SUCCESS);
    ASSERT_TRUE(test::WriteFileBytes(SettingsFile(), bytes));
  }

  const std::wstring folder_;
};

TEST_F(ProgramUse, AWindowRestoredFromOutsideAfterTheMinimiseLooksAsBeforeAndStillCloses) {
  Program program;
  ASSERT_TRUE(program.Start());
  ASSERT_TRUE(program.Hover());
  const test::PixelBuffer before = test::ReadScreenPixels(program.WindowArea());
  test::SaveScreenshot(before, "program_before_minimise");

  ASSERT_TRUE(program.ClickCaptionButton(kMinimiseButton));
  ASSERT_TRUE(test::PumpUntil([&] { return IsIconic(program.window()) != FALSE; }, 5000));
  // What a taskbar or a window switcher does.
  ShowWindow(program.window(), SW_RESTORE);
  ASSERT_TRUE(test::PumpUntil([&] { return !IsIconic(program.window()); }, 5000));
  RECT placed{};
  GetWindowRect(program.window(), &placed);
  EXPECT_EQ(placed.right - placed.left, 900);
  EXPECT_EQ(placed.bottom - placed.top, 600);

  // The pointer comes back over the ground, where it was for the first picture.
  PointerTo(program.At({kQuietSpot.x + 5, kQuietSpot.y}));
  PointerTo(program.At(kQuietSpot));
  // Fields, buttons and the caption tab where they were: a few edge pixels may round apart.
  const bool same = test::PumpUntil(
      [&] { return DifferingPixels(test::ReadScreenPixels(program.WindowArea()), before) < 50; }, 5000);
  test::SaveScreenScreenshot("program_restored");
  EXPECT_TRUE(same) << DifferingPixels(test::ReadScreenPixels(program.WindowArea()), before) << " pixels differ";

  EXPECT_TRUE(program.CloseByCaptionCross());
}

// The roads by which a person, the system or another program ends the program in order.
struct OrderlyEnd {
  const char* name;
  std::function<void(Program&)> send;
};

void PrintTo(const OrderlyEnd& road, std::ostream* out) { *out << road.name; }

class ProgramEndedInOrder : public ProgramUse, public testing::WithParamInterface<OrderlyEnd> {};

TEST_P(ProgramEndedInOrder, KeepsTheTitleAndOpacityTheUserChanged) {
  PrepareSettings(SettingsText({{"btwb1", "T1"}, {"btwb2", "T2"}, {"cktmd", "200"}}));
  Program program;
  ASSERT_TRUE(program.Start());

  // The keys go to the foreground window, which a window switcher or a click makes it.
  SetForegroundWindow(program.window());
  ASSERT_TRUE(test::PumpUntil([&] { return GetForegroundWindow() == program.window(); }, 5000));
  // The first title: a click into it, the caret to its end, three letters, each seen drawn.
  ASSERT_TRUE(PointerTo(program.At(kTitle1)));
  Click();
  Key(VK_END);
  ASSERT_TRUE(WaitForSteadyPicture(program.Area(kTitle1Area)));
  for (WORD letter : {'X', 'Y', 'Z'}) {
    const test::PixelBuffer title = test::ReadScreenPixels(program.Area(kTitle1Area));
    Key(letter);
    // More than the caret's blink: the centred text moves.
    ASSERT_TRUE(Program::WaitForChange(program.Area(kTitle1Area), title, 120)) << static_cast<char>(letter);
  }

  // The opacity: the main menu's first item opens the settings window, whose slider is dragged.
  ASSERT_TRUE(program.ClickCaptionButton(kMenuButton));
  HWND menu = nullptr;
  ASSERT_TRUE(test::PumpUntil([&] { return (menu = program.VisibleWindowOfClass(L"MeCDck_")) != nullptr; }, 5000));
  RECT menuPlace{};
  GetWindowRect(menu, &menuPlace);
  // Visible to the program is not yet on the screen: the menu, made at its first show, may still
  // be mapped when the pointer arrives, and the move and the click would go to the window below.
  ASSERT_TRUE(WaitForSteadyPicture(menuPlace));
  ASSERT_TRUE(PointerTo({menuPlace.left + 75, menuPlace.top + 20}));
  Click();
  HWND settings = nullptr;
  ASSERT_TRUE(test::PumpUntil([&] { return (settings = program.VisibleWindowTitled(L"设置")) != nullptr; }, 5000));
  RECT settingsPlace{};
  GetWindowRect(settings, &settingsPlace);
  ASSERT_TRUE(WaitForSteadyPicture(settingsPlace));
  GetWindowRect(settings, &settingsPlace);
  const POINT origin{settingsPlace.left, settingsPlace.top};
  const RECT caption = Offset(kOpacityCaptionArea, origin);
  const test::PixelBuffer captionBefore = test::ReadScreenPixels(caption);
  const POINT thumb = Offset(kOpacityThumbAt200, origin);
  ASSERT_TRUE(PointerTo(thumb));
  test::SendLeftButton(true);
  // The first step shows in the caption's number: the thumb was taken.
  ASSERT_TRUE(PointerTo({thumb.x - 10, thumb.y}));
  ASSERT_TRUE(Program::WaitForChange(caption, captionBefore));
  for (int step = 2; step <= 10; ++step) ASSERT_TRUE(PointerTo({thumb.x - 10 * step, thumb.y}));
  test::SendLeftButton(false);
  ASSERT_TRUE(WaitForSteadyPicture(caption));

  // Input is taken after posted messages: the pointer back over the main window, seen there,
  // proves the drag handled before the end is sent.
  ASSERT_TRUE(program.Hover());
  GetParam().send(program);
  EXPECT_TRUE(test::PumpUntil([] { return Setting(L"btwb1") == "T1xyz"; }, 20000)) << Setting(L"btwb1");
  EXPECT_EQ(Setting(L"btwb2"), "T2");
  const int opacity = std::atoi(Setting(L"cktmd").c_str());
  EXPECT_GE(opacity, 1);
  EXPECT_LE(opacity, 150) << "the thumb was dragged 100 pixels toward the minimum";
  // An orderly end, as by the caption's cross.
  EXPECT_TRUE(program.process().Wait(20000));
  EXPECT_EQ(program.process().ExitCode(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Roads, ProgramEndedInOrder,
    testing::Values(OrderlyEnd{"CaptionCross", [](Program& program) { program.ClickCaptionButton(kCloseButton); }},
                    OrderlyEnd{"WmClose", [](Program& program) { PostMessageW(program.window(), WM_CLOSE, 0, 0); }},
                    OrderlyEnd{"WmEndSession",
                               [](Program& program) {
                                 DWORD_PTR answer = 0;
                                 SendMessageTimeoutW(program.window(), WM_QUERYENDSESSION, 0, 0, SMTO_ABORTIFHUNG,
                                                     10000, &answer);
                                 SendMessageTimeoutW(program.window(), WM_ENDSESSION, TRUE, 0, SMTO_ABORTIFHUNG, 10000,
                                                     &answer);
                               }}),
    [](const testing::TestParamInfo<OrderlyEnd>& road) { return std::string(road.param.name); });

TEST_F(ProgramUse, ACountdownReachesZeroOnTimeTurnsAllRedAndCountsTheOvertime) {
  // The ringtone on, as by default: its start must not hold back the zero.
  PrepareSettings(SettingsText({{"yszsjxs", "00"}, {"yszsjfz", "00"}, {"yszsjm", "03"}}));
  Program program;
  ASSERT_TRUE(program.Start());
  ASSERT_TRUE(program.Hover());
  const RECT panel = program.Area(kTimePanelArea);
  auto part = [](const test::PixelBuffer& whole, const RECT& area) {
    test::PixelBuffer cut;
    cut.width = area.right - area.left;
    cut.height = area.bottom - area.top;
    for (int y = area.top; y < area.bottom; ++y)
      for (int x = area.left; x < area.right; ++x) cut.pixels.push_back(whole.At(x, y));
    return cut;
  };
  const RECT& minutes = kFieldAreas[1];
  const RECT& seconds = kFieldAreas[2];
  auto redIn = [](const test::PixelBuffer& whole, const RECT& area) { return CountIn(whole, area, IsRed); };
  // "00" in the seconds: the minutes' picture (they show "00" all along), or red.
  auto showsZero = [&](const test::PixelBuffer& whole) {
    return redIn(whole, seconds) > 200 || DifferingPixels(part(whole, seconds), part(whole, minutes)) < 20;
  };
  auto allRed = [&](const test::PixelBuffer& whole) {
    for (const RECT& field : kFieldAreas)
      if (redIn(whole, field) < 200 || CountIn(whole, field, IsWhite) > 0) return false;
    for (const POINT& dot : kDotCentres)
      if (!IsRed(whole.RgbAt(dot.x, dot.y))) return false;
    return true;
  };

  ASSERT_TRUE(PointerTo(program.At(kStartButton)));
  Click();
  // The last second's time on the screen, told from samples that may come late under load: it
  // showed from no later than its first sample's end until no earlier than its last sample's
  // start, so lastSeen - firstSeen never overstates it; zero's first sample bounds it above.
  test::PixelBuffer shown = part(test::ReadScreenPixels(panel), seconds);
  double firstSeen = NowMs(), lastSeen = firstSeen, zero = 0;
  ASSERT_TRUE(test::PumpUntil(
      [&] {
        const double before = NowMs();
        const test::PixelBuffer now = test::ReadScreenPixels(panel);
        const double after = NowMs();
        test::PixelBuffer field = part(now, seconds);
        if (DifferingPixels(field, shown) == 0) {
          lastSeen = before;
          return false;
        }
        shown = std::move(field);
        if (showsZero(now)) {
          zero = after;
          return true;
        }
        firstSeen = lastSeen = after;
        return false;
      },
      8000));
  std::printf("the last second showed for %.0f to %.0f ms\n", lastSeen - firstSeen, zero - firstSeen);
  EXPECT_LE(lastSeen - firstSeen, 1100.0) << "ms from the last second to zero";

  // The finished look follows zero by the end sequence's pause of 200 ms.
  test::PixelBuffer finished;
  EXPECT_TRUE(test::PumpUntil([&] { return allRed(finished = test::ReadScreenPixels(panel)); }, 1500));
  test::SaveScreenScreenshot("program_finished");
  for (const RECT& field : kFieldAreas) {
    EXPECT_GT(redIn(finished, field), 200) << "field at " << field.left;
    EXPECT_EQ(CountIn(finished, field, IsWhite), 0) << "field at " << field.left;
  }
  for (const POINT& dot : kDotCentres) EXPECT_TRUE(IsRed(finished.RgbAt(dot.x, dot.y))) << "dot at " << dot.x;

  // The overtime counts up, still red.
  const test::PixelBuffer atZero = part(finished, seconds);
  test::PixelBuffer overtime;
  ASSERT_TRUE(test::PumpUntil(
      [&] {
        overtime = test::ReadScreenPixels(panel);
        return DifferingPixels(part(overtime, seconds), atZero) > 0;
      },
      2000));
  EXPECT_GT(redIn(overtime, seconds), 200);
  EXPECT_TRUE(program.CloseByCaptionCross());
}

// Bytes that look like nothing, the same at every run.
std::string NoiseBytes(size_t size, uint32_t seed) {
  std::mt19937 generator(seed);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(generator() & 0xFF);
  return bytes;
}

TEST_F(ProgramUse, ADamagedSettingsFileShowsTheDefaultsAndKeepsTheValidKeys) {
  // The picture of a first start, to compare with.
  test::PixelBuffer defaults;
  {
    Program program;
    ASSERT_TRUE(program.Start());
    defaults = test::ReadScreenPixels(program.WindowArea());
    test::SaveScreenshot(defaults, "program_defaults");
    ASSERT_TRUE(program.CloseByCaptionCross());
  }
  const std::string valid = SettingsText({{"wchzdtx", "jia"}});
  const struct {
    const char* name;
    std::string bytes;
  } damaged[] = {
      {"random bytes", NoiseBytes(65536, 43) + "\r\n" + valid},
      {"40 MB", valid + std::string(40 << 20, 'x') + "\r\n"},
      {"wrong values", valid + SettingsText({{"ysz1", "-5"},
                                             {"ysz2", "99999999999"},
                                             {"bqztys", "red"},
                                             {"cktmd", "abc"},
                                             {"mblxg", "\x01\x02"},
                                             {"szxzk2", "zhenjia"},
                                             {"szxzk3", ""},
                                             {"mp3lj", "C:\\no\\such\\ringtone.mp3"}})},
  };
  for (const auto& [name, bytes] : damaged) {
    SCOPED_TRACE(name);
    test::RemoveFolder(folder_);
    PrepareSettings(bytes);
    Program program;
    const double started = NowMs();
    // Each read and write of a 40 MB settings file is slow: on a loaded machine a start takes minutes.
    ASSERT_TRUE(program.Start(240000));
    std::printf("%s: shown after %.0f ms\n", name, NowMs() - started);
    const test::PixelBuffer shown = test::ReadScreenPixels(program.WindowArea());
    if (DifferingPixels(shown, defaults) >= 50) test::SaveScreenshot(shown, "program_damaged");
    EXPECT_LT(DifferingPixels(shown, defaults), 50);
    // Writing back to a 40 MB file takes its time.
    ASSERT_TRUE(program.CloseByCaptionCross(240000));
    EXPECT_EQ(Setting(L"wchzdtx"), "jia");
    EXPECT_EQ(Setting(L"cktmd"), "200");
    EXPECT_EQ(Setting(L"ysz1"), "16090195");
    EXPECT_EQ(Setting(L"ysz2"), "16777215");
    EXPECT_EQ(Setting(L"yszsjm"), "60");
  }
}

TEST_F(ProgramUse, ASecondStartEndsWithZeroAndTheFirstKeepsRunning) {
  Program first;
  ASSERT_TRUE(first.Start());
  test::ChildProcess second;
  ASSERT_TRUE(second.Start(test::ProgramExePath()));
  ASSERT_TRUE(second.Wait(20000));
  EXPECT_EQ(second.ExitCode(), 0u);
  EXPECT_TRUE(first.process().Running());
  EXPECT_TRUE(IsWindowVisible(first.window()));
  DWORD_PTR answer = 0;
  EXPECT_NE(SendMessageTimeoutW(first.window(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer), 0);
  EXPECT_TRUE(first.CloseByCaptionCross());
}

}  // namespace
