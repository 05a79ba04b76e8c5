#include "ui/value_controls/spin_button.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <memory>
#include <vector>

#include "app/shell/builtin_resources.h"
#include "ui/controls/control_fixture.h"
#include "resource_ids.h"
#include "support/pixels.h"
#include "ui/core/component_registry.h"
#include "ui/core/ui_library.h"
#include "ui/drawing/memory_stream.h"
#include "ui/forms/form_composition.h"
#include "ui/forms/form_painting.h"

// Field by field: the system's comparison may take any two empty rectangles as equal.
static bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
static void PrintTo(const RECT& r, std::ostream* out) {
  *out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace {

using test::ControlTest;
using test::PixelBuffer;

// The smallest rectangle (right and bottom inclusive) holding every pixel of the area that
// passes the test; all -1 when none does.
RECT BoxOf(const PixelBuffer& pixels, const RECT& area, const std::function<bool(uint32_t)>& passes) {
  RECT box{-1, -1, -1, -1};
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) {
      if (!passes(pixels.At(x, y))) continue;
      if (box.left < 0 || x < box.left) box.left = x;
      if (box.top < 0 || y < box.top) box.top = y;
      box.right = std::max<LONG>(box.right, x);
      box.bottom = std::max<LONG>(box.bottom, y);
    }
  return box;
}

// The picture turned clockwise by quarter turns, done pixel by pixel here.
PixelBuffer TurnClockwise(const PixelBuffer& source, int quarters) {
  PixelBuffer turned = source;
  for (int q = 0; q < quarters; ++q) {
    PixelBuffer next;
    next.width = turned.height;
    next.height = turned.width;
    next.pixels.resize(turned.pixels.size());
    for (int y = 0; y < turned.height; ++y)
      for (int x = 0; x < turned.width; ++x)
        next.pixels[static_cast<size_t>(x) * next.width + (turned.height - 1 - y)] = turned.At(x, y);
    turned = next;
  }
  return turned;
}

uint8_t Red(uint32_t argb) { return static_cast<uint8_t>(argb >> 16); }
uint8_t Blue(uint32_t argb) { return static_cast<uint8_t>(argb); }
uint8_t Alpha(uint32_t argb) { return static_cast<uint8_t>(argb >> 24); }

class SpinButtonTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    ArrowDownImage = LoadBuiltinResource(IDR_ARROW_DOWN_IMAGE);
    ArrowRightImage = LoadBuiltinResource(IDR_ARROW_RIGHT_IMAGE);
    ASSERT_TRUE(CreateForm(true, 300, 200));
  }

  std::unique_ptr<SpinButton> Make(bool stacked, int x, int y, int w, int h, int style = kSpinFilled) {
    auto spin = std::make_unique<SpinButton>();
    EXPECT_GE(spin->Create(window, {.place = {.x = x, .y = y, .width = w, .height = h}, .stacked = stacked}), 1);
    if (style != kSpinFilled) spin->Style(style);
    return spin;
  }

  // Stacked 20 x 40 at (10, 10): parts (0, 0, 20, 18) and (0, 20, 20, 40).
  std::unique_ptr<SpinButton> MakeStacked(int style = kSpinFilled) { return Make(true, 10, 10, 20, 40, style); }
  // Side by side 60 x 25 at (100, 20): parts (0, 0, 28, 25) and (30, 0, 60, 25).
  std::unique_ptr<SpinButton> MakeSideBySide(int style = kSpinFilled) { return Make(false, 100, 20, 60, 25, style); }

  PixelBuffer Surface(const SpinButton& spin) {
    GdiFlush();
    return test::ReadDibPixels(entry()->Component(spin.GetComponentIndex())->surface.Bitmap());
  }

  intptr_t Mouse(UINT message, int x, int y, WPARAM keys = 0) {
    return SendMessageW(window, message, keys, MAKELPARAM(x, y));
  }

  static void Tick(SpinButton& spin) { spin.OnTimer(nullptr, WM_TIMER, spin.RepeatTimerId(), 0); }

  // Records every step's direction, checking the event's other values.
  void RecordSteps(SpinButton& spin) {
    spin.SetStepHandler([this, &spin](const EventArgs& args) -> intptr_t {
      EXPECT_EQ(args.Count(), 3u);
      EXPECT_EQ(args[0], reinterpret_cast<intptr_t>(window));
      EXPECT_EQ(args[1], spin.GetComponentIndex());
      steps.push_back(static_cast<int>(args[2]));
      return 0;
    });
  }

  std::vector<int> steps;
};

