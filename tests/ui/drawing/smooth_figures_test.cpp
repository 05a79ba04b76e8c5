#include "ui/drawing/smooth_figures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

#include "canvas_fixture.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// A figure given as AddRoundedRectPath takes it.
struct Given {
  float x, y, width, height, radius;
  RoundedFigure Figure() const { return RoundedFigure::Of(x, y, width, height, radius); }
  // Its area grown by `by` (shrunk when negative), from its sides and its corners' circles:
  // radius / 2 for three corners, (radius + 1) / 2 for the bottom right, no arc's box larger
  // than the shorter side.
  double Area(double by = 0) const {
    const double w = width + 2 * by, h = height + 2 * by, side = std::max(std::min(width, height), 0.0f);
    if (w <= 0 || h <= 0) return 0;
    double area = w * h;
    for (double box : {radius, radius, radius, radius + 1.0f}) {
      const double grown = std::max(radius > 0 ? std::min<double>(box, side) / 2 + by : 0.0, 0.0);
      area -= grown * grown * (1 - kPi / 4);
    }
    return area;
  }
};

struct Picture {
  RECT area{};
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const {
    return pixels[static_cast<size_t>(y - area.top) * static_cast<size_t>(area.right - area.left) +
                  static_cast<size_t>(x - area.left)];
  }
  int Alpha(int x, int y) const { return static_cast<int>(At(x, y) >> 24); }
  double Covered() const {
    double sum = 0;
    for (uint32_t p : pixels) sum += (p >> 24) / 255.0;
    return sum;
  }
};

Picture Paint(const SmoothFigures& figures, RECT area) { return {area, figures.Paint(area)}; }

// Whether the pixel's whole square lies inside the figure.
bool SquareInside(const RoundedFigure& figure, int x, int y) {
  for (float dy : {-0.499f, 0.499f}) {
    float from = 0, to = 0;
    if (!figure.RowSpan(static_cast<float>(y) + dy, from, to) || from > static_cast<float>(x) - 0.5f ||
        to < static_cast<float>(x) + 0.5f)
      return false;
  }
  return true;
}

// The save button's figure, the library's default corner, a pill, a fractional place, a
// plain rectangle: what the fill and each pen cover adds up to their areas.
TEST(SmoothFiguresTest, FillsAndRingsCoverTheirAreas) {
  const Given cases[] = {{0, 0, 139, 39, 36}, {8, 8, 79, 29, 3}, {2, 2, 236, 56, 60}, {0.5f, 1.25f, 60, 20, 20},
                         {0, 0, 50, 20, 0}};
  for (const Given& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " radius " << c.radius);
    const RECT area{-4, -4, static_cast<LONG>(c.x + c.width) + 5, static_cast<LONG>(c.y + c.height) + 5};
    SmoothFigures filled;
    filled.Fill(c.Figure(), 0xFF000000);
    EXPECT_NEAR(Paint(filled, area).Covered(), c.Area(), c.Area() * 0.002);
    for (float pen : {1.0f, 2.0f, 3.0f}) {
      SmoothFigures ring;
      ring.Outline(c.Figure(), 0xFF000000, pen);
      const double expected = c.Area(pen / 2) - c.Area(-pen / 2);
      EXPECT_NEAR(Paint(ring, area).Covered(), expected, expected * 0.005) << "pen " << pen;
    }
    const RECT bounds = filled.Bounds();
    EXPECT_EQ(bounds.left, static_cast<LONG>(std::floor(c.x + 0.5f)));
    EXPECT_EQ(bounds.right, static_cast<LONG>(std::ceil(c.x + c.width + 0.5f)));
  }
}

