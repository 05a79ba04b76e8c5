#include "ui/menus_pictures/shape.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "menus_pictures_fixture.h"
#include "ui/menus_pictures/image_layout.h"

namespace {

using test::PixelBuffer;

// The smallest rectangle (right and bottom inclusive) of the pixels that pass; all -1 for none.
RECT BoxOf(const PixelBuffer& pixels, const std::function<bool(uint32_t)>& passes, RECT area = {-1, -1, -1, -1}) {
  if (area.left < 0) area = RECT{0, 0, pixels.width, pixels.height};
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

bool Opaque(uint32_t p) { return (p >> 24) >= 100; }
bool Any(uint32_t p) { return (p >> 24) != 0; }

class ShapeTest : public test::MenusPicturesTest {
 protected:
  void SetUp() override {
    MenusPicturesTest::SetUp();
    ASSERT_TRUE(CreateForm(true, 420, 360));
  }
};

// The outline of a 200 x 160 rectangle: where each style puts it, and where the shadow goes.
TEST_F(ShapeTest, OutlinesFollowTheStyle) {
  struct Case {
    ShapeStyle style;
    RECT outline;    // inclusive, the pixels the pen covers at least half
    bool shadowOut;  // something drawn outside the outline
  } cases[] = {
      {kShapeSolid, {0, 0, 199, 159}, false},
      {kShapeShadowOutside, {6, 6, 194, 154}, true},
      {kShapeShadowInside, {0, 0, 194, 154}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    Shape shape;
    ASSERT_GE(shape.Create(window, {.kind = kShapeRectangle, .borderColor = RGB(0, 0, 0), .style = c.style,
                                    .shadowColor = RGB(255, 0, 0), .borderAlpha = 255}),
              1);
    const PixelBuffer pixels = test::SurfaceOf(shape);
    ASSERT_EQ(pixels.width, 200);
    // The black pen, told apart from the red shadow.
    const RECT pen = BoxOf(pixels, [](uint32_t p) { return Opaque(p) && ((p >> 16) & 0xFF) < 60; });
    EXPECT_EQ(pen.left, c.outline.left);
    EXPECT_EQ(pen.top, c.outline.top);
    EXPECT_EQ(pen.right, c.outline.right);
    EXPECT_EQ(pen.bottom, c.outline.bottom);
    if (c.shadowOut) {
      EXPECT_NE(BoxOf(pixels, [](uint32_t p) { return Any(p) && ((p >> 16) & 0xFF) > 60; }, RECT{0, 0, 200, 5}).left,
                -1)
          << "the shadow above the inset outline";
      EXPECT_EQ(BoxOf(pixels, Any, RECT{40, 40, 160, 120}).left, -1) << "no shadow inside";
    }
    if (c.style == kShapeShadowInside) {
      EXPECT_NE(BoxOf(pixels, [](uint32_t p) { return Any(p) && ((p >> 16) & 0xFF) > 60; }, RECT{1, 1, 12, 150}).left,
                -1)
          << "the shadow inside";
      EXPECT_EQ(BoxOf(pixels, Any, RECT{196, 0, 200, 160}).left, -1) << "nothing right of the figure";
    }
    shape.CloseComponent();
  }
}

// An ellipse and a rounded rectangle have a smooth rim: its pixels are partly covered, not cut
// whole, also where GDI+ draws without smoothing (the round start button's ring and disc, the
// control bar's pill).
TEST_F(ShapeTest, RoundFiguresHaveASmoothRim) {
  struct Case {
    const char* name;
    ShapeKind kind;
    int32_t backColor, fillColor;  // with both, outlined too
  } cases[] = {
      {"ellipse, back colour", kShapeEllipse, RGB(255, 255, 255), -1},
      {"ellipse, fill", kShapeEllipse, -1, RGB(255, 255, 255)},
      {"ellipse, both, outlined", kShapeEllipse, RGB(255, 255, 255), RGB(0, 0, 255)},
      {"rounded rectangle, back colour", kShapeRoundedRectangle, RGB(255, 255, 255), -1},
      {"rounded rectangle, both, outlined", kShapeRoundedRectangle, RGB(255, 255, 255), RGB(0, 0, 255)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Shape shape;
    ASSERT_GE(shape.Create(window, {.place = {.width = 74, .height = 74},
                                    .backColor = c.backColor,
                                    .backAlpha = c.backColor >= 0 ? 255 : 0,
                                    .kind = c.kind,
                                    .borderColor = RGB(0, 0, 0),
                                    .style = c.fillColor >= 0 && c.backColor >= 0 ? kShapeSolid : kShapeNoOutline,
                                    .penWidth = 1,
                                    .cornerRadius = 30,
                                    .fillColor = c.fillColor,
                                    .fillAlpha = c.fillColor >= 0 ? 255 : 0}),
              1);
    const PixelBuffer pixels = test::SurfaceOf(shape);
    ASSERT_EQ(pixels.width, 74);
    int partial = 0;
    for (int y = 0; y < pixels.height; ++y)
      for (int x = 0; x < pixels.width; ++x) partial += pixels.AlphaAt(x, y) > 20 && pixels.AlphaAt(x, y) < 235 ? 1 : 0;
    EXPECT_GT(partial, 40) << "partly covered pixels along the rim";
    EXPECT_EQ(pixels.AlphaAt(37, 37), 255) << "filled";
    shape.CloseComponent();
  }
}

TEST_F(ShapeTest, LinesAreNeverFilledAndNoPenDrawsNothing) {
  Shape line;
  ASSERT_GE(line.Create(window, {.place = {.width = 100, .height = 40}, .kind = kShapeHorizontalLine, .borderColor = 0,
                                 .fillColor = RGB(255, 0, 0), .fillAlpha = 255, .borderAlpha = 255}),
            1);
  line.SetGradient({.direction = 1, .color1 = RGB(0, 0, 255), .alpha1 = 255, .color2 = RGB(0, 255, 0), .alpha2 = 255});
  const PixelBuffer drawn = test::SurfaceOf(line);
  EXPECT_EQ(BoxOf(drawn, Any, RECT{0, 3, 100, 40}).left, -1) << "nothing below the line";
  EXPECT_NE(BoxOf(drawn, Opaque, RECT{0, 0, 100, 1}).left, -1) << "the line along the top";

  Shape none;
  ASSERT_GE(none.Create(window, {.place = {.y = 50, .width = 100, .height = 40}, .kind = kShapeRectangle, .penWidth = 0,
                                 .fillColor = RGB(255, 0, 0), .fillAlpha = 255}),
            1);
  EXPECT_EQ(BoxOf(test::SurfaceOf(none), Any).left, -1);
  none.SetBorderColor(-1, 255);
  EXPECT_EQ(BoxOf(test::SurfaceOf(none), Any).left, -1);
}

// A figure without outline, fill, image or shadow only places what it holds: it keeps no
// picture of its size until something of it would show.
TEST_F(ShapeTest, AnEmptyContainerKeepsNoSurfaceUntilItDrawsSomething) {
  Shape panel;
  const int index = panel.Create(window, {.place = {.width = 200, .height = 100},
                                          .backColor = 0,
                                          .backAlpha = 0,
                                          .style = kShapeNoOutline,
                                          .cornerRadius = 30});
  ASSERT_GE(index, 1);
  Shape inside;
  ASSERT_GE(inside.Create(window, {.place = {.parent = index, .x = 10, .y = 10, .width = 50, .height = 40},
                                   .kind = kShapeRectangle,
                                   .fillColor = RGB(255, 0, 0),
                                   .fillAlpha = 255}),
            1);
  panel.Render();
  inside.Render();
  EXPECT_EQ(panel.SurfaceDc(), nullptr);
  EXPECT_NE(BoxOf(test::SurfaceOf(inside), Opaque).left, -1) << "what it holds draws as before";

  panel.SetGradient({.direction = 1, .color1 = RGB(0, 0, 255), .alpha1 = 255, .color2 = RGB(0, 255, 0), .alpha2 = 255});
  EXPECT_NE(BoxOf(test::SurfaceOf(panel), Opaque).left, -1) << "a fill needs its surface again";
}

// The gradient's colours by direction: colour 1 at the start, colour 2 at the end; 5 and 6
// turn back in the middle, half way to colour 2, and end as they began.
TEST_F(ShapeTest, GradientsRunByDirection) {
  const COLORREF blue = RGB(0, 0, 255), green = RGB(0, 255, 0);
  struct Case {
    int direction;
    POINT start, middle, end;
    int middleGreen, endGreen;  // about, of 255
  } cases[] = {{1, {50, 2}, {50, 40}, {50, 77}, 128, 255}, {2, {50, 77}, {50, 40}, {50, 2}, 128, 255},
               {3, {2, 40}, {50, 40}, {97, 40}, 128, 255}, {4, {97, 40}, {50, 40}, {2, 40}, 128, 255},
               {5, {2, 40}, {50, 40}, {97, 40}, 128, 0},   {6, {50, 2}, {50, 40}, {50, 77}, 128, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.direction);
    Shape shape;
    ASSERT_GE(shape.Create(window, {.place = {.width = 100, .height = 80},
                                    .kind = kShapeRectangle,
                                    .style = kShapeNoOutline}), 1);
    shape.SetGradient({.direction = c.direction, .color1 = blue, .alpha1 = 255, .color2 = green, .alpha2 = 255});
    const PixelBuffer pixels = test::SurfaceOf(shape);
    auto greenAt = [&](POINT at) { return static_cast<int>(pixels.At(at.x, at.y) >> 8 & 0xFF); };
    EXPECT_LT(greenAt(c.start), 20);
    EXPECT_NEAR(greenAt(c.middle), c.middleGreen, 30);
    EXPECT_NEAR(greenAt(c.end), c.endGreen, 20);
    shape.CloseComponent();
  }
}

TEST_F(ShapeTest, ImagesShowInsideTheFigureUnderTheBackColour) {
  const ByteSet image = test::SolidPng(40, 40, 0xFF0000FF);
  Shape panel;
  ASSERT_GE(panel.Create(window, {.place = {.width = 100, .height = 80}, .image = image, .imageMode = kImageCentred,
                                  .backColor = RGB(255, 0, 0), .backAlpha = 128, .kind = kShapeRectangle,
                                  .style = kShapeNoOutline}),
            1);
  const PixelBuffer pixels = test::SurfaceOf(panel);
  const uint32_t middle = pixels.At(50, 40), corner = pixels.At(5, 5);
  EXPECT_GT(middle & 0xFF, 80u) << std::hex << middle << ": the blue image under the red overlay";
  EXPECT_GT(middle >> 16 & 0xFF, 80u);
  EXPECT_EQ(corner & 0xFF, 0u) << std::hex << corner << ": only the overlay";

  // A double edge without a fill colour shows no image.
  Shape edged;
  ASSERT_GE(edged.Create(window, {.place = {.y = 100,
                                            .width = 100,
                                            .height = 80}, .image = image, .imageMode = kImageCentred,
                                  .kind = kShapeRectangle, .style = kShapeDarkDoubleEdge}),
            1);
  EXPECT_EQ(test::SurfaceOf(edged).At(50, 40) >> 24, 0u);

  // The kind changes at the next paint only.
  edged.SetKind(kShapeEllipse);
  const PixelBuffer before = test::SurfaceOf(edged);
  EXPECT_NE(before.At(0, 40) >> 24, 0u) << "still the rectangle's edge";
  edged.Redraw();
  EXPECT_EQ(test::SurfaceOf(edged).At(0, 2) >> 24, 0u) << "the ellipse leaves the corner";
}

TEST_F(ShapeTest, PlaceImageFollowsTheMode) {
  const Gdiplus::RectF box(10, 20, 100, 60);
  struct Case {
    int mode;
    Gdiplus::RectF at;
  } cases[] = {{kImageTopLeft, {10, 20, 30, 20}},   {kImageTopRight, {80, 20, 30, 20}},
               {kImageCentred, {45, 40, 30, 20}},   {kImageStretched, {10, 20, 100, 60}},
               {kImageTiled, {0, 0, 0, 0}},         {7, {0, 0, 0, 0}}};
  for (const Case& c : cases) {
    const Gdiplus::RectF at = PlaceImage(box, 30, 20, c.mode);
    EXPECT_FLOAT_EQ(at.X, c.at.X) << c.mode;
    EXPECT_FLOAT_EQ(at.Y, c.at.Y) << c.mode;
    EXPECT_FLOAT_EQ(at.Width, c.at.Width) << c.mode;
    EXPECT_FLOAT_EQ(at.Height, c.at.Height) << c.mode;
  }
}

TEST_F(ShapeTest, DestroyClearsTheShape) {
  Shape shape;
  ASSERT_GE(shape.Create(window, {.style = kShapeShadowOutside}), 1);
  shape.SetGradient({.direction = 1}, false);
  EXPECT_EQ(shape.ShadowSize(), kShapeShadowSize);
  shape.CloseComponent();
  EXPECT_FALSE(shape.GradientOn());
  EXPECT_EQ(shape.ShadowSize(), 0);
  EXPECT_EQ(shape.FillColor(), 0);
  EXPECT_TRUE(shape.Image().empty());
}

}  // namespace
