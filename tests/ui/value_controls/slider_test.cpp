#include "ui/value_controls/slider.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <memory>
#include <vector>

#include "support/pixels.h"
#include "support/test_windows.h"
#include "ui/controls/control_fixture.h"
#include "ui/core/component_registry.h"

namespace {

using test::PixelBuffer;

std::vector<intptr_t> Args(HWND window, int index, int position) {
  return {reinterpret_cast<intptr_t>(window), index, position};
}

class SliderTest : public test::ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    ASSERT_TRUE(CreateForm(true, 400, 200));
    MoveFormAwayFromPointer();
  }

  // A slider whose two routines note what they are told.
  std::unique_ptr<Slider> MakeSlider(SliderCreateOptions options) {
    auto slider = std::make_unique<Slider>();
    if (slider->Create(window, options) < 1) return nullptr;
    slider->SetStepChangedHandler([this](const EventArgs& args) -> intptr_t {
      stepEvents.push_back(args.Items());
      return 0;
    });
    slider->SetMouseChangedHandler([this](const EventArgs& args) -> intptr_t {
      mouseEvents.push_back(args.Items());
      return 0;
    });
    return slider;
  }

  // A mouse message to the form at a point of the slider's own coordinates.
  void Mouse(UINT message, const Slider& slider, int x, int y, WPARAM keys = 0) {
    SendMessageW(window, message, keys, MAKELPARAM(slider.GetHostX() + x, slider.GetHostY() + y));
  }
  void Key(const Slider& slider, WPARAM key) {
    SendComponentMessage(slider.GetComponentIndex(), window, WM_KEYDOWN, key, 0);
  }
  void Wheel(const Slider& slider, int delta) {
    SendComponentMessage(slider.GetComponentIndex(), window, WM_MOUSEWHEEL, MAKEWPARAM(0, delta), 0);
  }
  PixelBuffer Surface(const Slider& slider) {
    GdiFlush();
    return test::ReadDibPixels(entry()->Component(slider.GetComponentIndex())->surface.Bitmap());
  }

  std::vector<std::vector<intptr_t>> stepEvents, mouseEvents;
};

TEST_F(SliderTest, CreationAddsTheEndMarginAndLaysOutTrackAndThumb) {
  auto plain = MakeSlider({.place = {.x = 10, .y = 10}});
  ASSERT_TRUE(plain);
  EXPECT_EQ(GetComponentKind(window, plain->GetComponentIndex()), kKindSlider);
  const RECT bounds = plain->GetBounds();
  EXPECT_EQ((std::vector<LONG>{bounds.left, bounds.top, bounds.right, bounds.bottom}),
            (std::vector<LONG>{-5, 10, 125, 26}));
  const RECT track = plain->TrackRect(), thumb = plain->ThumbRect();
  EXPECT_EQ((std::vector<LONG>{track.left, track.top, track.right, track.bottom}), (std::vector<LONG>{4, 6, 126, 10}));
  EXPECT_EQ((std::vector<LONG>{thumb.left, thumb.top, thumb.right, thumb.bottom}), (std::vector<LONG>{4, 0, 16, 12}));
  EXPECT_EQ(plain->Position(), 1);
  EXPECT_EQ(plain->GetMinimum(), 1);
  EXPECT_EQ(plain->GetMaximum(), 10);
  EXPECT_EQ(plain->Create(window, {.place = {.x = 50}}), plain->GetComponentIndex()) << "created once";

  // The settings window's opacity slider keeps its place and size; the hover diameter sizes
  // the thumb.
  auto opacity = MakeSlider({.place = {.x = 20, .y = 60, .width = 200, .height = 20}, .minimum = 1, .maximum = 255,
                             .position = 200, .hoverThumbDiameter = 18, .endMargin = 0});
  ASSERT_TRUE(opacity);
  EXPECT_EQ(opacity->GetHostX(), 20);
  EXPECT_EQ(opacity->Width(), 200);
  EXPECT_EQ(opacity->Position(), 200);
  EXPECT_EQ(opacity->ThumbRect().right - opacity->ThumbRect().left, 18);
  EXPECT_EQ(opacity->ThumbRect().bottom - opacity->ThumbRect().top, 18);

  auto vertical = MakeSlider({.place = {.x = 300, .y = 40, .width = 16, .height = 100},
                              .vertical = true,
                              .position = 99});
  ASSERT_TRUE(vertical);
  EXPECT_EQ(vertical->GetBounds().top, 25);
  EXPECT_EQ(vertical->Height(), 130);
  EXPECT_EQ(vertical->Position(), 10) << "held to the maximum";
  EXPECT_EQ(vertical->ThumbRect().bottom, vertical->TrackRect().right) << "at the end of the track";

  Slider orphan;
  const test::TestWindow ordinary;
  EXPECT_EQ(orphan.Create(ordinary.hwnd()), 0);
}