// However large the radius, every figure of at least a pixel draws: a radius beyond the
// shorter side makes a pill, and a figure no wider or taller than a line has its ring. Fills
// and rings cover their areas, and the pixels deep inside are whole.
TEST(SmoothFiguresTest, EdgeSizesDrawWithTheRadiusHeldToTheFigure) {
  const Given cases[] = {{0, 0, 29, 19, 100}, {0, 0, 19, 29, 100}, {0, 0, 40, 6, 36}, {0, 0, 3, 3, 100},
                         {0, 0, 2, 2, 3},     {0, 0, 1, 1, 3},     {0, 0, 1, 20, 3},  {0, 0, 0, 20, 3},
                         {0, 0, 20, 0, 40},   {0, 0, 0, 0, 3}};
  for (const Given& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " radius " << c.radius);
    const RECT area{-4, -4, static_cast<LONG>(c.x + c.width) + 5, static_cast<LONG>(c.y + c.height) + 5};
    SmoothFigures filled;
    filled.Fill(c.Figure(), 0xFF000000);
    EXPECT_NEAR(Paint(filled, area).Covered(), c.Area(), std::max(c.Area() * 0.005, 0.02));
    SmoothFigures ring;
    ring.Outline(c.Figure(), 0xFF000000, 1);
    const Picture r = Paint(ring, area);
    const double expected = c.Area(0.5) - c.Area(-0.5);
    EXPECT_GT(expected, 0.7);
    EXPECT_NEAR(r.Covered(), expected, std::max(expected * 0.01, 0.02));
    // The ring runs along the figure's top row and left column, as a line of whole pixels
    // where it is straight.
    int top = 0, left = 0;
    for (int x = area.left; x < area.right; ++x) top = std::max(top, r.Alpha(x, 0));
    for (int y = area.top; y < area.bottom; ++y) left = std::max(left, r.Alpha(0, y));
    EXPECT_GE(top, 180);
    EXPECT_GE(left, 180);
  }
}

// A one-pixel pen on whole coordinates covers whole pixels along straight sides, as GDI+ draws
// it; only the arcs take shares of pixels, in many steps.
TEST(SmoothFiguresTest, StraightSidesStayCrispAndArcsAreSmooth) {
  const Given button{0, 0, 139, 39, 36};
  SmoothFigures ring;
  ring.Outline(button.Figure(), 0xFFFFFFFF, 1);
  const Picture p = Paint(ring, {-2, -2, 142, 42});
  for (int x = 19; x <= 120; ++x) {
    EXPECT_EQ(p.Alpha(x, 0), 255) << x;
    EXPECT_EQ(p.Alpha(x, 39), 255) << x;
    EXPECT_EQ(p.Alpha(x, -1), 0) << x;
    EXPECT_EQ(p.Alpha(x, 1), 0) << x;
  }
  std::set<int> levels;
  for (int y = -1; y <= 18; ++y)
    for (int x = -1; x <= 18; ++x) levels.insert(p.Alpha(x, y));
  EXPECT_GE(levels.size(), 20u) << "shades on the arc";

  SmoothFigures box;
  box.Outline(RoundedFigure::Box(3, 4, 10, 6), 0xFFFFFFFF, 1);
  const Picture b = Paint(box, {0, 0, 16, 14});
  for (int y = 0; y < 14; ++y)
    for (int x = 0; x < 16; ++x) {
      const bool onRing = (x == 3 || x == 13) ? y >= 4 && y <= 10 : (y == 4 || y == 10) && x >= 3 && x <= 13;
      EXPECT_EQ(b.Alpha(x, y), onRing ? 255 : 0) << x << ", " << y;
    }
}

