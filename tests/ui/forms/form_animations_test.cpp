#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "first_show.h"
#include "app/shell/builtin_resources.h"
#include "app/shell/window_properties.h"
#include "recording_presenter.h"
#include "resource_ids.h"
#include "support/pixels.h"
#include "support/test_windows.h"
#include "ui/core/form_presenter.h"
#include "ui/core/form_shadow.h"
#include "ui/core/library_fixture.h"
#include "ui/core/ui_library.h"
#include "ui/core/window_support.h"
#include "ui/drawing/memory_dc.h"
#include "ui/forms/form_animations.h"
#include "ui/forms/form_composition.h"
#include "ui/forms/form_properties.h"
#include "ui/forms/skin_form.h"

namespace {

// The window most cases animate: 420 x 300 at (100, 100).
constexpr RECT kPlace{100, 100, 520, 400};
constexpr COLORREF kFormColor = RGB(40, 120, 200);

uint32_t Alpha(uint32_t pixel) { return pixel >> 24; }

bool HasLayeredStyle(HWND window) { return (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_LAYERED) != 0; }

using Call = test::RecordingPresenter::Call;
using Kind = test::RecordingPresenter::Kind;

std::vector<int> Multiples(int factor) {
  std::vector<int> values;
  for (int i = 1; i <= 10; ++i) values.push_back(factor * i);
  return values;
}

// A picture laid over a checkerboard, the way a compositor would show a layered window.
test::PixelBuffer OverPattern(const test::PixelBuffer& picture) {
  test::PixelBuffer shown = picture;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      const uint32_t under = ((x / 10 + y / 10) % 2 == 0) ? 0xEBEBEB : 0xBEC8D7;
      const uint32_t over = picture.At(x, y), alpha = Alpha(over);
      uint32_t blended = 0xFF000000;
      for (int shift = 0; shift < 24; shift += 8)
        blended |= std::min<uint32_t>(255, ((over >> shift) & 0xFF) + ((under >> shift) & 0xFF) * (255 - alpha) / 255)
                   << shift;
      shown.pixels[static_cast<size_t>(y) * picture.width + x] = blended;
    }
  return shown;
}

// The top-left width x height of a picture.
test::PixelBuffer Crop(const test::PixelBuffer& picture, int width, int height) {
  test::PixelBuffer part{width, height, {}};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) part.pixels.push_back(picture.At(x, y));
  return part;
}

class FormAnimationsTest : public test::LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    presenter.keepPixels = true;
  }
  void TearDown() override {
    presenter.onCall = nullptr;
    if (HWND window = form.WindowHandle(); window && IsWindow(window)) DestroyWindow(window);
    LibraryTest::TearDown();
  }

  // A form of one colour. A hidden one has its picture drawn and composed already, so that
  // what a case records starts with the animation.
  HWND CreateForm(bool layered, int showAnimation = kShowNone, bool visible = false, RECT place = kPlace) {
    if (HWND old = form.WindowHandle(); old && IsWindow(old)) DestroyWindow(old);
    FormCreateOptions options;
    options.visible = visible;
    options.layered = layered;
    options.x = place.left;
    options.y = place.top;
    options.width = place.right - place.left;
    options.height = place.bottom - place.top;
    options.backgroundColor = kFormColor;
    options.showAnimation = showAnimation;
    HWND window = form.Create(options);
    if (window && !visible) {
      form.Redraw(false, true);
      ComposeIntoComposite(window);
      presenter.Clear();
    }
    return window;
  }

  // A hidden form never shown draws nothing: one whose pictures a case reads is shown first
  // and draws once more as a show would.
  void ShowOnce(HWND window) {
    EXPECT_TRUE(test::ShowUntilFirstPaint(form));
    form.Redraw(false, true);
    ComposeIntoComposite(window);
    presenter.Clear();
  }

  // The colour the form's picture has inside.
  uint32_t FormPixel(HWND window) {
    const MemoryDc picture = ComposeWindowImage(window);
    GdiFlush();
    return picture.Bits() ? picture.Bits()[static_cast<size_t>(picture.Height() / 2) * picture.Width() + 10] : 0;
  }

  // The animation's frames: the pictures presented at a place, size and alpha.
  std::vector<Call> Frames() const { return presenter.Of(Kind::kLayeredAt); }

  SkinForm form;
  test::RecordingPresenter presenter;
  test::ScopedFormPresenter presenting{presenter};
};

