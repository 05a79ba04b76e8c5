// The whole program as a person meets it: started with a settings folder the test prepares,
// driven from outside with real input and window messages, and read from the screen and
// from its settings file.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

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
  // The menu, made at its first show, may still be mapped when the pointer arrives, and the move
  // and the click would go to the window below.
  HWND menu = program.ShownMainMenu();
  ASSERT_TRUE(menu);
  RECT menuPlace{};
  GetWindowRect(menu, &menuPlace);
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

// A picture the screen showed in an area, and when, told from samples that may come late
// under load: it was on the screen from no later than the end of its first sample until no
// earlier than the start of its last. It came after the start of the previous picture's last
// sample, so a change lies between that and the end of its own first sample.
struct SeenPicture {
  test::PixelBuffer pixels;
  double firstEnd = 0, lastStart = 0;
};

// Samples the area until `done` holds for the pictures seen, or the time is out; each new
// picture is the area differing from the last one in the part `watched` (within the area). A
// sample reads only the watched part, with no pause between samples: the time between two
// samples is how closely a change is placed. The whole area is read once a change is seen,
// after the sample that placed it.
bool SamplePictures(const RECT& area, const RECT& watched, std::vector<SeenPicture>& seen, DWORD timeoutMs,
                    const std::function<bool(const std::vector<SeenPicture>&)>& done) {
  const RECT watchedOnScreen = Offset(watched, {area.left, area.top});
  test::PixelBuffer last = seen.empty() ? test::PixelBuffer{} : test::PartOf(seen.back().pixels, watched);
  for (const double end = NowMs() + timeoutMs; NowMs() < end;) {
    const double before = NowMs();
    test::PixelBuffer now = test::ReadScreenPixels(watchedOnScreen);
    const double after = NowMs();
    if (!seen.empty() && DifferingPixels(now, last) == 0) {
      seen.back().lastStart = before;
      continue;
    }
    last = std::move(now);
    seen.push_back({test::ReadScreenPixels(area), after, before});
    if (done(seen)) return true;
  }
  return false;
}