// The thumb's left edge over the track (4 to 126, thumb 12 wide: 110 pixels for 9 steps).
TEST_F(SliderTest, ThumbFollowsThePositionAndStaysOnTheTrack) {
  auto slider = MakeSlider({.place = {.x = 10, .y = 10}});
  ASSERT_TRUE(slider);
  const struct {
    int position, left;
  } cases[] = {{1, 4}, {2, 16}, {5, 52}, {9, 101}, {10, 114}, {-20, 4}, {400, 114}};
  for (const auto& c : cases) {
    slider->Position(c.position);
    EXPECT_EQ(slider->ThumbRect().left, c.left) << c.position;
  }
  EXPECT_EQ(slider->Position(-20), 1) << "held to the minimum";
  EXPECT_TRUE(stepEvents.empty() && mouseEvents.empty()) << "setting the position raises nothing";

  // A new range leaves the thumb until the next layout; a range of one value puts it at the end.
  slider->Position(5);
  slider->SetMaximum(5);
  EXPECT_EQ(slider->ThumbRect().left, 52);
  slider->SetMinimum(5);
  slider->LayoutThumb();
  EXPECT_EQ(slider->ThumbRect().left, 114);
}

TEST_F(SliderTest, KeysAndWheelStepOncePerChange) {
  auto slider = MakeSlider({.place = {.x = 10, .y = 10}, .minimum = 0, .maximum = 20, .position = 10, .lineStep = 2,
                            .pageStep = 5});
  ASSERT_TRUE(slider);
  const int index = slider->GetComponentIndex();
  const struct {
    const char* what;
    std::function<void()> input;
    int position;
  } cases[] = {
      {"left", [&] { Key(*slider, VK_LEFT); }, 8},
      {"up", [&] { Key(*slider, VK_UP); }, 6},
      {"right", [&] { Key(*slider, VK_RIGHT); }, 8},
      {"down", [&] { Key(*slider, VK_DOWN); }, 10},
      {"page up", [&] { Key(*slider, VK_PRIOR); }, 5},
      {"page down", [&] { Key(*slider, VK_NEXT); }, 10},
      {"wheel away from the user", [&] { Wheel(*slider, WHEEL_DELTA); }, 8},
      {"wheel toward the user", [&] { Wheel(*slider, -WHEEL_DELTA); }, 10},
      {"other key", [&] { Key(*slider, VK_HOME); }, 10},
  };
  size_t expected = 0;
  int previous = 10;
  for (const auto& c : cases) {
    c.input();
    EXPECT_EQ(slider->Position(), c.position) << c.what;
    if (c.position != previous) ++expected;
    previous = c.position;
    ASSERT_EQ(stepEvents.size(), expected) << c.what;
    EXPECT_EQ(stepEvents.back(), Args(window, index, c.position)) << c.what;
  }
  EXPECT_TRUE(mouseEvents.empty());

  // At a limit the position stays and nothing is raised.
  slider->Position(0);
  stepEvents.clear();
  Key(*slider, VK_LEFT);
  Wheel(*slider, WHEEL_DELTA);
  Key(*slider, VK_PRIOR);
  EXPECT_EQ(slider->Position(), 0);
  EXPECT_TRUE(stepEvents.empty());
  for (int i = 0; i < 15; ++i) Key(*slider, VK_NEXT);
  EXPECT_EQ(slider->Position(), 20);
  EXPECT_EQ(stepEvents.size(), 4u) << "5, 10, 15, 20, then nothing at the maximum";
}