// ---- Frame tables ----

struct StepRow {
  int kind;
  int step;  // from 1
  int x, y, width, height, alpha;
};

void ExpectStep(const std::vector<AnimationStep>& steps, const StepRow& row) {
  SCOPED_TRACE(testing::Message() << "kind " << row.kind << " step " << row.step);
  ASSERT_EQ(steps.size(), 10u);
  const AnimationStep& step = steps[row.step - 1];
  EXPECT_EQ(step.x, row.x);
  EXPECT_EQ(step.y, row.y);
  EXPECT_EQ(step.width, row.width);
  EXPECT_EQ(step.height, row.height);
  EXPECT_EQ(step.alpha, row.alpha);
}

TEST(AnimationSteps, ShowFramesOfA420By300WindowAt100) {
  const StepRow rows[] = {
      {kShowZoomIn, 1, 232, 194, 155, 111, 25},
      {kShowZoomIn, 9, 112, 106, 387, 279, 225},
      {kShowZoomIn, 10, 100, 100, 420, 300, 255},
      {kShowFadeIn, 5, 100, 100, 420, 300, 125},
      {kShowZoomInRecoil, 1, 222, 187, 175, 125, 25},
      {kShowZoomInRecoil, 6, 97, 97, 419, 299, 150},
      {kShowZoomInRecoil, 7, 100, 100, 413, 293, 175},
      {kShowZoomInRecoil, 8, 103, 103, 407, 287, 200},
      {kShowZoomInRecoil, 9, 106, 106, 401, 281, 225},
      {kShowZoomInRecoil, 10, 100, 100, 420, 300, 255},
      {kShowUnfoldFromLeft, 3, 100, 100, 126, 300, 75},
      {kShowUnfoldFromRight, 1, 478, 100, 42, 300, 25},
      {kShowUnfoldFromRight, 9, 142, 100, 378, 300, 225},
      {kShowUnfoldFromBottom, 2, 100, 340, 420, 60, 50},
      {kShowUnfoldFromTop, 4, 100, 100, 420, 120, 100},
      {kShowUnfoldFromMiddleRow, 2, 100, 220, 420, 60, 50},
      {kShowUnfoldFromMiddleColumn, 3, 247, 100, 126, 300, 75},
  };
  for (const StepRow& row : rows) ExpectStep(ShowAnimationSteps(row.kind, kPlace), row);

  // Every kind: alpha 25 a step, then the window itself, fully opaque; the fade pauses 4 ms
  // a step longer each time, the recoil 5, the others 2.
  for (int kind = kShowZoomIn; kind <= kShowUnfoldFromMiddleColumn; ++kind) {
    SCOPED_TRACE(kind);
    const std::vector<AnimationStep> steps = ShowAnimationSteps(kind, kPlace);
    ASSERT_EQ(steps.size(), 10u);
    const int factor = kind == kShowFadeIn ? 4 : kind == kShowZoomInRecoil ? 5 : 2;
    std::vector<int> delays;
    for (size_t i = 0; i < steps.size(); ++i) {
      delays.push_back(steps[i].delay);
      EXPECT_EQ(steps[i].alpha, i < 9 ? 25 * static_cast<int>(i + 1) : 255);
    }
    EXPECT_EQ(delays, Multiples(factor));
    ExpectStep(steps, {kind, 10, 100, 100, 420, 300, 255});
  }
}