TEST_F(ProgramUse, ZeroShowsForOneSecondTurnsAllRedWithinItAndTheOvertimeTicksOnTheCountdownsSeconds) {
  // The ringtone on, as by default: its start must hold back no picture.
  PrepareSettings(SettingsText({{"yszsjxs", "00"}, {"yszsjfz", "00"}, {"yszsjm", "03"}}));
  Program program;
  ASSERT_TRUE(program.Start());
  ASSERT_TRUE(program.Hover());
  const RECT panel = program.Area(kTimePanelArea);
  const RECT& minutes = kFieldAreas[1];
  const RECT& seconds = kFieldAreas[2];
  auto redIn = [](const test::PixelBuffer& whole, const RECT& area) { return CountIn(whole, area, IsRed); };
  // "00" in the seconds: the minutes' picture, as they show "00" all along in the same colour.
  auto showsZero = [&](const test::PixelBuffer& whole) {
    return DifferingPixels(test::PartOf(whole, seconds), test::PartOf(whole, minutes)) < 20;
  };
  auto isRed = [&](const test::PixelBuffer& whole) { return redIn(whole, seconds) > 200; };
  auto allRed = [&](const test::PixelBuffer& whole) {
    for (const RECT& field : kFieldAreas)
      if (redIn(whole, field) < 200 || CountIn(whole, field, IsWhite) > 0) return false;
    for (const POINT& dot : kDotCentres)
      if (!IsRed(whole.RgbAt(dot.x, dot.y))) return false;
    return true;
  };

  ASSERT_TRUE(PointerTo(program.At(kStartButton)));
  Click();
  // Until the overtime's second second: two red pictures that are not zero.
  std::vector<SeenPicture> seen;
  seen.push_back({test::ReadScreenPixels(panel), NowMs(), NowMs()});
  const bool sampled = SamplePictures(panel, seconds, seen, 12000, [&](const std::vector<SeenPicture>& pictures) {
    int overtime = 0;
    for (const SeenPicture& picture : pictures) overtime += isRed(picture.pixels) && !showsZero(picture.pixels);
    return overtime == 2;
  });
  test::SaveScreenScreenshot("program_overtime");
  ASSERT_TRUE(sampled) << seen.size() << " pictures seen";

  // The pictures: ... "01", "00" (white, then red), overtime "01", "02".
  const auto found = [&](size_t from, const std::function<bool(const test::PixelBuffer&)>& test) {
    for (size_t i = from; i < seen.size(); ++i)
      if (test(seen[i].pixels)) return i;
    return seen.size();
  };
  const size_t zero = found(0, showsZero);
  const size_t redZero = found(zero, [&](const test::PixelBuffer& p) { return showsZero(p) && isRed(p); });
  const size_t overtime1 = found(redZero, [&](const test::PixelBuffer& p) { return !showsZero(p); });
  const size_t overtime2 = overtime1 + 1;
  ASSERT_GE(zero, 2u) << "the last two seconds seen";
  ASSERT_LT(redZero, overtime1) << "the finished look comes within zero's second";
  ASSERT_LT(overtime2, seen.size());
  test::SaveScreenshot(seen[redZero].pixels, "program_finished");
  EXPECT_TRUE(allRed(seen[redZero].pixels)) << "digits and dots all red";
  EXPECT_TRUE(isRed(seen[overtime1].pixels) && isRed(seen[overtime2].pixels)) << "the overtime counts in red";

  // A change to picture i happened within [the previous picture's last start, its first end];
  // from the change to picture `from` to that to picture `to` lasted at least `shortest` and at
  // most `longest`. Each span is held to 50 ms of what it should last by both.
  const auto earliest = [&](size_t i) { return seen[i - 1].lastStart; };
  const auto latest = [&](size_t i) { return seen[i].firstEnd; };
  const auto expectLasting = [&](size_t from, size_t to, double due, const std::string& what) {
    const double shortest = earliest(to) - latest(from), longest = latest(to) - earliest(from);
    std::printf("%s: %.0f to %.0f ms\n", what.c_str(), shortest, longest);
    EXPECT_GE(shortest, due - 50) << what << ": ms at least";
    EXPECT_LE(longest, due + 50) << what << ": ms at most";
  };
  const size_t lastSecond = zero - 1;
  expectLasting(lastSecond, zero, 1000, "the last second");
  expectLasting(zero, overtime1, 1000, "zero");
  // Each overtime second on the countdown's own boundaries, seen from its last two: the change
  // to "01" one second before the deadline and to "00" at it.
  for (const auto& [change, second] : {std::pair<size_t, int>{lastSecond, -1}, std::pair<size_t, int>{zero, 0}})
    for (const auto& [overtime, count] : {std::pair<size_t, int>{overtime1, 1}, std::pair<size_t, int>{overtime2, 2}})
      expectLasting(change, overtime, 1000.0 * (count - second),
                    "from " + std::to_string(second) + " to overtime " + std::to_string(count));
  EXPECT_TRUE(program.CloseByCaptionCross());
}

