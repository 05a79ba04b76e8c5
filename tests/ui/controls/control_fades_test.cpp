#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <vector>

#include "control_fixture.h"
#include "../forms/first_show.h"
#include "support/debug_output_capture.h"
#include "support/test_windows.h"
#include "ui/drawing/memory_dc.h"

namespace {

using test::ControlTest;
using test::TestControl;

constexpr uint32_t kRed = 0xFFC82828;  // the controls' background, RGB(200, 40, 40)
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kGreen = 0xFF00FF00;

// A picture of one colour, as a control draws a new look for a fade.
MemoryDc Picture(int width, int height, uint32_t color) {
  MemoryDc picture = CreateMemoryDc(RECT{0, 0, width, height});
  GdiFlush();
  std::fill(picture.Bits(), picture.Bits() + static_cast<size_t>(width) * height, color);
  return picture;
}

// A surface pixel at local (x, y); rows are bottom-up.
uint32_t SurfaceAt(TestControl& control, int x, int y) {
  const MemoryDc& surface = control.record()->surface;
  GdiFlush();
  return surface.Bits()[static_cast<size_t>(surface.Height() - 1 - y) * surface.Width() + x];
}

// The picture over the old pixel at a constant alpha.
uint32_t Blend(uint32_t under, uint32_t over, int alpha) {
  uint32_t mixed = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const int a = static_cast<int>(under >> shift & 0xFF), b = static_cast<int>(over >> shift & 0xFF);
    mixed |= static_cast<uint32_t>((b * alpha + a * (255 - alpha)) / 255) << shift;
  }
  return mixed;
}

void ExpectNear(uint32_t actual, uint32_t expected, const char* what) {
  for (int shift = 0; shift < 32; shift += 8)
    EXPECT_LE(std::abs(static_cast<int>(actual >> shift & 0xFF) - static_cast<int>(expected >> shift & 0xFF)), 2)
        << what << ": " << std::hex << actual << " against " << expected;
}

void Tick(UiControl& control) { control.OnFadeTimer(nullptr, WM_TIMER, control.FadeTimerId(), 0); }

class TickingControl : public TestControl {
 public:
  int ticks = 0;
  void OnTimer(HWND, UINT, UINT_PTR, DWORD) override { ++ticks; }
};

// Throws from its first tick on: a fault in one routine must not stop the timer or the loop.
class ThrowingControl : public TestControl {
 public:
  int ticks = 0;
  void OnTimer(HWND, UINT, UINT_PTR, DWORD) override {
    if (++ticks == 1) throw std::runtime_error("first tick");
  }
};

class ControlFadeTest : public ControlTest {
 protected:
  std::unique_ptr<TestControl> MakeFadingControl() { return MakeControl({.place = {.x = 10,
                                                                                   .y = 10,
                                                                                   .width = 40,
                                                                                   .height = 20}}); }
};

TEST_F(ControlFadeTest, AFadeBlendsEightFramesThenCopiesThePictureAndEnds) {
  ASSERT_TRUE(CreateForm());
  auto control = MakeFadingControl();
  ASSERT_EQ(SurfaceAt(*control, 20, 10), kRed);
  const int pictures = LiveMemoryDcCount();
  presenter.calls.clear();

  ASSERT_TRUE(control->StartFade(Picture(40, 20, kBlue)));
  EXPECT_NE(control->FadeTimerId(), 0u);
  PresentPendingNow();
  EXPECT_EQ(presenter.calls.size(), 1u) << "the first frame shows at the end of its batch";
  // Each frame blends over the one before it.
  ExpectNear(SurfaceAt(*control, 20, 10), Blend(kRed, kBlue, 25), "frame at 25");
  for (int tick = 1; tick <= 7; ++tick) {
    const uint32_t before = SurfaceAt(*control, 20, 10);
    Tick(*control);
    PresentPendingNow();
    ExpectNear(SurfaceAt(*control, 20, 10), Blend(before, kBlue, 25 + 25 * tick), "blended frame");
    EXPECT_EQ(control->Fades().size(), 1u);
    EXPECT_NE(control->FadeTimerId(), 0u) << "tick " << tick;
    EXPECT_EQ(presenter.calls.size(), 1u + tick) << "one present per tick";
  }
  Tick(*control);
  PresentPendingNow();
  EXPECT_EQ(SurfaceAt(*control, 20, 10), kBlue) << "the eighth tick copies the picture";
  EXPECT_EQ(SurfaceAt(*control, 0, 0), kBlue);
  EXPECT_TRUE(control->Fades().empty());
  EXPECT_EQ(control->FadeTimerId(), 0u);
  EXPECT_EQ(LiveMemoryDcCount(), pictures) << "the picture is released";
  EXPECT_EQ(presenter.calls.size(), 9u);
}