TEST_F(SpinButtonTest, CreationTakesItsDefaultsOnceAndRefusesForeignWindows) {
  SpinButton stray;
  EXPECT_EQ(stray.Create(GetDesktopWindow(), {.stacked = true, .accentColor = RGB(1, 2, 3)}), 0);
  EXPECT_TRUE(stray.IsStacked()) << "stored all the same";
  EXPECT_EQ(stray.AccentColor(), RGB(1, 2, 3));

  SpinButton spin;
  const int index = spin.Create(window);
  ASSERT_GE(index, 1);
  EXPECT_EQ(GetComponentKind(window, index), kKindSpinButton);
  EXPECT_EQ(spin.Width(), 60);
  EXPECT_EQ(spin.Height(), 25);
  EXPECT_FALSE(spin.IsStacked());
  EXPECT_EQ(spin.AccentColor(), RGB(0, 136, 255));
  EXPECT_EQ(spin.Style(), kSpinFilled);
  EXPECT_EQ(spin.Gap(), 2);
  EXPECT_EQ(spin.Create(window, {.place = {.width = 99}, .stacked = true}), index) << "created once";
  EXPECT_EQ(spin.Width(), 60);
  EXPECT_FALSE(spin.IsStacked());

  SpinButton hidden;
  ASSERT_GE(hidden.Create(window, {.visible = false}), 1);
  EXPECT_EQ(hidden.Visible(), 0);
}

TEST_F(SpinButtonTest, PartsInBothArrangementsFollowGapAndPartSizeAtTheNextLayout) {
  struct Case {
    bool stacked;
    int width, height, gap, partSize;
    RECT first, second;
  };
  const Case cases[] = {
      {false, 60, 25, 2, 0, {0, 0, 28, 25}, {30, 0, 60, 25}},
      {true, 60, 25, 2, 0, {0, 0, 60, 10}, {0, 12, 60, 25}},
      {true, 20, 40, 2, 0, {0, 0, 20, 18}, {0, 20, 20, 40}},
      {true, 20, 40, 2, 8, {0, 0, 20, 8}, {0, 32, 20, 40}},
      {false, 60, 25, 2, 8, {0, 0, 28, 25}, {30, 0, 60, 25}},  // side by side ignores the part size
      {false, 61, 25, 3, 0, {0, 0, 28, 25}, {31, 0, 61, 25}},  // odd gap: half of it on each side, truncated
      {true, 20, 40, 0, 0, {0, 0, 20, 19}, {0, 19, 20, 40}},
      {false, 0, 0, 2, 0, {0, 0, -2, 0}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.stacked ? "stacked " : "side by side ") << c.width << " x " << c.height
                                    << " gap " << c.gap << " part " << c.partSize);
    SpinButton spin;
    ASSERT_GE(spin.Create(window, {.place = {.width = c.width, .height = c.height}, .stacked = c.stacked}), 1);
    const RECT before = spin.GetPartRect(false);
    spin.Gap(c.gap);
    spin.SetPartSize(c.partSize);
    EXPECT_EQ(spin.GetPartRect(false), before) << "no layout before the next one";
    spin.Layout();
    EXPECT_EQ(spin.GetPartRect(false), c.first);
    EXPECT_EQ(spin.GetPartRect(true), c.second);
  }

  // A new size lays the parts out again.
  SpinButton spin;
  ASSERT_GE(spin.Create(window, {.place = {.width = 20, .height = 40}, .stacked = true}), 1);
  spin.SetPartSize(8);
  spin.Height(60);
  EXPECT_EQ(spin.GetPartRect(true), (RECT{0, 52, 20, 60}));
}