TEST_F(ProgramUse, AStartShowsTheSavedPresetAtThePressNotAnUnsavedTypedValue) {
  PrepareSettings(SettingsText({{"yszsjxs", "00"}, {"yszsjfz", "00"}, {"yszsjm", "45"}}));
  Program program;
  ASSERT_TRUE(program.Start());
  ASSERT_TRUE(program.Hover());
  const RECT field = program.Area(kSecondsFieldArea);
  const test::PixelBuffer preset = test::ReadScreenPixels(field);
  // "30" typed into the seconds, not saved with "修改时间".
  SetForegroundWindow(program.window());
  ASSERT_TRUE(test::PumpUntil([&] { return GetForegroundWindow() == program.window(); }, 5000));
  ASSERT_TRUE(PointerTo(program.At(kSecondsField)));
  Click();
  Key(VK_END);
  // Each key seen drawn: more than the caret's blink changes.
  constexpr int kCaret = 400;
  for (const WORD key : {WORD{VK_BACK}, WORD{VK_BACK}, WORD{'3'}, WORD{'0'}}) {
    const test::PixelBuffer before = test::ReadScreenPixels(field);
    Key(key);
    ASSERT_TRUE(Program::WaitForChange(field, before, kCaret)) << "key " << key;
  }
  const test::PixelBuffer typed = test::ReadScreenPixels(field);
  ASSERT_GT(DifferingPixels(typed, preset), 2 * kCaret);

  ASSERT_TRUE(PointerTo(program.At(kStartButton)));
  // Both the field and the start button, in one picture.
  const RECT watched = program.Area({kStartButtonArea.left, kSecondsFieldArea.top, kSecondsFieldArea.right, kStartButtonArea.bottom});
  const RECT fieldPart = Offset(kSecondsFieldArea, {-kStartButtonArea.left, -kSecondsFieldArea.top});
  const RECT buttonPart = Offset(kStartButtonArea, {-kStartButtonArea.left, -kSecondsFieldArea.top});
  const RECT all{0, 0, watched.right - watched.left, watched.bottom - watched.top};
  std::vector<SeenPicture> seen;
  seen.push_back({test::ReadScreenPixels(watched), NowMs(), NowMs()});
  const test::PixelBuffer playMark = test::PartOf(seen[0].pixels, buttonPart);
  auto paused = [&](const test::PixelBuffer& p) { return DifferingPixels(test::PartOf(p, buttonPart), playMark) > 100; };
  auto shows = [&](const test::PixelBuffer& p, const test::PixelBuffer& value) {
    return DifferingPixels(test::PartOf(p, fieldPart), value) < kCaret;
  };
  Click();
  // Until the count's next second: paused, and the field showing neither value.
  ASSERT_TRUE(SamplePictures(watched, all, seen, 8000, [&](const std::vector<SeenPicture>& pictures) {
    const test::PixelBuffer& p = pictures.back().pixels;
    return paused(p) && !shows(p, typed) && !shows(p, preset);
  }));
  size_t press = 0;
  while (press < seen.size() && !paused(seen[press].pixels)) ++press;
  ASSERT_LT(press, seen.size());
  test::SaveScreenshot(seen[press].pixels, "program_started");
  bool presetShown = false;
  double typedUntil = seen[press].firstEnd;
  for (size_t i = press; i < seen.size(); ++i) {
    presetShown = presetShown || shows(seen[i].pixels, preset);
    if (shows(seen[i].pixels, typed)) typedUntil = seen[i].lastStart;
  }
  std::printf("the typed value stayed %.0f ms after the pause mark\n", typedUntil - seen[press].firstEnd);
  EXPECT_TRUE(presetShown) << "the saved preset, which the start counts, shows at the press";
  EXPECT_LE(typedUntil - seen[press].firstEnd, 100.0) << "ms the unsaved value stayed after the press";
  EXPECT_TRUE(program.CloseByCaptionCross());
}

// A long first title in the settings file, as a user who pasted one leaves it: the window shows
// it, a start counts each second on its beat, and the end writes it back byte for byte into the
// file of code page 936.
class ProgramWithALongTitle : public ProgramUse, public testing::WithParamInterface<size_t> {};

