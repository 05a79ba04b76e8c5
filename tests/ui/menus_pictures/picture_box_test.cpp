#include "ui/menus_pictures/picture_box.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "menus_pictures_fixture.h"
#include "ui/menus_pictures/image_layout.h"

namespace {

using test::PixelBuffer;

class PictureBoxTest : public test::MenusPicturesTest {
 protected:
  void SetUp() override {
    MenusPicturesTest::SetUp();
    ASSERT_TRUE(CreateForm(true, 400, 300));
  }

  // One fade step and one slide change, as their timers would bring them.
  static void FadeStep(PictureBox& box) { box.OnTimer(nullptr, WM_TIMER, box.FadeTimerId(), 0); }
  static void NextSlide(PictureBox& box) { box.OnTimer(nullptr, WM_TIMER, box.SlideTimerId(), 0); }
};

TEST_F(PictureBoxTest, TheIntervalHasADefaultAndAFloor) {
  struct Case {
    std::optional<int> given;
    int interval;
  } cases[] = {{500, 1000}, {std::nullopt, 3000}, {2500, 2500}, {-5, 1000}};
  for (const Case& c : cases) {
    PictureBox box;
    ASSERT_GE(box.Create(window, {.place = {.width = 40, .height = 30}}), 1);
    box.AddSlide(test::SolidPng(10, 10, 0xFF00FF00));
    box.StartSlideShow(c.given);
    EXPECT_EQ(box.Interval(), c.interval);
    EXPECT_TRUE(box.IsPlaying());
    EXPECT_NE(box.SlideTimerId(), 0u);
    EXPECT_NE(box.FadeTimerId(), 0u) << "the first slide fades in at once";
    box.CloseComponent();
    EXPECT_FALSE(box.IsPlaying());
  }
}

// Twelve steps of 21 more alpha each, the last one opaque; the slide then stands, and after
// the last slide the show wraps to the first.
TEST_F(PictureBoxTest, SlidesFadeInTwelveStepsAndWrap) {
  PictureBox box;
  ASSERT_GE(box.Create(window, {.place = {.width = 40, .height = 30},
                                .backColor = RGB(255, 0, 0),
                                .backAlpha = 255}), 1);
  box.AddSlide(test::SolidPng(40, 30, 0xFF0000FF));
  box.AddSlide(test::SolidPng(40, 30, 0xFF00FF00));
  box.StartSlideShow(std::nullopt, true);
  EXPECT_EQ(box.CurrentSlide(), 1);
  std::vector<int> alphas;
  for (int step = 0; step < PictureBox::kFadeSteps; ++step) {
    FadeStep(box);
    alphas.push_back(box.FadeAlpha());
    if (step == 0) {
      const uint32_t first = test::SurfaceOf(box).At(20, 15);
      EXPECT_NEAR(first & 0xFF, 21, 3) << std::hex << first << ": a little of the blue slide";
      EXPECT_NEAR(first >> 16 & 0xFF, 234, 3) << "over the red picture";
    }
  }
  EXPECT_EQ(alphas, (std::vector<int>{21, 42, 63, 84, 105, 126, 147, 168, 189, 210, 231, 255}));
  EXPECT_EQ(test::SurfaceOf(box).At(20, 15) & 0xFFFFFF, 0x0000FFu) << "slide 1 stands";
  FadeStep(box);
  EXPECT_EQ(box.FadeTimerId(), 0u) << "the fade is over";
  EXPECT_EQ(box.FadeAlpha(), 0);

  NextSlide(box);
  EXPECT_EQ(box.CurrentSlide(), 2);
  EXPECT_NE(box.FadeTimerId(), 0u);
  NextSlide(box);
  EXPECT_EQ(box.CurrentSlide(), 1) << "wrapped";

  EXPECT_EQ(box.CurrentSlide(0), 1);
  EXPECT_EQ(box.CurrentSlide(3), 1);
  EXPECT_EQ(box.CurrentSlide(2), 2);

  box.StopSlideShow();
  EXPECT_EQ(test::SurfaceOf(box).At(20, 15) & 0xFFFFFF, 0xFF0000u) << "the picture back";
  EXPECT_EQ(box.SlideTimerId(), 0u);
}

TEST_F(PictureBoxTest, HidingPausesTheShowAndShowingResumesIt) {
  PictureBox box;
  ASSERT_GE(box.Create(window, {.place = {.width = 40, .height = 30}}), 1);
  box.AddSlide(test::SolidPng(40, 30, 0xFF0000FF));
  box.StartSlideShow();
  box.Visible(0);
  EXPECT_TRUE(box.IsPlaying());
  EXPECT_EQ(box.SlideTimerId(), 0u);
  EXPECT_EQ(box.FadeTimerId(), 0u);
  box.Visible(1);
  EXPECT_NE(box.SlideTimerId(), 0u);
  EXPECT_EQ(box.CurrentSlide(), 1);
}

TEST_F(PictureBoxTest, ANewImageShowsUnturnedAndATurnKeepsTheSize) {
  const ByteSet halves = test::HalvesPng(40, 20, 0xFF0000FF, 0xFF00FF00);  // blue left, green right
  PictureBox box;
  ASSERT_GE(box.Create(window, {.place = {.width = 60, .height = 40}, .image = halves}), 1);
  EXPECT_EQ(box.PictureWidth(), 40);
  EXPECT_EQ(box.PictureHeight(), 20);
  EXPECT_EQ(test::SurfaceOf(box).At(5, 10) & 0xFFFFFF, 0x0000FFu);

  box.RotationAngle(180);
  EXPECT_EQ(box.PictureWidth(), 40) << "the turned picture keeps its size";
  EXPECT_EQ(test::SurfaceOf(box).At(5, 10) & 0xFFFFFF, 0x00FF00u) << "green now on the left";

  box.SetImage(halves);
  EXPECT_FLOAT_EQ(box.RotationAngle(), 180);
  EXPECT_EQ(test::SurfaceOf(box).At(5, 10) & 0xFFFFFF, 0x0000FFu) << "shown unturned";

  box.RotationAngle(45);
  const PixelBuffer turned = test::SurfaceOf(box);
  EXPECT_EQ(turned.At(0, 0) >> 24, 0u) << "the corners are cut off";
  EXPECT_NE(turned.At(20, 10) >> 24, 0u);
  EXPECT_EQ(turned.At(45, 10) >> 24, 0u) << "nothing beyond the picture's own size";
}

TEST_F(PictureBoxTest, TheMouseMoveRoutineGetsFormCoordinates) {
  PictureBox box;
  ASSERT_GE(box.Create(window, {.place = {.x = 100, .y = 50, .width = 60, .height = 40}}), 1);
  std::vector<intptr_t> got;
  box.SetMouseMoveHandler([&](const EventArgs& args) {
    got = args.Items();
    return intptr_t{0};
  });
  MoveFormAwayFromPointer();
  SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(110, 65));
  SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(120, 70));
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0], reinterpret_cast<intptr_t>(window));
  EXPECT_EQ(got[1], box.GetComponentIndex());
  EXPECT_EQ(got[2], 120);
  EXPECT_EQ(got[3], 70);
}

TEST_F(PictureBoxTest, ImageModesPlaceThePicture) {
  const ByteSet blue = test::SolidPng(20, 10, 0xFF0000FF);
  struct Case {
    ImageDrawMode mode;
    POINT inside, outside;
  } cases[] = {{kImageTopLeft, {2, 2}, {30, 2}},
               {kImageTopRight, {58, 2}, {30, 2}},
               {kImageCentred, {30, 20}, {2, 2}},
               {kImageStretched, {30, 20}, {-1, -1}},
               {kImageTiled, {25, 15}, {-1, -1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    PictureBox box;
    ASSERT_GE(box.Create(window, {.place = {.width = 60, .height = 40}, .image = blue, .imageMode = c.mode}), 1);
    const PixelBuffer pixels = test::SurfaceOf(box);
    EXPECT_EQ(pixels.At(c.inside.x, c.inside.y), 0xFF0000FFu);
    if (c.outside.x >= 0) { EXPECT_EQ(pixels.At(c.outside.x, c.outside.y) >> 24, 0u); }
    box.CloseComponent();
  }
}

}  // namespace
