#include "ui/value_controls/progress_bar.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "app/shell/builtin_resources.h"
#include "resource_ids.h"
#include "support/pixels.h"
#include "support/test_windows.h"
#include "ui/controls/control_fixture.h"
#include "ui/core/ui_library.h"
#include "ui/forms/form_composition.h"

namespace {

using test::PixelBuffer;

PixelBuffer SurfaceOf(const UiControl& control) {
  HDC surface = control.SurfaceDc();
  if (!surface) return {};
  GdiFlush();
  return test::ReadDibPixels(static_cast<HBITMAP>(GetCurrentObject(surface, OBJ_BITMAP)));
}

int Red(uint32_t p) { return (p >> 16) & 0xFF; }
int Green(uint32_t p) { return (p >> 8) & 0xFF; }
int Blue(uint32_t p) { return p & 0xFF; }

// The bar colour RGB(34, 202, 221): green and blue well above red.
bool LooksFilled(uint32_t p) { return (p >> 24) > 60 && Blue(p) > Red(p) + 40 && Green(p) > Red(p) + 40; }

int CountDiffering(const PixelBuffer& a, const PixelBuffer& b, const RECT& area) {
  int count = 0;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x)
      if (a.At(x, y) != b.At(x, y)) ++count;
  return count;
}

TEST(ProgressBarArithmetic, FillWidthPercentAndText) {
  struct Case {
    int position, maximum, width, fill, percent;
  } cases[] = {
      {50, 100, 150, 75, 50},   {0, 100, 150, 0, 0},        {100, 100, 150, 150, 100},
      {150, 100, 150, 150, 100}, {-5, 100, 150, 0, 0},       {50, 0, 150, 0, 0},
      {50, -10, 150, 0, 0},     {1, 3, 100, 33, 33},        {2, 3, 100, 67, 67},
      {1, 200, 150, 1, 1},      {1, 400, 150, 0, 0},        {INT_MAX, INT_MAX, 150, 150, 100},
      {INT_MAX / 2, INT_MAX, 400, 200, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.position << " of " << c.maximum << " on " << c.width);
    EXPECT_EQ(ProgressBarFillWidth(c.position, c.maximum, c.width), c.fill);
    EXPECT_EQ(ProgressBarPercent(c.position, c.maximum), c.percent);
  }
  EXPECT_EQ(ProgressBarText("$%", 42), "42%");
  EXPECT_EQ(ProgressBarText("", 42), "42%");
  EXPECT_EQ(ProgressBarText("已下载 $ / $", 7), "已下载 7 / 7");
  EXPECT_EQ(ProgressBarText("完成", 7), "完成");
}

class ProgressBarTest : public test::ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    ProgressLightImage1 = LoadBuiltinResource(IDR_PROGRESS_LIGHT_IMAGE1);
    ProgressLightImage2 = LoadBuiltinResource(IDR_PROGRESS_LIGHT_IMAGE2);
    ProgressLightImage3 = LoadBuiltinResource(IDR_PROGRESS_LIGHT_IMAGE3);
    ASSERT_TRUE(CreateForm(true, 300, 200));
  }
};

TEST_F(ProgressBarTest, PositionIsHeldToTheMaximumAndRaisesItsEventOnChange) {
  ProgressBar bar;
  const int index = bar.Create(window, {.place = {.x = 10, .y = 10}, .position = 20});
  ASSERT_GE(index, 1);
  EXPECT_EQ(GetComponentKind(window, index), kKindProgressBar);
  EXPECT_EQ(bar.Width(), 150);
  EXPECT_EQ(bar.Height(), 16);
  EXPECT_EQ(bar.GetMaximum(), 100);
  EXPECT_EQ(bar.Create(window, {.place = {.x = 50}}), index) << "created once";
  ProgressBar orphan;
  const test::TestWindow ordinary;
  EXPECT_EQ(orphan.Create(ordinary.hwnd()), 0);

  std::vector<EventArgs> events;
  bar.SetPositionChangedHandler([&](const EventArgs& args) {
    events.push_back(args);
    return intptr_t{0};
  });
  EXPECT_EQ(bar.Position(50), 50);
  EXPECT_EQ(bar.Position(50), 50);
  EXPECT_EQ(bar.Position(250), 100);
  EXPECT_EQ(bar.Position(-3), 0);
  ASSERT_EQ(events.size(), 3u) << "an equal position raises nothing";
  EXPECT_EQ(events[0].Items(), (std::vector<intptr_t>{reinterpret_cast<intptr_t>(window), index, 50}));
  EXPECT_EQ(events[1][2], 100);
  EXPECT_EQ(events[2][2], 0);

  bar.Position(90);
  EXPECT_EQ(bar.SetMaximum(40), 40);
  EXPECT_EQ(bar.Position(), 40);
  EXPECT_EQ(events.size(), 4u) << "the maximum moves the position without the event";
  EXPECT_EQ(bar.SetMaximum(0), 0);
  EXPECT_EQ(bar.Position(), 0);
}