TEST_P(ProgramWithALongTitle, CountsOnItsBeatAndWritesTheTitleBackWhole) {
  // GBK text of that many bytes, Chinese and ASCII mixed.
  const std::string piece = "长标题 Long title 可自定义编辑 0123456789 ";
  std::string title;
  while (title.size() + piece.size() <= GetParam()) title += piece;
  title.resize(GetParam(), 'x');
  title.back() = 'x';
  const std::string others = SettingsText({{"yszsjxs", "00"}, {"yszsjfz", "00"}, {"yszsjm", "30"}, {"wchzdtx", "jia"}});
  PrepareSettings("[btwb1]\r\nzhi=" + title + "\r\n" + others);
  Program program;
  const double started = NowMs();
  ASSERT_TRUE(program.Start(120000));
  std::printf("shown after %.0f ms\n", NowMs() - started);
  ASSERT_TRUE(program.Hover());
  EXPECT_GT(CountIn(test::ReadScreenPixels(program.Area(kTitle1Area)), {0, 0, 800, 60}, IsWhite), 200)
      << "the title's white text shows";

  ASSERT_TRUE(PointerTo(program.At(kStartButton)));
  Click();
  // Four changes of the seconds after the press: 29, 28, 27 and 26.
  const RECT panel = program.Area(kTimePanelArea);
  std::vector<SeenPicture> seen;
  seen.push_back({test::ReadScreenPixels(panel), NowMs(), NowMs()});
  const bool counted = SamplePictures(panel, kFieldAreas[2], seen, 12000,
                                      [](const std::vector<SeenPicture>& pictures) { return pictures.size() == 5; });
  EXPECT_TRUE(counted) << seen.size() - 1 << " seconds counted in 12 s";
  // Picture i came within [the previous one's last start, its own first end]: each second from the
  // second change on lasted 1000 ms to 50 ms by both bounds.
  for (size_t to = 3; to < seen.size(); ++to) {
    const size_t from = to - 1;
    const double shortest = seen[to - 1].lastStart - seen[from].firstEnd;
    const double longest = seen[to].firstEnd - seen[from - 1].lastStart;
    std::printf("second %zu: %.0f to %.0f ms\n", from, shortest, longest);
    EXPECT_GE(shortest, 950.0) << "second " << from;
    EXPECT_LE(longest, 1050.0) << "second " << from;
  }

  ASSERT_TRUE(program.CloseByCaptionCross(120000));
  const std::string file = test::ReadFileBytes(SettingsFile()).value_or("");
  const std::string head = "[btwb1]\r\nzhi=";
  const size_t at = file.find(head);
  ASSERT_NE(at, std::string::npos);
  const size_t end = file.find("\r\n", at + head.size());
  const std::string written = file.substr(at + head.size(), end - at - head.size());
  EXPECT_EQ(written.size(), title.size());
  EXPECT_TRUE(written == title) << "the title written back differs from byte "
                                << std::mismatch(written.begin(), written.end(), title.begin(), title.end()).first -
                                       written.begin();
  EXPECT_EQ(file.front(), '[') << "no byte-order mark: the file stays in code page 936";
  EXPECT_EQ(Setting(L"yszsjm"), "30");
}

INSTANTIATE_TEST_SUITE_P(Lengths, ProgramWithALongTitle, testing::Values(size_t{64} << 10, size_t{1} << 20),
                         [](const testing::TestParamInfo<size_t>& length) {
                           return length.param < (1u << 20) ? std::to_string(length.param >> 10) + "KB"
                                                            : std::to_string(length.param >> 20) + "MB";
                         });

