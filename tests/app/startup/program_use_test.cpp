// The whole program as a person meets it: started with a settings folder the test prepares,
// driven from outside with real input and window messages, and read from the screen and
// from its settings file.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <random>
#include <string>

#include "app/startup/program_driver.h"
#include "support/child_process.h"
#include "support/pixels.h"
#include "app/shell/ringtone_files.h"
#include "support/test_windows.h"

namespace {

using namespace program_test;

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