// 50 of 100 on 150 pixels fills 75; the rectangle has no track, the rounded bar's track
// shows where it is not filled; a maximum of 0 fills nothing.
TEST_F(ProgressBarTest, ThePictureIsFilledToThePositionsShare) {
  ProgressBar flat, rounded, empty;
  ASSERT_GE(flat.Create(window, {.place = {.x = 10, .y = 10}, .position = 50, .shape = kProgressRectangle}), 1);
  ASSERT_GE(rounded.Create(window, {.place = {.x = 10, .y = 40}, .position = 50}), 1);
  ASSERT_GE(empty.Create(window, {.place = {.x = 10, .y = 70}, .maximum = 0, .position = 50}), 1);

  const PixelBuffer f = SurfaceOf(flat);
  ASSERT_EQ(f.width, 150);
  for (int x : {2, 40, 73}) EXPECT_TRUE(LooksFilled(f.At(x, 8))) << x << ": " << std::hex << f.At(x, 8);
  for (int x : {77, 110, 145}) EXPECT_EQ(f.AlphaAt(x, 8), 0) << x;

  const PixelBuffer r = SurfaceOf(rounded);
  EXPECT_TRUE(LooksFilled(r.At(40, 8))) << std::hex << r.At(40, 8);
  EXPECT_FALSE(LooksFilled(r.At(110, 8))) << std::hex << r.At(110, 8);
  EXPECT_GT(r.AlphaAt(110, 8), 0) << "the track";

  const PixelBuffer e = SurfaceOf(empty);
  for (int x = 1; x < 149; ++x) ASSERT_FALSE(LooksFilled(e.At(x, 8))) << x;
}

TEST_F(ProgressBarTest, TheTextShowsThePercentageInTheFormat) {
  ProgressBar plain, text;
  ASSERT_GE(plain.Create(window, {.place = {.x = 10, .y = 10, .height = 24}, .position = 37}), 1);
  ASSERT_GE(text.Create(window, {.place = {.x = 10, .y = 50, .height = 24}, .position = 37, .showText = true}), 1);
  text.SetFont({.colour = RGB(0, 0, 0), .size = 14});
  text.Redraw();
  const PixelBuffer without = SurfaceOf(plain), with = SurfaceOf(text);
  EXPECT_GT(CountDiffering(without, with, {55, 2, 95, 22}), 20) << "the text in the middle";
  EXPECT_EQ(CountDiffering(without, with, {2, 2, 30, 22}), 0) << "nothing else";

  EXPECT_EQ(text.TextFormat("第$步"), "第$步");
  text.Redraw();
  EXPECT_NE(CountDiffering(with, SurfaceOf(text), {30, 2, 120, 22}), 0) << "the new format";
}