TEST_F(ProgramUse, TheSaveButtonsRoundedOutlineIsSmoothAndWhole) {
  Program program;
  ASSERT_TRUE(program.Start());
  ASSERT_TRUE(program.Hover());
  const RECT area = program.Area(kSaveButtonArea);
  const test::PixelBuffer ground = test::ReadScreenPixels(area);
  // A click into a field shows the button; the pointer stays off it, so it shows its normal look.
  ASSERT_TRUE(PointerTo(program.At(kSecondsField)));
  Click();
  ASSERT_TRUE(Program::WaitForChange(area, ground, 1000));
  ASSERT_TRUE(WaitForSteadyPicture(area));
  const test::PixelBuffer button = test::ReadScreenPixels(area);
  test::SaveScreenshot(button, "program_save_button");
  // How far a pixel is from the ground it covers.
  auto cover = [&](int x, int y) {
    const uint32_t a = button.RgbAt(x, y), b = ground.RgbAt(x, y);
    int most = 0;
    for (int shift = 0; shift < 24; shift += 8)
      most = std::max(most, std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF)));
    return most;
  };
  // The outline's figure: the button's 140 x 40 box with half circles of radius 18 at its ends
  // (the bottom right one half a pixel larger); its pen runs along the outermost pixels.
  // How deep a pixel's centre lies inside that edge (outside: below 0).
  auto depth = [](int x, int y) {
    struct Corner {
      double x, y, radius;
      bool left, top;
    };
    const Corner corners[] = {{18, 18, 18, true, true}, {121, 18, 18, false, true}, {120.5, 20.5, 18.5, false, false},
                              {18, 21, 18, true, false}};
    for (const Corner& c : corners)
      if ((c.left ? x < c.x : x > c.x) && (c.top ? y < c.y : y > c.y))
        return c.radius - std::hypot(x - c.x, y - c.y);
    return static_cast<double>(std::min({x, 139 - x, y, 39 - y}));
  };
  const int ring = cover(70, 0), fill = cover(8, 20);
  ASSERT_GT(ring, 60) << "the outline shows";
  ASSERT_GT(fill, 10) << "the face shows";
  // Whole: every pixel a pixel or more inside the edge is covered by the outline or the face.
  // Smooth: pixels just outside the edge around the corners take a share of the outline.
  int holes = 0, shares = 0;
  for (int y = 0; y < button.height; ++y)
    for (int x = 0; x < button.width; ++x) {
      const double d = depth(x, y);
      if (d >= 1 && cover(x, y) < fill / 2) {
        ++holes;
        ADD_FAILURE() << "the ground shows through at (" << x << ", " << y << ")";
      }
      const bool nearCorner = x < 18 || x > 121;
      if (nearCorner && d < 0 && d > -1.5 && cover(x, y) > ring / 10 && cover(x, y) < ring * 9 / 10) ++shares;
    }
  std::printf("outline %d, face %d over the ground; %d holes, %d pixels of the corners' rim partly covered\n", ring,
              fill, holes, shares);
  EXPECT_GE(shares, 16) << "the corners' outline is smoothed";
  EXPECT_TRUE(program.CloseByCaptionCross());
}

// The roads to the maximised window and back: the caption's button, and a program or the
// shell from outside.
struct SizeRoad {
  const char* name;
  std::function<bool(Program&)> maximise, restore;
};

void PrintTo(const SizeRoad& road, std::ostream* out) { *out << road.name; }

class ProgramMaximisedAndRestored : public ProgramUse, public testing::WithParamInterface<SizeRoad> {};

