#include <gtest/gtest.h>

#include "ui/drawing/canvas_fixture.h"

namespace {

constexpr Gdiplus::ARGB kBlue = 0xFF0000FF;

void ExpectPoint(const Gdiplus::PointF& point, float x, float y, const char* what) {
  EXPECT_NEAR(point.X, x, 0.01) << what;
  EXPECT_NEAR(point.Y, y, 0.01) << what;
}

TEST(ArrowGeometry, TheHeadsWingsLie30DegreesEitherSideOfTheShaft) {
  struct Case {
    const char* what;
    int x, y, dx, dy;
    float length;
    Gdiplus::PointF tip, wing1, wing2;
  } cases[] = {
      {"to the right", 0, 0, 100, 0, 10, {100, 0}, {91, 5}, {91, -5}},
      {"downwards", 0, 0, 0, 100, 10, {0, 100}, {-5, 91}, {5, 91}},
      {"to the left, longer head", 100, 10, -100, 0, 20, {0, 10}, {17, 0}, {17, 20}},
      {"start equals end", 50, 50, 0, 0, 10, {50, 50}, {55, 45}, {45, 55}},
  };
  for (const Case& c : cases) {
    const PointList head = ComputeArrowHead(c.x, c.y, c.dx, c.dy, c.length);
    ASSERT_EQ(head.size(), 3u) << c.what;
    ExpectPoint(head[0], c.tip.X, c.tip.Y, c.what);
    ExpectPoint(head[1], c.wing1.X, c.wing1.Y, c.what);
    ExpectPoint(head[2], c.wing2.X, c.wing2.Y, c.what);
  }
}

TEST(ArrowGeometry, TheDartsNotchLiesBackAlongTheShaft) {
  const auto [wing1, notch, wing2] = ComputeDartArrowPoints({0, 0}, {100, 0}, 30, 20, 10);
  ExpectPoint(notch, 90, 0, "notch");
  ExpectPoint(wing1, 82.679f, -10, "wing 1");
  ExpectPoint(wing2, 82.679f, 10, "wing 2");

  const auto [up1, upNotch, up2] = ComputeDartArrowPoints({5, 5}, {5, 5}, 45, 10, 4);
  ExpectPoint(upNotch, 5, 9, "a point arrow looks down from the start");
  EXPECT_NEAR(up1.X, 5 - 7.071, 0.01);
  EXPECT_NEAR(up2.X, 5 + 7.071, 0.01);
}

class OutlineTest : public test::CanvasTest {};

TEST_F(OutlineTest, ArrowsAreDrawnFromTheirPartsEachOfferedToTheHook) {
  MakeForm();
  EnableComponentHook();
  hook.answer = 0;
  std::vector<Gdiplus::RectF> lines;  // copies: the records live as long as the call
  PointList head;
  hook.touch = [&](const DrawHookArgs& call) {
    if (call.code == 56) lines.push_back(*reinterpret_cast<const Gdiplus::RectF*>(call.operation[0]));
    if (call.code == 13) head = *reinterpret_cast<const PointList*>(call.operation[0]);
  };
  test::DibSurface surface(120, 40);
  test::Pen pen(kBlue, 1);
  test::Brush brush(test::NewSolidBrush(kBlue));
  GdipCanvas canvas;
  ASSERT_TRUE(canvas.FromHdc(surface.dc(), nullptr, componentIndex, form.window()));

  canvas.DrawArrow(pen.get(), {0.9f, 0.9f}, {10.5f, 0.9f});
  ASSERT_EQ(hook.Codes(), (std::vector<int>{16, 56, 13}));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].Width, 10.5f) << "the shaft ends at the exact end point";
  ASSERT_EQ(head.size(), 3u);
  ExpectPoint(head[0], 9, 0, "the head starts from the truncated points");

  hook.calls.clear();
  canvas.FillArrow(brush.get(), pen.get(), {0, 20}, {100, 20});
  EXPECT_EQ(hook.Codes(), (std::vector<int>{17, 56, 66}));

  hook.calls.clear();
  lines.clear();
  canvas.DrawDartArrow({0, 30}, {100, 30}, 30, 20, 10, kBlue, 2);
  ASSERT_EQ(hook.Codes(), (std::vector<int>(5, 56)));
  EXPECT_NEAR(lines[0].Width, 90, 0.01) << "the shaft runs to the notch";
  EXPECT_EQ(lines[1].Width, 100) << "then wing 1 to the end";
  EXPECT_EQ(hook.calls[0].operation[2], 2) << "drawn with a pen of the width given";
  EXPECT_EQ(static_cast<uint32_t>(hook.calls[0].operation[3]), kBlue);
  canvas.Release();

  const test::PixelBuffer pixels = surface.Pixels();
  EXPECT_EQ(pixels.RgbAt(50, 20), 0x0000FFu) << "filled arrow shaft";
  EXPECT_EQ(pixels.RgbAt(97, 20), 0x0000FFu) << "filled arrow head";
  EXPECT_EQ(pixels.RgbAt(50, 30), 0x0000FFu) << "dart shaft";
}