// Rings at whole insets and a fill inside them meet all round, corners too: opaque figures
// leave no pixel inside the outer edge uncovered, and no seam where two of them meet.
TEST(SmoothFiguresTest, ConcentricRingsAndTheirFillLeaveNoGap) {
  const Given cases[] = {{0, 0, 139, 39, 36}, {0, 0, 79, 29, 3}, {0, 0, 99, 39, 40}, {0, 0, 60, 60, 57}};
  for (const Given& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " radius " << c.radius);
    const RoundedFigure figure = c.Figure();
    SmoothFigures figures;
    figures.Outline(figure, 0xFFFF0000, 1);
    figures.Outline(figure.Inset(1), 0xFF00FF00, 1);
    figures.Outline(figure.Inset(2), 0xFF0000FF, 1);
    figures.Fill(figure.Inset(2.5f), 0xFFFFFFFF);
    const RECT area = figures.Bounds();
    const Picture p = Paint(figures, area);
    int inside = 0;
    for (int y = area.top; y < area.bottom; ++y)
      for (int x = area.left; x < area.right; ++x)
        if (SquareInside(figure.Inset(-0.5f), x, y)) {
          ++inside;
          EXPECT_EQ(p.Alpha(x, y), 255) << x << ", " << y;
        }
    EXPECT_GT(inside, static_cast<int>(c.Area() * 0.9));
  }
}

// Figures lie one over another in the order given, premultiplied; a gradient takes its colour
// by rows, tiled beyond its two rows, and fades into a clear colour without taking its hue.
TEST(SmoothFiguresTest, LayersAndGradients) {
  SmoothFigures layered;
  layered.Fill(RoundedFigure::Box(0, 0, 10, 10), 0x80FF0000);
  layered.Outline(RoundedFigure::Box(0, 0, 10, 10), 0xFF00FF00, 1);
  const Picture l = Paint(layered, {0, 0, 11, 11});
  EXPECT_EQ(l.At(5, 5), 0x80800000u);
  EXPECT_EQ(l.At(0, 5), 0xFF00FF00u);
  EXPECT_EQ(l.At(10, 10), 0xFF00FF00u);

  SmoothFigures gradient;
  gradient.FillGradient(RoundedFigure::Box(-0.5f, -0.5f, 4, 30), 0, 10, 0xFF000000, 0xFFFFFFFF);
  const Picture g = Paint(gradient, {0, 0, 3, 30});
  for (const auto& [row, grey] : {std::pair{0, 0}, std::pair{5, 128}, std::pair{10, 0}, std::pair{15, 128}, std::pair{19, 230}})
    EXPECT_NEAR(static_cast<int>(g.At(1, row) & 0xFF), grey, 1) << "row " << row;

  SmoothFigures fading;
  fading.FillGradient(RoundedFigure::Box(-0.5f, -0.5f, 4, 11), 0, 10, 0xFF0000FF, 0x00FFFFFF);
  const Picture f = Paint(fading, {0, 0, 3, 10});
  for (int row = 0; row < 10; ++row) {
    const uint32_t pixel = f.At(1, row);
    EXPECT_NEAR(static_cast<int>(pixel >> 24), 255 - row * 255 / 10, 1) << "row " << row;
    EXPECT_EQ(pixel & 0xFFFF00, 0u) << "row " << row << ": no white in the fade";
  }
}

class SmoothFiguresCanvasTest : public test::CanvasTest {};

// Drawn onto a canvas, the picture lands on its area pixel for pixel over what lies there.
TEST_F(SmoothFiguresCanvasTest, DrawsItsPictureOntoTheCanvasInPlace) {
  test::DibSurface surface(40, 30);
  GdipCanvas canvas;
  ASSERT_TRUE(canvas.FromHdc(surface.dc()));
  SmoothFigures figures;
  figures.Fill(RoundedFigure::Of(5, 7, 20, 12, 10), 0xFF2040C0);
  figures.Outline(RoundedFigure::Of(5, 7, 20, 12, 10), 0xFFFFFFFF, 1);
  const RECT area = figures.Bounds();
  ASSERT_TRUE(figures.DrawOn(canvas, area));
  canvas.Release();
  GdiFlush();
  const test::PixelBuffer drawn = surface.Pixels();
  const Picture expected = Paint(figures, area);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      const bool within = x >= area.left && x < area.right && y >= area.top && y < area.bottom;
      // Over a clear ground, premultiplied pixels stay as they are.
      EXPECT_EQ(drawn.At(x, y), within ? expected.At(x, y) : 0u) << x << ", " << y;
    }
}

}  // namespace