TEST_P(ProgramMaximisedAndRestored, GivesBackThePictureFromBeforeToThePixel) {
  Program program;
  ASSERT_TRUE(program.Start());
  ASSERT_TRUE(program.Hover());
  const RECT placed = program.WindowArea();
  const test::PixelBuffer before = test::ReadScreenPixels(placed);
  test::SaveScreenshot(before, "program_before_maximise");

  // Zoomed comes a moment before the new size: a click meant for the maximised window's
  // caption would meet the ground of the window before it and drag it.
  RECT maximised{};
  ASSERT_TRUE(GetParam().maximise(program));
  ASSERT_TRUE(test::PumpUntil(
      [&] { return IsZoomed(program.window()) && GetWindowRect(program.window(), &maximised) && !EqualRect(&maximised, &placed); },
      5000));
  ASSERT_TRUE(WaitForSteadyPicture(maximised));
  test::SaveScreenshot(test::ReadScreenPixels(maximised), "program_maximised");
  ASSERT_TRUE(GetParam().restore(program));
  RECT restored{};
  EXPECT_TRUE(test::PumpUntil(
      [&] { return !IsZoomed(program.window()) && GetWindowRect(program.window(), &restored) && EqualRect(&restored, &placed); },
      5000))
      << "back in its place: " << restored.left << ", " << restored.top << " for " << placed.left << ", " << placed.top;

  // The pointer comes back over the ground, where it was for the first picture.
  ASSERT_TRUE(PointerTo(program.At({kQuietSpot.x + 5, kQuietSpot.y})));
  ASSERT_TRUE(PointerTo(program.At(kQuietSpot)));
  ASSERT_TRUE(program.WaitForSteadyPicture());
  const test::PixelBuffer after = test::ReadScreenPixels(program.WindowArea());
  int differing = 0;
  for (size_t i = 0; i < before.pixels.size() && i < after.pixels.size(); ++i)
    differing += (before.pixels[i] & 0xFFFFFF) != (after.pixels[i] & 0xFFFFFF);
  if (differing) test::SaveScreenshot(after, std::string("program_restored_") + GetParam().name);
  EXPECT_EQ(differing, 0) << "pixels differ from the picture before the maximise";
  EXPECT_TRUE(program.CloseByCaptionCross());
}

INSTANTIATE_TEST_SUITE_P(
    Roads, ProgramMaximisedAndRestored,
    testing::Values(SizeRoad{"CaptionButton", &Program::ClickMaximiseButton, &Program::ClickMaximiseButton},
                    SizeRoad{"FromOutside",
                             [](Program& program) { ShowWindow(program.window(), SW_MAXIMIZE); return true; },
                             [](Program& program) { ShowWindow(program.window(), SW_RESTORE); return true; }}),
    [](const testing::TestParamInfo<SizeRoad>& road) { return std::string(road.param.name); });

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

// ---- Tips ----

// The one who hovers: a control of the main window with a tip, or the main menu opened from its
// caption button and closed again by a click on the window's ground. From away, the pointer
// leaves the window first (the control bar and the caption tab hide, as the default settings
// ask) and comes back straight onto the control, which shows again under the resting pointer.
struct Hovered {
  const char* name;
  POINT at;  // in the main window; {} for the menu's opening and closing
  const wchar_t* tip;
  bool fromAway = false;
};
constexpr Hovered kMenu{"menu", kMenuButton, L"菜单"};
constexpr Hovered kMinimise{"minimise", kMinimiseButton, L"最小化"};
constexpr Hovered kMaximise{"maximise", kMaximiseButton, L"最大化"};
constexpr Hovered kClose{"close", kCloseButton, L"关闭"};
constexpr Hovered kStart{"start", kStartButton, L"启动"};
constexpr Hovered kMenuOpened{"the menu opened and closed", {}, nullptr};
constexpr Hovered kStartFromAway{"start from away", kStartButton, L"启动", true};
constexpr Hovered kMenuFromAway{"menu from away", kMenuButton, L"菜单", true};

struct TipOrder {
  const char* name;
  std::vector<Hovered> steps;
};

void PrintTo(const TipOrder& order, std::ostream* out) { *out << order.name; }

// The texts of the program's tip windows on the screen now, as each answers for itself.
std::vector<std::wstring> ShownTips(Program& program) {
  std::vector<std::wstring> texts;
  for (HWND tip : program.VisibleWindowsOfClass(L"tooltips_class32")) {
    wchar_t text[64] = {};
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(tip, WM_GETTEXT, std::size(text), reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000,
                        &copied);
    texts.emplace_back(text);
  }
  return texts;
}