TEST(AnimationSteps, CloseFramesOfA420By300WindowAt100) {
  const StepRow rows[] = {
      {kCloseShrinkToCentre, 1, 121, 115, 378, 270, 230},
      {kClosePulse, 1, 104, 103, 412, 294, 230},
      {kClosePulse, 6, 116, 112, 388, 276, 105},
      {kCloseFadeOut, 4, 100, 100, 420, 300, 155},
      {kCloseFadeOut, 10, 100, 100, 420, 300, 0},
      {kCloseCollapseToMiddleRow, 2, 100, 130, 420, 240, 205},
      {kCloseRollUp, 3, 100, 100, 420, 210, 180},
      {kCloseRollDown, 3, 100, 190, 420, 210, 180},
      {kCloseFoldLeft, 4, 100, 100, 252, 300, 155},
      {kCloseFoldRight, 1, 142, 100, 378, 300, 230},
      {kCloseFoldRight, 9, 478, 100, 42, 300, 30},
      {kCloseFoldRight, 10, 520, 100, 0, 300, 5},
      {kCloseCollapseToMiddleColumn, 2, 142, 100, 336, 300, 205},
      {kCloseSwitchOff, 1, 100, 115, 420, 270, 230},
      {kCloseSwitchOff, 7, 100, 205, 420, 90, 80},
      {kCloseSwitchOff, 8, 100, 220, 420, 40, 255},
      {kCloseSwitchOff, 9, 100, 235, 420, 6, 255},
  };
  for (const StepRow& row : rows) ExpectStep(CloseAnimationSteps(row.kind, kPlace), row);

  struct Delays {
    int kind;
    std::vector<int> delays;
  };
  const Delays delays[] = {
      {kCloseShrinkToCentre, {19, 18, 17, 16, 15, 14, 13, 12, 11, 10}},
      {kClosePulse, {28, 26, 24, 22, 20, 18, 16, 14, 12, 10}},
      {kCloseFadeOut, {77, 71, 62, 50, 35, 17, 1, 1, 1, 1}},
      {kCloseSwitchOff, {19, 18, 17, 16, 15, 14, 13, 42, 41, 40}},
  };
  for (const Delays& row : delays) {
    std::vector<int> found;
    for (const AnimationStep& step : CloseAnimationSteps(row.kind, kPlace)) found.push_back(step.delay);
    EXPECT_EQ(found, row.delays) << row.kind;
  }

  // The switch-off's last frames: a haze fading out with a line a half and a third as wide;
  // its tenth frame has no height left.
  const std::vector<AnimationStep> switchOff = CloseAnimationSteps(kCloseSwitchOff, kPlace);
  const int lines[] = {0, 0, 0, 0, 0, 0, 0, 420, 210, 140};
  const int hazes[] = {0, 0, 0, 0, 0, 0, 0, 50, 30, 10};
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(switchOff[i].lineWidth, lines[i]) << i + 1;
    EXPECT_EQ(switchOff[i].hazeAlpha, hazes[i]) << i + 1;
  }
  EXPECT_LT(switchOff[9].height, 1);
}

TEST(AnimationSteps, FadeOutPausesStartFromTheFirstDelayAndNeverDropBelowOne) {
  struct Row {
    int firstDelay;
    std::vector<int> delays;
  };
  const Row rows[] = {
      {0, {77, 71, 62, 50, 35, 17, 1, 1, 1, 1}},
      {80, {77, 71, 62, 50, 35, 17, 1, 1, 1, 1}},
      {40, {37, 31, 22, 10, 1, 1, 1, 1, 1, 1}},
      {200, {197, 191, 182, 170, 155, 137, 116, 92, 65, 35}},
  };
  for (const Row& row : rows) {
    std::vector<int> found;
    for (const AnimationStep& step : CloseAnimationSteps(kCloseFadeOut, kPlace, row.firstDelay))
      found.push_back(step.delay);
    EXPECT_EQ(found, row.delays) << row.firstDelay;
  }
}

TEST(AnimationSteps, OnlyTheFramedKindsHaveTables) {
  for (int kind : std::initializer_list<int>{kShowNone, kShowFlip, kShowInstant, 12, -1})
    EXPECT_TRUE(ShowAnimationSteps(kind, kPlace).empty()) << kind;
  for (int kind : std::initializer_list<int>{kCloseNone, kCloseFlip, 12, -1}) EXPECT_TRUE(CloseAnimationSteps(kind, kPlace).empty()) << kind;
}

// ---- The card turn ----

TEST(FlipGeometry, ProjectsCornersOfA320By240FaceSeenFrom840) {
  struct Row {
    FlipCorner corner;
    double degrees;
    POINT expected;
  };
  const double toRadians = 3.141592 / 180;
  const Row rows[] = {
      // Nine degrees in: the left edge comes nearer and grows, the right one recedes.
      {{-160, -120, 0}, 9, {-162, -123}},
      {{-160, 120, 0}, 9, {-162, 123}},
      {{160, 120, 0}, 9, {153, 116}},
      {{160, -120, 0}, 9, {153, -116}},
      // The closing turn's first step: the mirror image.
      {{-160, -120, 0}, 351, {-153, -116}},
      {{160, -120, 0}, 351, {162, -123}},
      // Edge on, the face has no width.
      {{-160, -120, 0}, 90, {0, -148}},
      {{160, -120, 0}, 90, {0, -100}},
      // A full turn counts as none, so the flat face keeps its exact corners.
      {{-160, -120, 0}, 360, {-160, -120}},
      {{160, 120, 0}, 360, {160, 120}},
  };
  for (const Row& row : rows) {
    const POINT found = ProjectFlipCorner(row.corner, row.degrees * toRadians, 0, 840);
    EXPECT_EQ(found.x, row.expected.x) << row.corner.x << "," << row.corner.y << " at " << row.degrees;
    EXPECT_EQ(found.y, row.expected.y) << row.corner.x << "," << row.corner.y << " at " << row.degrees;
  }
  // A point turned behind the viewer has no picture.
  const POINT behind = ProjectFlipCorner({-1000, 50, 0}, 90 * toRadians, 0, 840);
  EXPECT_EQ(behind.x, 0);
  EXPECT_EQ(behind.y, 0);
}