TEST_F(OutlineTest, DotsAreFilledInThePenColourAndOfferedTwice) {
  MakeForm();
  EnableComponentHook();
  hook.answer = 0;
  std::vector<Gdiplus::RectF> boxes;  // copies: the records live as long as the call
  Gdiplus::Rect whole;
  hook.touch = [&](const DrawHookArgs& call) {
    if (call.code == 0) return;  // the finished notice
    if (call.code == 12)
      whole = *reinterpret_cast<const Gdiplus::Rect*>(call.operation[0]);
    else
      boxes.push_back(*reinterpret_cast<const Gdiplus::RectF*>(call.operation[0]));
  };
  test::DibSurface surface(40, 40);
  test::Pen pen(kBlue, 3);
  GdipCanvas canvas;
  ASSERT_TRUE(canvas.FromHdc(surface.dc(), nullptr, componentIndex, form.window()));

  EXPECT_TRUE(canvas.DrawPoint(pen.get(), 10, 10));
  EXPECT_TRUE(canvas.DrawPointI(pen.get(), 20, 20));
  ASSERT_EQ(hook.Codes(), (std::vector<int>{11, 74, 12, 74}));
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].Width, 3.4f) << "the float dot is its pen's width plus 0.4";
  EXPECT_EQ(boxes[1].Width, 3.4f);
  EXPECT_EQ(boxes[1].X, 10.0f);
  EXPECT_EQ(whole.Width, 3) << "the integer dot is its pen's width";
  EXPECT_EQ(whole.X, 20);
  EXPECT_EQ(boxes[2].Width, 3.0f);
  EXPECT_EQ(boxes[2].X, 20.0f);

  hook.answer = 1;
  EXPECT_FALSE(canvas.DrawPoint(pen.get(), 30, 30)) << "the hook drew it";
  canvas.Release();

  const test::PixelBuffer pixels = surface.Pixels();
  EXPECT_EQ(pixels.RgbAt(11, 11), 0x0000FFu);
  EXPECT_EQ(pixels.RgbAt(21, 21), 0x0000FFu);
  EXPECT_EQ(pixels.RgbAt(31, 31), 0u);
}

TEST_F(OutlineTest, OutlinesDrawWithoutAHookAndFailOnAnEmptyList) {
  test::DibSurface surface(60, 60);
  test::Pen pen(kBlue, 1);
  GdipCanvas canvas;
  ASSERT_TRUE(canvas.FromHdc(surface.dc()));
  EXPECT_TRUE(canvas.DrawRectangleI(pen.get(), 5, 5, 20, 20));
  EXPECT_TRUE(canvas.DrawLinesI(pen.get(), {{30, 30}, {50, 30}, {50, 50}}));
  EXPECT_FALSE(canvas.DrawLines(pen.get(), {}));
  EXPECT_EQ(LastGdipStatus, Gdiplus::InvalidParameter);
  EXPECT_FALSE(canvas.DrawLineI(nullptr, 0, 0, 5, 5));
  EXPECT_EQ(LastGdipStatus, Gdiplus::InvalidParameter);
  canvas.Release();
  const test::PixelBuffer pixels = surface.Pixels();
  EXPECT_EQ(pixels.RgbAt(5, 15), 0x0000FFu);
  EXPECT_EQ(pixels.RgbAt(15, 15), 0u);
  EXPECT_EQ(pixels.RgbAt(50, 40), 0x0000FFu);
}

}  // namespace