TEST_F(SliderTest, HitTestFindsThumbAndTrackOnEitherSide) {
  auto slider = MakeSlider({.place = {.x = 10, .y = 10}, .position = 5});  // thumb 52..64, track 4..126 at 6..10
  ASSERT_TRUE(slider);
  const int x0 = slider->GetHostX(), y0 = slider->GetHostY();
  const struct {
    int x, y, part;
  } cases[] = {{52, 0, kSliderThumb}, {64, 12, kSliderThumb}, {58, 6, kSliderThumb}, {4, 6, kSliderBefore},
               {51, 10, kSliderBefore}, {65, 8, kSliderAfter}, {126, 6, kSliderAfter}, {3, 8, kSliderNone},
               {127, 8, kSliderNone},   {30, 13, kSliderNone}, {30, 5, kSliderNone}};
  for (const auto& c : cases) EXPECT_EQ(slider->HitTest(x0 + c.x, y0 + c.y), c.part) << c.x << ", " << c.y;
}

// 110 pixels for 9 values: a value every 12.2 pixels, counted from the press.
TEST_F(SliderTest, DraggingTheThumbMovesInWholeStepsAndEndsWithTheButtonOrTheLeave) {
  auto slider = MakeSlider({.place = {.x = 10, .y = 10}, .position = 3});
  ASSERT_TRUE(slider);
  const int index = slider->GetComponentIndex();
  const int grip = slider->ThumbRect().left + 6;  // 34
  Mouse(WM_MOUSEMOVE, *slider, grip, 6);
  EXPECT_TRUE(slider->IsHovered());
  Mouse(WM_LBUTTONDOWN, *slider, grip, 6, MK_LBUTTON);
  ASSERT_TRUE(slider->IsDragging());
  EXPECT_EQ(HostOf(window)->MouseHolder(), index);

  const struct {
    int dx, position;
  } moves[] = {{5, 3}, {13, 4}, {30, 5}, {-25, 1}, {-200, 1}, {500, 10}, {62, 8}};
  for (const auto& m : moves) {
    Mouse(WM_MOUSEMOVE, *slider, grip + m.dx, 40, MK_LBUTTON);
    EXPECT_EQ(slider->Position(), m.position) << m.dx;
  }
  EXPECT_EQ(mouseEvents, (std::vector<std::vector<intptr_t>>{Args(window, index, 4), Args(window, index, 5),
                                                             Args(window, index, 1), Args(window, index, 10),
                                                             Args(window, index, 8)}))
      << "one event per change, none for a move within a value";
  EXPECT_TRUE(stepEvents.empty());
  Mouse(WM_LBUTTONUP, *slider, grip + 62, 6);
  EXPECT_FALSE(slider->IsDragging());
  EXPECT_EQ(HostOf(window)->MouseHolder(), 0);
  Mouse(WM_MOUSEMOVE, *slider, grip + 120, 6);
  EXPECT_EQ(slider->Position(), 8) << "a move without the button drags nothing";

  // Leaving ends the drag; coming back does not resume it.
  const int grip2 = slider->ThumbRect().left + 6;
  Mouse(WM_LBUTTONDOWN, *slider, grip2, 6, MK_LBUTTON);
  SendComponentMessage(index, window, WM_MOUSELEAVE, 0, 0);
  EXPECT_FALSE(slider->IsDragging());
  EXPECT_FALSE(slider->IsHovered());
  EXPECT_EQ(HostOf(window)->MouseHolder(), 0);
  Mouse(WM_MOUSEMOVE, *slider, grip2 - 60, 6, MK_LBUTTON);
  EXPECT_EQ(slider->Position(), 8);
}