TEST(FlipGeometry, TracesOnePointPerChangeOfTheMinorCoordinate) {
  struct Row {
    RECT line;  // from (left, top) to (right, bottom)
    std::vector<POINT> points;
  };
  const Row rows[] = {
      {{0, 0, 10, 2}, {{0, 0}, {3, 1}, {8, 2}, {10, 2}}},
      {{0, 0, 2, 10}, {{0, 0}, {1, 3}, {2, 8}, {2, 10}}},
      {{10, 2, 0, 0}, {{10, 2}, {7, 1}, {2, 0}, {0, 0}}},
      {{0, 0, 3, 3}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {3, 3}}},
      {{5, 0, 5, 3}, {{5, 0}, {5, 3}}},
      {{40, 30, 360, 30}, {{40, 30}, {360, 30}}},
      {{7, 7, 7, 7}, {{7, 7}, {7, 7}}},
  };
  std::vector<POINT> points{{99, 99}};
  for (const Row& row : rows) {
    TraceEdgeSteps(row.line.left, row.line.top, row.line.right, row.line.bottom, points);
    std::vector<std::pair<int, int>> found, expected;
    for (POINT p : points) found.push_back({p.x, p.y});
    for (POINT p : row.points) expected.push_back({p.x, p.y});
    EXPECT_EQ(found, expected) << row.line.left << "," << row.line.top << " to " << row.line.right << ","
                               << row.line.bottom;
  }

  // The face's top and bottom edges at its first opening step mirror each other about the
  // centre line, point for point.
  std::vector<POINT> top, bottom;
  TraceEdgeSteps(42, 27, 357, 34, top);
  TraceEdgeSteps(42, 273, 357, 266, bottom);
  ASSERT_EQ(top.size(), bottom.size());
  for (size_t i = 0; i < top.size(); ++i) {
    EXPECT_EQ(top[i].x, bottom[i].x) << i;
    EXPECT_EQ(top[i].y + bottom[i].y, 300) << i;
  }
}

TEST(FlipGeometry, BlendsOverWithTheSourcesAlphaAndTheGivenConstant) {
  for (const auto& [given, alpha] : {std::pair{std::optional<int>{}, 255}, {84, 84}, {246, 246}}) {
    const BLENDFUNCTION blend = given ? MakeFlipBlend(*given) : MakeFlipBlend();
    EXPECT_EQ(blend.BlendOp, AC_SRC_OVER);
    EXPECT_EQ(blend.BlendFlags, 0);
    EXPECT_EQ(blend.SourceConstantAlpha, alpha);
    EXPECT_EQ(blend.AlphaFormat, AC_SRC_ALPHA);
  }
}