// The light: a tick of its timer starts a sweep, each sweep tick paints and moves it 5
// pixels, and the sweep stops once past the right edge; the destroy stops both timers.
TEST_F(ProgressBarTest, TheLightSweepsOnTicksAndStopsWithTheControl) {
  ProgressBar bar;
  ASSERT_GE(bar.Create(window, {.place = {.x = 10, .y = 10}, .position = 100, .lightStyle = 2}), 1);
  EXPECT_EQ(bar.LightWidth(), 161);
  EXPECT_EQ(bar.LightHeight(), 28);
  EXPECT_EQ(bar.LightX(), -161);
  const UINT_PTR light = bar.LightTimerId();
  ASSERT_NE(light, 0u);
  EXPECT_EQ(bar.SweepTimerId(), 0u);
  const PixelBuffer dark = SurfaceOf(bar);

  bar.OnTimer(nullptr, WM_TIMER, light, 0);
  const UINT_PTR sweep = bar.SweepTimerId();
  ASSERT_NE(sweep, 0u);
  bar.OnTimer(nullptr, WM_TIMER, light, 0);
  EXPECT_EQ(bar.SweepTimerId(), sweep) << "one sweep at a time";

  int frames = 0;
  while (bar.SweepTimerId() != 0 && frames < 100) {
    bar.OnTimer(nullptr, WM_TIMER, sweep, 0);
    ++frames;
    if (bar.LightX() == -161 + 5 * 32) {
      // Painted with the light 155 pixels in: the middle of the image lies over the bar.
      EXPECT_GT(CountDiffering(dark, SurfaceOf(bar), {0, 0, 150, 16}), 100);
    }
  }
  EXPECT_EQ(frames, 63);
  EXPECT_GT(bar.LightX(), 150);
  EXPECT_EQ(bar.LightTimerId(), light) << "the light timer goes on";

  ProgressBar none;
  ASSERT_GE(none.Create(window, {.place = {.y = 40}, .lightStyle = 4}), 1);
  EXPECT_EQ(none.LightTimerId(), 0u);
  EXPECT_EQ(none.LightWidth(), 0);

  bar.OnTimer(nullptr, WM_TIMER, light, 0);
  ASSERT_NE(bar.SweepTimerId(), 0u);
  bar.Visible(0);
  EXPECT_EQ(bar.LightTimerId(), 0u) << "hidden: no light";
  EXPECT_EQ(bar.SweepTimerId(), 0u);
  bar.Visible(1);
  EXPECT_NE(bar.LightTimerId(), 0u) << "shown again";

  const UINT_PTR again = bar.LightTimerId();
  bar.OnTimer(nullptr, WM_TIMER, again, 0);
  const UINT_PTR running = bar.SweepTimerId();
  ASSERT_NE(running, 0u);
  bar.CloseComponent();
  EXPECT_EQ(bar.LightTimerId(), 0u);
  EXPECT_EQ(bar.SweepTimerId(), 0u);
  EXPECT_EQ(bar.LightWidth(), 0);
  bar.OnTimer(nullptr, WM_TIMER, running, 0);
  bar.OnTimer(nullptr, WM_TIMER, again, 0);
  EXPECT_EQ(bar.SweepTimerId(), 0u) << "old ticks do nothing";
  EXPECT_EQ(bar.TextFormat(), "$%") << "kept through the destroy";
}

// Bars as a person sees them: 0, 50 and 100 % in each shape, the right column with the light
// half way through a sweep, and a text bar.
TEST_F(ProgressBarTest, Screenshot) {
  ASSERT_TRUE(CreateForm(true, 360, 200));
  MoveFormAwayFromPointer();
  ProgressBar bars[9];
  const int positions[] = {0, 50, 100};
  const int shapes[] = {kProgressRectangle, kProgressRounded, kProgressPill};
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column) {
      ProgressBar& bar = bars[row * 3 + column];
      const bool lit = column == 2;
      ASSERT_GE(bar.Create(window, {.place = {.x = 10 + 115 * column, .y = 20 + 30 * row, .width = 105, .height = 18},
                                    .position = lit ? 100 : positions[column], .shape = shapes[row],
                                    .lightStyle = lit ? 1 + row : 0}),
                1);
      if (lit) {
        bar.OnTimer(nullptr, WM_TIMER, bar.LightTimerId(), 0);
        while (bar.LightX() < 0) bar.OnTimer(nullptr, WM_TIMER, bar.SweepTimerId(), 0);
      }
    }
  ProgressBar text, twoColours;
  ASSERT_GE(text.Create(window, {.place = {.x = 10,
                                           .y = 120,
                                           .width = 160,
                                           .height = 22}, .position = 64, .showText = true,
                                 .textFormat = "下载 $%"}),
            1);
  text.SetFont({.colour = RGB(255, 255, 255)});
  text.Redraw();
  ASSERT_GE(twoColours.Create(window, {.place = {.x = 185, .y = 120, .width = 160, .height = 22}, .position = 80,
                                       .shape = kProgressPill, .gradientStart = RGB(255, 120, 0),
                                       .gradientEnd = RGB(220, 0, 120)}),
            1);

  const MemoryDc composed = ComposeWindowImage(window);
  ASSERT_TRUE(composed);
  GdiFlush();
  const PixelBuffer picture = test::ReadDibPixels(composed.Bitmap());
  test::SaveScreenshot(picture, "progress_bars");
  const uint32_t background = picture.RgbAt(5, 5);
  EXPECT_EQ(picture.RgbAt(10 + 60, 20 + 9), background) << "0 %: nothing filled";
  EXPECT_NE(picture.RgbAt(125 + 20, 20 + 9), background) << "50 %: filled at the left";
  EXPECT_EQ(picture.RgbAt(125 + 80, 20 + 9), background) << "50 %: empty at the right";
}

}  // namespace