TEST_F(ControlFadeTest, AStartAboveTwoHundredCopiesAtOnceAndTheTimerEndsAtItsFirstTick) {
  ASSERT_TRUE(CreateForm());
  auto control = MakeFadingControl();
  ASSERT_TRUE(control->StartFade(Picture(20, 10, kBlue), {.startAlpha = 201, .x = 5, .y = 5}));
  EXPECT_EQ(SurfaceAt(*control, 10, 10), kBlue);
  EXPECT_EQ(SurfaceAt(*control, 4, 4), kRed) << "only the fade's own area changes";
  EXPECT_EQ(SurfaceAt(*control, 25, 15), kRed);
  EXPECT_TRUE(control->Fades()[0].finished);
  EXPECT_NE(control->FadeTimerId(), 0u);
  Tick(*control);
  EXPECT_EQ(control->FadeTimerId(), 0u);
  EXPECT_TRUE(control->Fades().empty());
}

TEST_F(ControlFadeTest, FadesOfOneControlShareOneTimerAndANewOneOfTheSameIdEndsTheRunningOne) {
  ASSERT_TRUE(CreateForm());
  auto control = MakeFadingControl();
  EXPECT_EQ(control->FindFinishedFade(), 0);
  ASSERT_TRUE(control->StartFade(Picture(20, 20, kBlue), {.id = 1, .width = 20}));
  const UINT_PTR timer = control->FadeTimerId();
  ASSERT_TRUE(control->StartFade(Picture(20, 20, kGreen), {.startAlpha = 100, .id = 2, .x = 20, .width = 20}));
  EXPECT_EQ(control->FadeTimerId(), timer);
  EXPECT_EQ(control->FindFade(1), 1);
  EXPECT_EQ(control->FindFade(2), 2);

  // Fade 2 blends at 100 to 200, then copies at its fifth tick; fade 1 runs on.
  for (int tick = 1; tick <= 5; ++tick) Tick(*control);
  EXPECT_EQ(SurfaceAt(*control, 30, 10), kGreen);
  EXPECT_EQ(control->FindFade(2), 0) << "a finished fade is not found by its id";
  EXPECT_EQ(control->FindFinishedFade(), 2);
  EXPECT_EQ(control->FadeTimerId(), timer);
  EXPECT_NE(SurfaceAt(*control, 5, 10), kBlue);

  // A new fade of id 1 first brings the running one to its end, and takes the finished item.
  ASSERT_TRUE(control->StartFade(Picture(20, 20, kGreen), {.id = 1, .width = 20}));
  ExpectNear(SurfaceAt(*control, 5, 10), Blend(kBlue, kGreen, 25), "the new fade over the finished one");
  ASSERT_EQ(control->Fades().size(), 2u);
  EXPECT_EQ(control->Fades()[0].id, 1);
  EXPECT_FALSE(control->Fades()[0].finished);
  EXPECT_TRUE(control->Fades()[1].finished);
  for (int tick = 1; tick <= 8; ++tick) Tick(*control);
  EXPECT_EQ(SurfaceAt(*control, 5, 10), kGreen);
  EXPECT_TRUE(control->Fades().empty());
  EXPECT_EQ(control->FadeTimerId(), 0u);
}