TEST_F(FormAnimationsTest, TheFlipTurnsTheFaceInTwentyFrames) {
  HWND window = CreateForm(true, kShowNone, false, RECT{100, 100, 500, 400});
  ASSERT_TRUE(window);
  ShowOnce(window);
  const MemoryDc source = ComposeWindowImage(window);
  const uint32_t colour = FormPixel(window);
  ASSERT_EQ(Alpha(colour), 255u);

  struct Probe {
    int frame;  // from 1
    POINT at;
    uint32_t alpha;  // of the frame's pixel
  };
  struct Row {
    bool closing;
    std::vector<int> pauses;
    std::vector<Probe> probes;
  };
  std::vector<int> down;
  for (int i = 20; i >= 1; --i) down.push_back(i);
  std::vector<int> up(down.rbegin(), down.rend());
  const Row rows[] = {
      // Opening, nine degrees in: the face runs from x 42 to 357, its left edge the taller,
      // at alpha 84.
      {false, up, {{1, {200, 150}, 84}, {1, {43, 28}, 84}, {1, {43, 25}, 0}, {1, {41, 150}, 0},
                   {1, {356, 40}, 84}, {1, {356, 30}, 0}, {1, {358, 150}, 0},
                   // Edge on it draws nothing; at the end the flat face, 320 x 240 in the middle.
                   {10, {200, 150}, 0}, {20, {40, 30}, 255}, {20, {359, 269}, 255}, {20, {39, 150}, 0},
                   {20, {360, 150}, 0}, {20, {200, 29}, 0}, {20, {200, 270}, 0}}},
      // Closing, 171 degrees: the right edge is the nearer, at alpha 246.
      {true, down, {{1, {200, 150}, 246}, {1, {43, 36}, 246}, {1, {43, 32}, 0}, {1, {356, 28}, 246},
                    {1, {356, 25}, 0}, {20, {200, 150}, 75}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.closing ? "closing" : "opening");
    presenter.Clear();
    FlipTransition(window, 400, 300, source.Dc(), row.closing);
    const std::vector<Call> frames = Frames();
    ASSERT_EQ(frames.size(), 20u);
    for (const Call& frame : frames) {
      EXPECT_EQ(frame.position.x, 100);
      EXPECT_EQ(frame.position.y, 100);
      EXPECT_EQ(frame.size.cx, 400);
      EXPECT_EQ(frame.size.cy, 300);
      EXPECT_EQ(frame.alpha, 255);
    }
    EXPECT_EQ(presenter.Pauses(), row.pauses);
    for (const Probe& probe : row.probes) {
      const uint32_t alpha = Alpha(frames[probe.frame - 1].pixels.At(probe.at.x, probe.at.y));
      EXPECT_NEAR(alpha, probe.alpha, 1u) << "frame " << probe.frame << " at " << probe.at.x << "," << probe.at.y;
    }
    for (size_t i = 0; i < frames[9].pixels.pixels.size() && !row.closing; ++i)
      ASSERT_EQ(frames[9].pixels.pixels[i], 0u) << "the edge-on frame is empty";
    if (!row.closing) {
      EXPECT_EQ(frames[19].pixels.At(200, 150), colour);
      test::SaveScreenshot(OverPattern(frames[4].pixels), "flip_frame");
    }
  }
}

TEST_F(FormAnimationsTest, FlipShowEndsOnTheWholePictureOrTheOrdinaryPaint) {
  struct Row {
    bool layered;
    bool formWindow;  // carries the mark every form's window has
    size_t frames;
    bool layeredAfter;
  };
  const Row rows[] = {
      {true, true, 21, true},
      {false, true, 20, false},
      {true, false, 0, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.layered << row.formWindow);
    HWND window = CreateForm(row.layered);
    if (!row.formWindow) RemovePropW(window, kCreatedByFormProperty);
    ShowFlip(window, row.layered);
    const std::vector<Call> frames = Frames();
    ASSERT_EQ(frames.size(), row.frames);
    EXPECT_EQ(HasLayeredStyle(window), row.layeredAfter);
    if (row.frames == 21) {
      EXPECT_EQ(frames[20].position.x, 100);
      EXPECT_EQ(frames[20].size.cx, 420);
      EXPECT_EQ(frames[20].size.cy, 300);
      EXPECT_EQ(frames[20].alpha, 255);
      EXPECT_EQ(frames[20].pixels.At(210, 150), FormPixel(window));
    }
  }
  // Closing turns only a form's window too.
  HWND window = CreateForm(true);
  RemovePropW(window, kCreatedByFormProperty);
  CloseFlip(window);
  EXPECT_TRUE(presenter.calls.empty());
}

// ---- Playing ----

TEST_F(FormAnimationsTest, ShowFramesScaleTheFormsPictureAndPresentItThroughTheSeam) {
  HWND window = CreateForm(true);
  ASSERT_TRUE(window);
  const uint32_t colour = FormPixel(window);
  ShowZoomIn(window, true);

  const std::vector<AnimationStep> steps = ShowAnimationSteps(kShowZoomIn, kPlace);
  const std::vector<Call> frames = Frames();
  ASSERT_EQ(frames.size(), steps.size());
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(frames[i].position.x, steps[i].x);
    EXPECT_EQ(frames[i].position.y, steps[i].y);
    EXPECT_EQ(frames[i].size.cx, steps[i].width);
    EXPECT_EQ(frames[i].size.cy, steps[i].height);
    EXPECT_EQ(frames[i].alpha, steps[i].alpha);
    // The whole picture is scaled into what is presented.
    const test::PixelBuffer& pixels = frames[i].pixels;
    EXPECT_EQ(pixels.At(steps[i].width / 2, steps[i].height / 2), colour);
    EXPECT_EQ(pixels.At(steps[i].width - 2, steps[i].height - 2), colour);
  }
  EXPECT_EQ(presenter.Pauses(), Multiples(2));
  EXPECT_TRUE(HasLayeredStyle(window));
}