TEST_F(SpinButtonTest, HitTestTakesHostCoordinatesWithEdgesAndLeavesTheGapOut) {
  auto side = Make(false, 100, 20, 60, 25);   // parts x 0..28 and 30..60
  auto stacked = Make(true, 10, 10, 20, 40);  // parts y 0..18 and 20..40
  struct Case {
    SpinButton* spin;
    int x, y, part;
  };
  const Case cases[] = {
      {side.get(), 100, 20, 1},  {side.get(), 128, 45, 1}, {side.get(), 129, 30, 0}, {side.get(), 130, 30, 2},
      {side.get(), 160, 45, 2},  {side.get(), 161, 30, 0}, {side.get(), 99, 30, 0},  {side.get(), 110, 46, 0},
      {stacked.get(), 10, 10, 1}, {stacked.get(), 30, 28, 1}, {stacked.get(), 20, 29, 0},
      {stacked.get(), 20, 30, 2}, {stacked.get(), 30, 50, 2}, {stacked.get(), 31, 50, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.spin->HitTest(c.x, c.y), c.part) << c.x << ", " << c.y;
}

// Through the form's own mouse routing; the repeat timer's ticks are run by hand.
TEST_F(SpinButtonTest, HoldingStepsAtThePressAndEveryTickUntilReleaseOrLeave) {
  auto spin = MakeSideBySide();
  RecordSteps(*spin);

  Mouse(WM_MOUSEMOVE, 110, 30);
  EXPECT_TRUE(spin->IsHovered());
  EXPECT_EQ(spin->HotPart(), 1);
  Mouse(WM_LBUTTONDOWN, 110, 30, MK_LBUTTON);
  EXPECT_TRUE(spin->IsPressed());
  ASSERT_NE(spin->RepeatTimerId(), 0u);
  EXPECT_EQ(steps, (std::vector<int>{-1})) << "at the press";
  Tick(*spin);  // 200 ms
  Tick(*spin);  // 400 ms
  EXPECT_EQ(steps, (std::vector<int>{-1, -1, -1}));

  // Sliding onto the second part turns the following steps; over the gap none are made.
  Mouse(WM_MOUSEMOVE, 129, 30, MK_LBUTTON);
  EXPECT_EQ(spin->HotPart(), 0);
  Tick(*spin);
  EXPECT_EQ(steps.size(), 3u);
  Mouse(WM_MOUSEMOVE, 140, 30, MK_LBUTTON);
  Tick(*spin);
  EXPECT_EQ(steps, (std::vector<int>{-1, -1, -1, 1}));

  const UINT_PTR held = spin->RepeatTimerId();
  Mouse(WM_LBUTTONUP, 140, 30);
  EXPECT_FALSE(spin->IsPressed());
  EXPECT_EQ(spin->RepeatTimerId(), 0u);
  spin->OnTimer(nullptr, WM_TIMER, held, 0);
  ControlTimerProc(nullptr, WM_TIMER, held, 0);
  EXPECT_EQ(steps.size(), 4u) << "none after the release";

  // Pressed again, then the pointer leaves the control.
  Mouse(WM_LBUTTONDOWN, 140, 30, MK_LBUTTON);
  EXPECT_EQ(steps.back(), 1);
  const UINT_PTR second = spin->RepeatTimerId();
  ASSERT_NE(second, 0u);
  Mouse(WM_MOUSEMOVE, 250, 150, MK_LBUTTON);
  EXPECT_FALSE(spin->IsHovered());
  EXPECT_FALSE(spin->IsPressed());
  EXPECT_EQ(spin->HotPart(), 0);
  EXPECT_EQ(spin->RepeatTimerId(), 0u);
  ControlTimerProc(nullptr, WM_TIMER, second, 0);
  EXPECT_EQ(steps.size(), 5u) << "none after leaving";
}

TEST_F(SpinButtonTest, APressOverTheGapRepeatsOnlyOnceThePointerReachesAPart) {
  auto spin = MakeStacked();
  RecordSteps(*spin);
  Mouse(WM_MOUSEMOVE, 20, 29);
  Mouse(WM_LBUTTONDOWN, 20, 29, MK_LBUTTON);
  EXPECT_NE(spin->RepeatTimerId(), 0u);
  Tick(*spin);
  EXPECT_TRUE(steps.empty());
  Mouse(WM_MOUSEMOVE, 20, 35, MK_LBUTTON);
  Tick(*spin);
  EXPECT_EQ(steps, (std::vector<int>{1}));
}

TEST_F(SpinButtonTest, APressWithoutAStepRoutineChangesOnlyTheLook) {
  auto spin = MakeSideBySide();
  Mouse(WM_MOUSEMOVE, 110, 30);
  const PixelBuffer hovered = Surface(*spin);
  Mouse(WM_LBUTTONDOWN, 110, 30, MK_LBUTTON);
  EXPECT_NE(Surface(*spin).pixels, hovered.pixels);
  Tick(*spin);
  Mouse(WM_LBUTTONUP, 110, 30);
  EXPECT_EQ(Surface(*spin).pixels, hovered.pixels);
}

// A repeat that runs when the control is hidden, disabled or goes stops at once.
TEST_F(SpinButtonTest, TheRepeatStopsWhenTheControlIsHiddenDisabledOrGone) {
  struct Case {
    const char* name;
    std::function<void(std::unique_ptr<SpinButton>&)> end;
  };
  const Case cases[] = {
      {"hidden", [](std::unique_ptr<SpinButton>& s) { s->Visible(0); }},
      {"disabled", [](std::unique_ptr<SpinButton>& s) { s->Disabled(1); }},
      {"closed", [](std::unique_ptr<SpinButton>& s) { s->CloseComponent(); }},
      {"destroyed", [](std::unique_ptr<SpinButton>& s) { s.reset(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    steps.clear();
    auto spin = MakeSideBySide();
    RecordSteps(*spin);
    Mouse(WM_MOUSEMOVE, 110, 30);
    Mouse(WM_LBUTTONDOWN, 110, 30, MK_LBUTTON);
    const UINT_PTR timer = spin->RepeatTimerId();
    ASSERT_NE(timer, 0u);
    c.end(spin);
    if (spin) {
      EXPECT_EQ(spin->RepeatTimerId(), 0u);
      EXPECT_FALSE(spin->IsPressed());
    }
    ControlTimerProc(nullptr, WM_TIMER, timer, 0);
    EXPECT_FALSE(KillTimer(nullptr, timer)) << "the system timer is gone";
    EXPECT_EQ(steps, (std::vector<int>{-1}));
    if (spin) spin->CloseComponent();
    Mouse(WM_MOUSEMOVE, 250, 150);
  }
}

// A reset stops the repeat and takes the press, hover, orientation, step routine and accent
// back to a new control's; destroyed and created again, the control is a new one.
TEST_F(SpinButtonTest, ResetAndDestroyLeaveANewControl) {
  const SpinButton unmade;
  auto spin = MakeStacked();
  RecordSteps(*spin);
  Mouse(WM_MOUSEMOVE, 20, 15);
  Mouse(WM_LBUTTONDOWN, 20, 15, MK_LBUTTON);
  ASSERT_NE(spin->RepeatTimerId(), 0u);
  spin->Reset();
  EXPECT_EQ(spin->RepeatTimerId(), 0u);
  EXPECT_FALSE(spin->IsStacked());
  EXPECT_FALSE(spin->IsHovered());
  EXPECT_FALSE(spin->IsPressed());
  EXPECT_EQ(spin->HotPart(), 0);
  EXPECT_EQ(spin->AccentColor(), unmade.AccentColor());
  Mouse(WM_LBUTTONDOWN, 20, 15, MK_LBUTTON);
  EXPECT_EQ(steps.size(), 1u) << "the step routine has gone";
  Mouse(WM_LBUTTONUP, 20, 15);

  // Pressed, hovered and in another look when it goes: built again it draws as a new one.
  auto fresh = Make(false, 100, 120, 60, 25);
  auto used = MakeSideBySide(kSpinArrowsOnly);
  used->Style(kSpinFilled);
  RecordSteps(*used);
  Mouse(WM_MOUSEMOVE, 110, 30);
  Mouse(WM_LBUTTONDOWN, 110, 30, MK_LBUTTON);
  used->CloseComponent();
  EXPECT_EQ(used->RepeatTimerId(), 0u);
  ASSERT_GE(used->Create(window, {.place = {.x = 100, .y = 20}}), 1);
  EXPECT_EQ(Surface(*used).pixels, Surface(*fresh).pixels);
  steps.clear();
  Mouse(WM_MOUSEMOVE, 110, 30);
  Mouse(WM_LBUTTONDOWN, 110, 30, MK_LBUTTON);
  Mouse(WM_LBUTTONUP, 110, 30);
  EXPECT_TRUE(steps.empty()) << "no step routine of the old control";
}

TEST_F(SpinButtonTest, OnlyAReasonNinePaintPresents) {
  auto spin = MakeSideBySide();
  PresentPendingNow();  // what making it changed
  presenter.calls.clear();
  spin->Paint(PaintReason::Render);
  PresentPendingNow();
  EXPECT_TRUE(presenter.calls.empty());
  EXPECT_NE(Alpha(Surface(*spin).At(5, 5)), 0) << "drawn all the same";
  spin->Paint(PaintReason::Redraw);
  PresentPendingNow();
  EXPECT_EQ(presenter.calls.size(), 1u);
}

// The filled look by pixels: a white underlay under an accent gradient, its direction and
// strength by the part's state, and a dark outline.
TEST_F(SpinButtonTest, FilledPartsShadeByStateAlongTheirArrangement) {
  auto spin = MakeStacked();  // first part y 0..18
  const auto ends = [&] {
    const PixelBuffer p = Surface(*spin);
    return std::pair<int, int>{Red(p.At(2, 2)), Red(p.At(2, 15))};  // the accent has no red
  };
  const auto [restTop, restBottom] = ends();
  EXPECT_GT(restTop, restBottom + 20) << "the accent strengthens downwards at rest";
  const PixelBuffer rest = Surface(*spin);
  EXPECT_GT(Blue(rest.At(2, 2)), Red(rest.At(2, 2)));
  EXPECT_LT(Blue(rest.At(0, 9)), Blue(rest.At(2, 9))) << "outline";

  Mouse(WM_MOUSEMOVE, 15, 15);
  const auto [hotTop, hotBottom] = ends();
  EXPECT_GT(hotTop, restTop) << "lighter while hovered";
  EXPECT_GT(hotTop, hotBottom);
  EXPECT_EQ(Surface(*spin).At(2, 35), rest.At(2, 35)) << "the other part keeps its look";

  Mouse(WM_LBUTTONDOWN, 15, 15, MK_LBUTTON);
  const auto [pressedTop, pressedBottom] = ends();
  EXPECT_LT(pressedTop + 20, pressedBottom) << "reversed while pressed";
  Mouse(WM_LBUTTONUP, 15, 15);

  // Side by side the gradient runs from left to right.
  auto side = MakeSideBySide();  // first part x 0..28
  const PixelBuffer sidePixels = Surface(*side);
  EXPECT_GT(Red(sidePixels.At(2, 3)), Red(sidePixels.At(25, 3)) + 20);
  EXPECT_EQ(sidePixels.At(2, 3), sidePixels.At(2, 20)) << "no change downwards";
  EXPECT_EQ(Alpha(sidePixels.At(29, 12)), 0) << "the gap stays empty";
}

// Each part's arrow, found by its pixels, sits where the arrow table puts it: its image, its
// turn and its origin for both arrangements and both styles.
TEST_F(SpinButtonTest, ArrowsFollowTheTableInBothStylesAndArrangements) {
  const PixelBuffer triangle = test::DecodeImage(ArrowDownImage);
  const PixelBuffer drop = test::DecodeImage(ArrowRightImage);
  ASSERT_EQ(triangle.width, 7);
  ASSERT_EQ(drop.width, 10);
  struct Case {
    bool stacked;
    int style;
    int part;
    const PixelBuffer* image;
    int quarters;  // clockwise
    POINT origin;  // in the control
  };
  const Case cases[] = {
      {true, kSpinFilled, 1, &triangle, 2, {6, 6}},
      {true, kSpinFilled, 2, &triangle, 0, {6, 28}},
      {true, kSpinArrowsOnly, 1, &drop, 3, {4, 7}},
      {true, kSpinArrowsOnly, 2, &drop, 1, {4, 21}},
      {false, kSpinFilled, 1, &triangle, 1, {12, 9}},
      {false, kSpinFilled, 2, &triangle, 3, {43, 9}},
      {false, kSpinArrowsOnly, 1, &triangle, 2, {20, 10}},
      {false, kSpinArrowsOnly, 2, &triangle, 0, {31, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.stacked ? "stacked" : "side by side") << " style " << c.style << " part "
                                    << c.part);
    auto spin = c.stacked ? MakeStacked(c.style) : MakeSideBySide(c.style);
    const bool filled = c.style == kSpinFilled;
    // On the filled background only the arrow is opaque and dark; without one it is all there is.
    const auto isArrow = [filled](uint32_t argb) { return filled ? Alpha(argb) > 200 && Blue(argb) < 120 : Alpha(argb) > 0; };
    const PixelBuffer turned = TurnClockwise(*c.image, c.quarters);
    const RECT own = BoxOf(turned, RECT{0, 0, turned.width, turned.height},
                           [filled](uint32_t argb) { return filled ? Alpha(argb) > 200 : Alpha(argb) > 0; });
    ASSERT_GE(own.left, 0);
    const RECT part = spin->GetPartRect(c.part == 2);
    const RECT found = BoxOf(Surface(*spin), part, isArrow);
    EXPECT_EQ(found, (RECT{c.origin.x + own.left, c.origin.y + own.top, c.origin.x + own.right,
                           c.origin.y + own.bottom}));
    spin->CloseComponent();
  }
}

TEST_F(SpinButtonTest, ArrowsOnlyHighlightTheHoveredPartsArrowInRed) {
  auto spin = MakeStacked(kSpinArrowsOnly);
  const auto reddest = [&](int part) {
    const PixelBuffer p = Surface(*spin);
    const RECT r = spin->GetPartRect(part == 2);
    int most = -255;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) most = std::max(most, Red(p.At(x, y)) - Blue(p.At(x, y)));
    return most;
  };
  EXPECT_LE(reddest(1), 2) << "grey at rest";
  Mouse(WM_MOUSEMOVE, 20, 15);
  EXPECT_GT(reddest(1), 60);
  EXPECT_LE(reddest(2), 2);
  EXPECT_EQ(Alpha(Surface(*spin).At(0, 0)), 0) << "no background";
}

TEST_F(SpinButtonTest, ArrowsAreDecodedOnceNotAtEveryPaint) {
  auto spin = MakeStacked();
  const uint32_t decoded = ImageDecodeCount();
  for (int n = 0; n < 5; ++n) spin->Redraw();
  Mouse(WM_MOUSEMOVE, 20, 15);
  EXPECT_EQ(ImageDecodeCount(), decoded);
  spin->Style(kSpinArrowsOnly);
  EXPECT_EQ(ImageDecodeCount(), decoded + 2) << "a new look decodes its two arrows";
}

TEST_F(SpinButtonTest, ScreenshotOfBothStylesInBothArrangements) {
  ASSERT_TRUE(CreateForm(true, 200, 110));
  const struct {
    bool stacked;
    int style;
    int x, y, w, h;
  } layout[] = {
      {true, kSpinFilled, 20, 20, 20, 40},      {true, kSpinArrowsOnly, 60, 20, 20, 40},
      {false, kSpinFilled, 100, 20, 60, 25},    {false, kSpinArrowsOnly, 100, 60, 60, 25},
  };
  std::vector<std::unique_ptr<SpinButton>> spins;
  for (const auto& l : layout) spins.push_back(Make(l.stacked, l.x, l.y, l.w, l.h, l.style));
  Mouse(WM_MOUSEMOVE, 30, 50);  // the filled stacked one's second part hovered
  Mouse(WM_MOUSEMOVE, 70, 30);  // then the arrows-only one's first part
  const MemoryDc composed = ComposeWindowImage(window);
  ASSERT_TRUE(composed);
  GdiFlush();
  const PixelBuffer picture = test::ReadDibPixels(composed.Bitmap());
  test::SaveScreenshot(picture, "spin_buttons");

  const uint32_t background = picture.RgbAt(5, 5);
  EXPECT_NE(picture.RgbAt(23, 23), background) << "filled part";
  EXPECT_EQ(picture.RgbAt(63, 23), background) << "arrows only: no background";
  EXPECT_EQ(picture.RgbAt(129, 30), background) << "the gap side by side";
  EXPECT_EQ(picture.RgbAt(25, 39), background) << "the gap stacked";
  // The filled arrows are dark; the hovered arrows-only arrow red.
  EXPECT_LT(Blue(picture.At(20 + 6 + 3, 20 + 6 + 3)), 90);
  EXPECT_LT(Blue(picture.At(100 + 43 + 2, 20 + 9 + 3)), 90);
  int reddest = 0;
  for (int y = 20; y < 38; ++y)
    for (int x = 60; x < 80; ++x) reddest = std::max(reddest, Red(picture.At(x, y)) - Blue(picture.At(x, y)));
  EXPECT_GT(reddest, 60);
}

}  // namespace