class ProgramTips : public ProgramUse, public testing::WithParamInterface<TipOrder> {
 protected:
  // The pointer over the window's ground, then onto the control (by way of outside the window
  // when asked): its tip, and only it, shows after the pointer rests there; back on the ground,
  // it goes.
  void ExpectTip(Program& program, const Hovered& control) {
    ASSERT_TRUE(program.Hover()) << control.name;
    if (control.fromAway) {
      const std::vector<std::wstring> alone{control.tip};
      const RECT bar = program.Area(kStartButtonArea);
      const test::PixelBuffer shown = test::ReadScreenPixels(bar);
      ASSERT_TRUE(PointerTo({2, 2})) << control.name;
      ASSERT_TRUE(Program::WaitForChange(bar, shown, 100)) << "the control bar stayed after the leave";
      ASSERT_TRUE(PointerTo(program.At(control.at))) << control.name;
      // No stir: a move over the control would find it without the bar's return.
      EXPECT_TRUE(test::PumpUntil([&] { return ShownTips(program) == alone; }, 7500))
          << "no tip on " << control.name << "; tips shown: " << ShownTips(program).size();
    } else {
      ExpectTipAfterARest(program, control);
      if (HasFatalFailure()) return;
    }
    ASSERT_TRUE(PointerTo(program.At(kQuietSpot))) << control.name;
    EXPECT_TRUE(test::PumpUntil([&] { return ShownTips(program).empty(); }, 10000))
        << "the tip stayed after " << control.name;
  }

  void ExpectTipAfterARest(Program& program, const Hovered& control) {
    ASSERT_TRUE(PointerTo(program.At(control.at))) << control.name;
    const std::vector<std::wstring> alone{control.tip};
    // The rest is the tip's delay of the real clock; a hand that rests stirs now and then.
    bool shown = false;
    for (int stir = 0; stir < 3 && !shown; ++stir) {
      if (stir > 0) {
        ASSERT_TRUE(PointerTo(program.At({control.at.x - stir % 2, control.at.y}))) << control.name;
      }
      shown = test::PumpUntil([&] { return ShownTips(program) == alone; }, 2500);
    }
    EXPECT_TRUE(shown) << "no tip on " << control.name << "; tips shown: " << ShownTips(program).size();
  }

  void OpenAndCloseTheMenu(Program& program) {
    ASSERT_TRUE(program.ClickCaptionButton(kMenuButton));
    HWND menu = program.ShownMainMenu();
    ASSERT_TRUE(menu);
    // A click elsewhere closes it, as it closes any menu.
    ASSERT_TRUE(PointerTo(program.At(kQuietSpot)));
    Click();
    ASSERT_TRUE(test::PumpUntil([&] { return !IsWindow(menu) || !IsWindowVisible(menu); }, 5000));
  }
};

// Every control with a tip shows it, whichever tips showed before in that run and after the main
// menu: each control's tip window watches the same window, and none may take the pointer from
// the others.
TEST_P(ProgramTips, EveryControlShowsItsTipWhateverWasHoveredBefore) {
  Program program;
  ASSERT_TRUE(program.Start());
  for (const Hovered& step : GetParam().steps) {
    if (step.tip)
      ExpectTip(program, step);
    else
      OpenAndCloseTheMenu(program);
    if (HasFatalFailure()) return;
  }
  EXPECT_TRUE(program.CloseByCaptionCross());
}

INSTANTIATE_TEST_SUITE_P(
    Orders, ProgramTips,
    testing::Values(TipOrder{"MenuStartMinimise", {kMenu, kStart, kMinimise}},
                    TipOrder{"StartMenuClose", {kStart, kMenu, kClose}},
                    TipOrder{"CloseMaximiseStartClose", {kClose, kMaximise, kStart, kClose}},
                    TipOrder{"StartAfterTheMenu", {kStart, kMenuOpened, kStart, kMinimise}},
                    TipOrder{"AfterTheBarHidAndCameBack", {kStartFromAway, kMenuFromAway, kStartFromAway}}),
    [](const testing::TestParamInfo<TipOrder>& order) { return std::string(order.param.name); });

}  // namespace