TEST_F(FormAnimationsTest, CloseAnimationsPresentEveryFrameThatHasASizeAndPauseAfterEach) {
  for (int kind = kCloseNone; kind <= kCloseSwitchOff + 1; ++kind) {
    if (kind == kCloseFlip) continue;
    SCOPED_TRACE(kind);
    HWND window = CreateForm(false);
    const uint32_t colour = FormPixel(window);
    PlayCloseAnimation(kind, window, false);

    std::vector<AnimationStep> shown;
    std::vector<int> delays;
    for (const AnimationStep& step : CloseAnimationSteps(kind, kPlace)) {
      if (step.width >= 1 && step.height >= 1) shown.push_back(step);
      delays.push_back(step.delay);
    }
    const std::vector<Call> frames = Frames();
    ASSERT_EQ(frames.size(), shown.size());
    EXPECT_EQ(presenter.Pauses(), delays);
    for (size_t i = 0; i < shown.size(); ++i) {
      EXPECT_EQ(frames[i].position.x, shown[i].x);
      EXPECT_EQ(frames[i].position.y, shown[i].y);
      EXPECT_EQ(frames[i].size.cx, shown[i].width);
      EXPECT_EQ(frames[i].size.cy, shown[i].height);
      EXPECT_EQ(frames[i].alpha, shown[i].alpha);
      if (shown[i].lineWidth == 0) {
        EXPECT_EQ(frames[i].pixels.At(shown[i].width / 2, shown[i].height / 2), colour);
      }
    }
    // The window is made layered for the run and left so: its destruction follows.
    EXPECT_EQ(HasLayeredStyle(window), !shown.empty()) << kind;
  }
  // Fading out a layered form leaves its style alone.
  HWND window = CreateForm(false);
  CloseFadeOut(window, true);
  EXPECT_EQ(Frames().size(), 10u);
  EXPECT_FALSE(HasLayeredStyle(window));
}

TEST_F(FormAnimationsTest, TheSwitchOffEndsOnAHazeWithABrightLine) {
  // The library's start loads the line; these tests start only its registry.
  SwitchOffLineImage = LoadBuiltinResource(IDR_SWITCH_OFF_LINE_IMAGE);
  HWND window = CreateForm(true);
  CloseSwitchOff(window);
  SwitchOffLineImage.clear();
  const std::vector<Call> frames = Frames();
  ASSERT_EQ(frames.size(), 9u);

  // Step 8: 420 x 40, the line 420 wide across its middle (rows 20 to 26, opaque at 22-23).
  const test::PixelBuffer eighth = Crop(frames[7].pixels, 420, 40);
  test::SaveScreenshot(OverPattern(eighth), "switch_off_frame");
  EXPECT_EQ(eighth.At(5, 5), 0x32323232u) << "white haze at alpha 50";
  EXPECT_EQ(eighth.At(410, 35), 0x32323232u);
  EXPECT_GE(Alpha(eighth.At(210, 22)), 250u);
  EXPECT_GE(eighth.RgbAt(210, 22) & 0xFF, 250u);
  // Step 9: 420 x 6 under a fainter haze, the line 210 wide from x 105 and from y 3, so
  // that its bright middle lands on the last row shown.
  const test::PixelBuffer ninth = Crop(frames[8].pixels, 420, 6);
  EXPECT_EQ(ninth.At(50, 0), 0x1E1E1E1Eu) << "white haze at alpha 30";
  EXPECT_EQ(ninth.At(210, 2), 0x1E1E1E1Eu);
  EXPECT_GE(Alpha(ninth.At(210, 5)), 250u);
  EXPECT_EQ(ninth.At(100, 5), 0x1E1E1E1Eu);
}