TEST_F(SliderTest, APressOnTheTrackJumpsOnlyWithTheJumpOption) {
  auto still = MakeSlider({.place = {.x = 30, .y = 10}, .position = 5});
  auto jumping = MakeSlider({.place = {.x = 30, .y = 60}, .position = 5, .jump = true});
  ASSERT_TRUE(still && jumping);
  Mouse(WM_LBUTTONDOWN, *still, 10, 8, MK_LBUTTON);
  Mouse(WM_LBUTTONUP, *still, 10, 8);
  Mouse(WM_LBUTTONDOWN, *still, 110, 8, MK_LBUTTON);
  Mouse(WM_LBUTTONUP, *still, 110, 8);
  EXPECT_EQ(still->Position(), 5);
  EXPECT_TRUE(mouseEvents.empty());

  // 10 values over 122 pixels from the track's first pixel (4) to its last (126).
  const int index = jumping->GetComponentIndex();
  const struct {
    int x, position;
  } presses[] = {{4, 1}, {126, 10}, {40, 2}, {100, 7}};
  for (const auto& p : presses) {
    Mouse(WM_LBUTTONDOWN, *jumping, p.x, 8, MK_LBUTTON);
    Mouse(WM_MOUSEMOVE, *jumping, p.x + 30, 8, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, *jumping, p.x + 30, 8);
    EXPECT_EQ(jumping->Position(), p.position) << p.x << ": a track press does not drag";
    ASSERT_FALSE(mouseEvents.empty());
    EXPECT_EQ(mouseEvents.back(), Args(window, index, p.position));
  }
  EXPECT_EQ(mouseEvents.size(), 4u);
  EXPECT_TRUE(stepEvents.empty());
}

// The part before the thumb is filled in the filled colour, the rest of the track is not;
// at the maximum the whole track is filled.
TEST_F(SliderTest, TheFilledPartRunsToTheThumb) {
  auto slider = MakeSlider({.place = {.x = 10, .y = 10, .width = 200}, .minimum = 0, .maximum = 100, .position = 50,
                            .filledColor = RGB(0, 0, 255), .endMargin = 0});
  ASSERT_TRUE(slider);
  const auto blue = [](uint32_t p) { return (p >> 24) > 100 && (p & 0xFF) > 150 && ((p >> 16) & 0xFF) < 120; };
  const int middle = slider->TrackRect().top + 2;
  PixelBuffer pixels = Surface(*slider);
  EXPECT_TRUE(blue(pixels.At(30, middle))) << std::hex << pixels.At(30, middle);
  EXPECT_FALSE(blue(pixels.At(170, middle))) << std::hex << pixels.At(170, middle);
  slider->Position(100);
  pixels = Surface(*slider);
  EXPECT_TRUE(blue(pixels.At(170, middle))) << std::hex << pixels.At(170, middle);
  slider->SetColors(std::nullopt, std::nullopt, RGB(255, 0, 0));
  pixels = Surface(*slider);
  EXPECT_FALSE(blue(pixels.At(30, middle)));
  EXPECT_GT((pixels.At(30, middle) >> 16) & 0xFF, 150u);

  // A draw hook sees the position, the maximum and the minimum while the parts are drawn.
  std::vector<std::array<intptr_t, 4>> seen;
  std::string names;
  slider->SetDrawHook(
      [&](const EventArgs& args) -> intptr_t {
        const DrawHookArgs hook = DrawHookArgs::FromEventArgs(args);
        if (hook.code == static_cast<intptr_t>(DrawOpCode::Finished)) return 0;
        seen.push_back(hook.user);
        if (hook.names) names = reinterpret_cast<const char*>(hook.names);
        return 0;
      },
      true);
  slider->Position(37);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front(), (std::array<intptr_t, 4>{37, 100, 0, 0}));
  EXPECT_EQ(names, "当前位置|最大位置|最小位置");
}

}  // namespace