TEST_F(ControlFadeTest, ARoundedFadeLeavesThePixelsOutsideItsCornersAlone) {
  ASSERT_TRUE(CreateForm());
  auto control = MakeFadingControl();
  // Corners of radius 4: the pixel in the corner lies outside the figure.
  ASSERT_TRUE(control->StartFade(Picture(40, 20, kBlue), {.clipFigure = RoundedFigure::Of(0, 0, 39, 19, 8)}));
  for (int frame = 0; frame < 9; ++frame) {
    EXPECT_EQ(SurfaceAt(*control, 0, 0), kRed) << "frame " << frame;
    EXPECT_NE(SurfaceAt(*control, 20, 10), kRed) << "frame " << frame;
    Tick(*control);
  }
  EXPECT_EQ(SurfaceAt(*control, 20, 10), kBlue);
  EXPECT_EQ(SurfaceAt(*control, 0, 0), kRed);
}

TEST_F(ControlFadeTest, EveryWayAFadeEndsEarlyReleasesItsPictures) {
  ASSERT_TRUE(CreateForm());
  auto control = MakeFadingControl();
  const int pictures = LiveMemoryDcCount();
  struct Case {
    const char* name;
    void (*end)(TestControl&);
  };
  const Case cases[] = {
      {"disabled, at the next tick", [](TestControl& c) { c.Disabled(1); Tick(c); c.Disabled(0); }},
      {"finished all", [](TestControl& c) { c.FinishFades(); }},
      {"a new text", [](TestControl& c) { c.Text("new"); }},
  };
  for (const Case& which : cases) {
    ASSERT_TRUE(control->StartFade(Picture(40, 20, kBlue), {.id = 1}));
    ASSERT_TRUE(control->StartFade(Picture(40, 20, kGreen), {.id = 2}));
    Tick(*control);
    EXPECT_EQ(LiveMemoryDcCount(), pictures + 2) << which.name;
    which.end(*control);
    EXPECT_TRUE(control->Fades().empty()) << which.name;
    EXPECT_EQ(control->FadeTimerId(), 0u) << which.name;
    EXPECT_EQ(LiveMemoryDcCount(), pictures) << which.name;
  }

  // A disabled control fades nothing, and the picture it was given goes at once.
  control->Disabled(1);
  EXPECT_FALSE(control->StartFade(Picture(40, 20, kBlue)));
  EXPECT_EQ(LiveMemoryDcCount(), pictures);
  EXPECT_EQ(control->FadeTimerId(), 0u);
  control->Disabled(0);

  // Closing the control ends its fades with it.
  ASSERT_TRUE(control->StartFade(Picture(40, 20, kBlue)));
  const UINT_PTR timer = control->FadeTimerId();
  control->CloseComponent();
  EXPECT_TRUE(control->Fades().empty());
  EXPECT_EQ(control->FadeTimerId(), 0u);
  EXPECT_LT(LiveMemoryDcCount(), pictures) << "the surface went too";
  ControlTimerProc(nullptr, WM_TIMER, timer, 0);  // a tick already queued reaches nothing

  TestControl unregistered;
  const int before = LiveMemoryDcCount();
  EXPECT_FALSE(unregistered.StartFade(Picture(10, 10, kBlue)));
  EXPECT_EQ(LiveMemoryDcCount(), before);
}