TEST_F(FormAnimationsTest, PlayShowAnimationFadesInByDefaultAndPresentsAtOnceForOtherKinds) {
  struct Row {
    std::optional<int> kind;
    size_t frames;
    std::vector<int> pauses;
    size_t wholePresents;
  };
  const Row rows[] = {
      {std::nullopt, 10, Multiples(4), 0},
      {kShowNone, 0, {}, 1},
      {12, 0, {}, 1},
      {kShowInstant, 1, {}, 0},
      {kShowUnfoldFromTop, 10, Multiples(2), 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.kind.value_or(-1));
    ShowOnce(CreateForm(true));
    form.PlayShowAnimation(row.kind);
    const std::vector<Call> frames = Frames();
    ASSERT_EQ(frames.size(), row.frames);
    EXPECT_EQ(presenter.Pauses(), row.pauses);
    EXPECT_EQ(presenter.Of(Kind::kLayered).size(), row.wholePresents);
    if (row.frames == 0) continue;
    // The fade and the instant show stay at the window's rectangle; every show ends there.
    if (!row.kind || row.kind == kShowInstant) {
      EXPECT_EQ(frames[0].position.x, 100);
    }
    EXPECT_EQ(frames.back().position.x, 100);
    EXPECT_EQ(frames.back().position.y, 100);
    EXPECT_EQ(frames.back().size.cx, 420);
    EXPECT_EQ(frames.back().size.cy, 300);
    EXPECT_EQ(frames.back().alpha, 255);
  }

  // The own operation: without an argument it fades in, with 0 it presents at once.
  ShowOnce(CreateForm(true));
  form.CallOwnOperation(16, {});
  EXPECT_EQ(Frames().size(), 10u);
  presenter.Clear();
  form.CallOwnOperation(16, {0});
  EXPECT_TRUE(Frames().empty());
  EXPECT_EQ(presenter.Of(Kind::kLayered).size(), 1u);
}

TEST_F(FormAnimationsTest, ANonLayeredFormFadingInIsLayeredOnlyDuringItsAnimation) {
  std::vector<bool> layeredAtPauses;
  presenter.onCall = [&](const Call& call) {
    if (call.kind == Kind::kPause) layeredAtPauses.push_back(HasLayeredStyle(form.WindowHandle()));
  };
  HWND window = CreateForm(false, kShowFadeIn, true);
  ASSERT_TRUE(window);
  auto copiesAfterTheFrames = [&] {
    size_t copies = 0;
    for (const Call& call : presenter.calls) {
      if (call.kind == Kind::kLayeredAt) copies = 0;
      if (call.kind == Kind::kCopy) ++copies;
    }
    return copies;
  };
  ASSERT_TRUE(test::PumpUntil(
      [&] { return ReadOwnProperty(window, kFirstShowDoneProperty) == 1 && copiesAfterTheFrames() > 0; }, 5000));

  EXPECT_EQ(Frames().size(), 10u);
  EXPECT_EQ(layeredAtPauses, std::vector<bool>(10, true));
  EXPECT_FALSE(HasLayeredStyle(window));
  EXPECT_EQ(ReadOwnProperty(window, kShowAnimationStartedProperty), 1);

  // Later paints are ordinary ones: the animation never plays again for this window.
  const size_t copies = copiesAfterTheFrames();
  InvalidateRect(window, nullptr, FALSE);
  ASSERT_TRUE(test::PumpUntil([&] { return copiesAfterTheFrames() > copies; }, 5000));
  EXPECT_EQ(Frames().size(), 10u);
}

TEST_F(FormAnimationsTest, AFormDestroyedDuringItsAnimationLeavesNothingBehind) {
  struct Row {
    const char* name;
    bool layered;
    int showAnimation;
    std::function<void(SkinForm&, HWND)> play;
  };
  const Row rows[] = {
      {"show zoom-in", false, kShowNone, [](SkinForm&, HWND window) { ShowZoomIn(window, false); }},
      {"show flip", false, kShowNone, [](SkinForm&, HWND window) { ShowFlip(window, false); }},
      {"first paint", false, kShowUnfoldFromLeft, [](SkinForm& f, HWND window) { f.Painting().OnPaint(window, nullptr); }},
      {"close switch-off", true, kShowNone, [](SkinForm&, HWND window) { CloseSwitchOff(window); }},
      {"close flip", true, kShowNone, [](SkinForm&, HWND window) { CloseFlip(window); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    HWND window = CreateForm(row.layered, row.showAnimation);
    ASSERT_TRUE(window);
    int beforeDestroy = 0, afterDestroy = 0;
    presenter.onCall = [&](const Call& call) {
      if (call.kind != Kind::kPause || presenter.Count(Kind::kPause) != 3) return;
      beforeDestroy = LiveMemoryDcCount();
      DestroyWindow(window);
      afterDestroy = LiveMemoryDcCount();
    };
    const int start = LiveMemoryDcCount();
    row.play(form, window);
    presenter.onCall = nullptr;

    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(form.WindowHandle(), nullptr);
    EXPECT_EQ(Frames().size(), 3u) << "nothing presented after the window went";
    EXPECT_EQ(presenter.Pauses().size(), 3u);
    // What the animation held went with it; only what the teardown freed is missing.
    EXPECT_EQ(LiveMemoryDcCount(), start - (beforeDestroy - afterDestroy));
  }
}

// ---- On the screen ----

// The system's presenter, with the window's rectangle noted after each animation frame.
class WatchingPresenter final : public FormPresenter {
 public:
  void PresentLayered(HWND window, HDC picture) override { PresentLayeredWindow(window, picture, 255); }
  void PresentLayeredAt(HWND window, HDC picture, POINT position, SIZE size, int alpha) override {
    FormPresenter::PresentLayeredAt(window, picture, position, size, alpha);
    RECT bounds{};
    GetWindowRect(window, &bounds);
    framesShown.push_back(bounds);
  }
  // A layered form never copies onto its window.
  void CopyToWindow(HWND, HDC, int, int, bool) override { ++copies; }

  std::vector<RECT> framesShown;
  int copies = 0;
};

TEST_F(FormAnimationsTest, AToastAfterItsShowAnimation) {
  WatchingPresenter system;
  test::ScopedFormPresenter presentingSystem{system};
  FormCreateOptions options;
  options.x = 300;
  options.y = 200;
  options.width = 320;
  options.height = 120;
  options.layered = true;
  options.rounded = true;
  options.borderColor = RGB(30, 80, 150);
  options.backgroundColor = RGB(235, 242, 250);
  options.title = "提醒：时间到";
  options.captionHeight = 30;
  options.showAnimation = kShowUnfoldFromBottom;
  options.visible = false;
  HWND window = form.Create(options);
  ASSERT_TRUE(window);
  form.SetCaptionFont("", RGB(30, 60, 110), 14);
  ShowWindow(window, SW_SHOWNOACTIVATE);
  ASSERT_TRUE(test::PumpUntil([&] { return ReadOwnProperty(window, kFirstShowDoneProperty) == 1; }, 5000));
  test::PumpMessagesFor(100);

  // The system's layered updates unfolded it upwards, a tenth of its height a frame, its
  // bottom edge fixed.
  ASSERT_EQ(system.framesShown.size(), 10u);
  for (size_t i = 0; i < 10; ++i) {
    const RECT& frame = system.framesShown[i];
    EXPECT_EQ(frame.bottom - frame.top, 12 * static_cast<int>(i + 1)) << i + 1;
    EXPECT_EQ(frame.bottom, 320) << i + 1;
    EXPECT_EQ(frame.left, 300) << i + 1;
    EXPECT_EQ(frame.right, 620) << i + 1;
  }
  EXPECT_EQ(system.copies, 0);

  // The last frame put the window back at its own place and size, and it stays layered.
  RECT bounds{};
  GetWindowRect(window, &bounds);
  EXPECT_EQ(bounds.left, 300);
  EXPECT_EQ(bounds.top, 200);
  EXPECT_EQ(bounds.right - bounds.left, 320);
  EXPECT_EQ(bounds.bottom - bounds.top, 120);
  EXPECT_TRUE(HasLayeredStyle(window));
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_EQ(ReadOwnProperty(window, kShowAnimationStartedProperty), 1);

  // What the layered window shows is its composed picture.
  const test::PixelBuffer shown = test::ReadDibPixels(form.Painting().Composite().Bitmap());
  ASSERT_EQ(shown.width, 320);
  ASSERT_EQ(shown.height, 120);
  EXPECT_EQ(shown.At(160, 90), 0xFFEBF2FAu) << "the background colour, opaque";
  test::SaveScreenshot(OverPattern(shown), "show_animation_toast");
}

}  // namespace