TEST_F(ControlFadeTest, ResizingTheHostsParentEndsEveryFadeAndRedrawsTheControl) {
  test::TestWindow owner(200, 150, WS_POPUP);
  form = std::make_unique<SkinForm>();
  FormCreateOptions options;
  options.visible = false;
  options.owner = owner.hwnd();
  options.width = 120;
  options.height = 80;
  window = form->Create(options);
  ASSERT_TRUE(window);
  ASSERT_EQ(GetParent(window), owner.hwnd());
  ASSERT_TRUE(test::ShowUntilFirstPaint(*form));
  auto control = MakeFadingControl();
  ASSERT_TRUE(control->StartFade(Picture(40, 20, kBlue), {.id = 1}));
  ASSERT_TRUE(control->StartFade(Picture(40, 20, kGreen), {.id = 2}));
  Tick(*control);
  const int paints = control->paints;

  SetWindowPos(owner.hwnd(), nullptr, 0, 0, 220, 150, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  Tick(*control);
  EXPECT_TRUE(control->Fades().empty());
  EXPECT_EQ(control->FadeTimerId(), 0u);
  EXPECT_EQ(control->paints, paints + 1);
  EXPECT_EQ(SurfaceAt(*control, 20, 10), kRed) << "drawn afresh";
}

TEST_F(ControlFadeTest, TheTimerProcedureFindsTheControlByTimerId) {
  ASSERT_TRUE(CreateForm());
  auto fading = MakeFadingControl();
  auto other = MakeFadingControl();
  TickingControl ticking, idle;
  ASSERT_GT(ticking.Create(window, {.kind = kKindShape}), 0);
  ASSERT_GT(idle.Create(window, {.kind = kKindShape}), 0);

  ASSERT_TRUE(fading->StartFade(Picture(40, 20, kBlue)));
  ASSERT_TRUE(other->StartFade(Picture(40, 20, kBlue)));
  ControlTimerProc(nullptr, WM_TIMER, fading->FadeTimerId(), 0);
  EXPECT_EQ(fading->Fades()[0].alpha, 75);
  EXPECT_EQ(other->Fades()[0].alpha, 50);

  const UINT_PTR timer = ticking.StartTimer(10000);
  const UINT_PTR idleTimer = idle.StartTimer(10000);
  ASSERT_NE(timer, 0u);
  ASSERT_NE(idleTimer, timer);
  ControlTimerProc(nullptr, WM_TIMER, timer, 0);
  ControlTimerProc(nullptr, WM_TIMER, timer, 0);
  EXPECT_EQ(ticking.ticks, 2);
  EXPECT_EQ(idle.ticks, 0);
  EXPECT_EQ(idle.StopTimer(timer), 0) << "only the control's own timers";
  EXPECT_EQ(ticking.StopTimer(fading->FadeTimerId()), 0);
  EXPECT_EQ(ticking.StopTimer(timer), 1);
  EXPECT_EQ(ticking.StopTimer(timer), 0);
  ControlTimerProc(nullptr, WM_TIMER, timer, 0);
  EXPECT_EQ(ticking.ticks, 2);

  // An object that goes takes its timers with it: a tick already queued reaches nothing.
  UINT_PTR gone = 0;
  {
    TickingControl shortLived;
    ASSERT_GT(shortLived.Create(window, {.kind = kKindShape}), 0);
    gone = shortLived.StartTimer(10000);
    ASSERT_NE(gone, 0u);
  }
  ControlTimerProc(nullptr, WM_TIMER, gone, 0);
  TickingControl unregistered;
  EXPECT_EQ(unregistered.StartTimer(10), 0u);
  EXPECT_EQ(idle.StopTimer(idleTimer), 1);
}

}  // namespace

TEST_F(ControlFadeTest, ARoutineThatThrowsIsReportedAndItsTimerGoesOn) {
  ASSERT_TRUE(CreateForm());
  test::DebugOutputCapture reports;
  ThrowingControl control;
  ASSERT_GT(control.Create(window, {.kind = kKindShape}), 0);
  const UINT_PTR timer = control.StartTimer(10);
  ASSERT_NE(timer, 0u);
  EXPECT_TRUE(test::PumpUntil([&] { return control.ticks >= 3; }, 5000)) << "ticks after the throw: " << control.ticks;
  EXPECT_TRUE(reports.Contains("ControlTimerProc")) << reports.Text();
  EXPECT_EQ(control.StopTimer(timer), 1);
}
