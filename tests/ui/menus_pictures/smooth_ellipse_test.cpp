#include "ui/menus_pictures/smooth_ellipse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  int Channel(int x, int y, int shift) const { return static_cast<int>(At(x, y) >> shift & 0xFF); }
  // The sum of alpha over the picture, in whole pixels.
  double Covered() const {
    double sum = 0;
    for (uint32_t p : pixels) sum += (p >> 24) / 255.0;
    return sum;
  }
};

// The area of the ring between the ellipses with half axes a +- h and b +- h about the centre
// of a width x height picture, within the picture (whose pixels start an eighth before their
// coordinates), by fine sampling.
double RingAreaInPicture(int width, int height, double h) {
  const double a = (width - 1) / 2.0, b = (height - 1) / 2.0, step = 1.0 / 16;
  auto inside = [&](double x, double y, double ha, double hb) {
    if (ha <= 0 || hb <= 0) return false;
    const double dx = (x - a) / ha, dy = (y - b) / hb;
    return dx * dx + dy * dy < 1;
  };
  double area = 0;
  for (double y = -0.125 + step / 2; y < height - 0.125; y += step)
    for (double x = -0.125 + step / 2; x < width - 0.125; x += step)
      if (inside(x, y, a + h, b + h) && !inside(x, y, a - h, b - h)) area += step * step;
  return area;
}

Picture Paint(int width, int height, const SmoothEllipseLook& look) {
  Picture picture{width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height, 0xDEADBEEF)};
  PaintSmoothEllipse(picture.pixels.data(), static_cast<ptrdiff_t>(width) * 4, width, height, look);
  return picture;
}

// What the fill and the pen cover adds up to their areas, the figure reaches the picture's
// sides and top on its axes (its bottom edge falls on the last row's first samples), and
// every pixel is written (none keeps what was there).
TEST(SmoothEllipseTest, CoversTheFigureAndThePenRing) {
  struct Case {
    int width, height;
    float pen;
  } cases[] = {{74, 74, 1}, {66, 66, 1}, {20, 20, 1}, {200, 160, 1}, {60, 40, 2}, {33, 51, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " pen " << c.pen);
    const double a = (c.width - 1) / 2.0, b = (c.height - 1) / 2.0, h = c.pen / 2.0;
    const Picture filled = Paint(c.width, c.height, {.back = 0xFF000000});
    EXPECT_NEAR(filled.Covered(), kPi * a * b, kPi * a * b * 0.005);
    const Picture ring = Paint(c.width, c.height, {.outline = 0xFF000000, .penWidth = c.pen});
    const double ringArea = RingAreaInPicture(c.width, c.height, h);
    EXPECT_NEAR(ring.Covered(), ringArea, ringArea * 0.01);
    for (const Picture* p : {&filled, &ring})
      for (uint32_t pixel : p->pixels) ASSERT_NE(pixel, 0xDEADBEEFu);
    const int middleRow = c.height / 2, middleColumn = c.width / 2;
    EXPECT_GT(filled.Channel(0, middleRow, 24), 0);
    EXPECT_GT(filled.Channel(c.width - 1, middleRow, 24), 0);
    EXPECT_GT(filled.Channel(middleColumn, 0, 24), 0);
    EXPECT_EQ(filled.Channel(middleColumn, middleRow, 24), 255);
    EXPECT_EQ(ring.Channel(middleColumn, middleRow, 24), 0) << "the ring leaves the middle clear";
  }
}

// Inside: the fill over the back colour; on the rim the pen over them; beyond it nothing. All
// premultiplied.
TEST(SmoothEllipseTest, LayersTheFillThePenAndTheClearGround) {
  const Picture p = Paint(40, 40, {.back = 0xFFFF0000, .fill = 0x800000FF, .outline = 0xFF00FF00, .penWidth = 2});
  const uint32_t centre = p.At(20, 20);
  EXPECT_EQ(centre >> 24, 255u);
  EXPECT_NEAR(static_cast<int>(centre >> 16 & 0xFF), 127, 1) << std::hex << centre << ": red under half blue";
  EXPECT_NEAR(static_cast<int>(centre & 0xFF), 128, 1);
  EXPECT_EQ(centre >> 8 & 0xFF, 0u);
  const uint32_t rim = p.At(0, 20);
  EXPECT_GT(rim >> 8 & 0xFF, 150u) << std::hex << rim << ": the green pen on the left edge";
  EXPECT_EQ(rim >> 8 & 0xFF, rim >> 24) << "opaque green, premultiplied";
  EXPECT_EQ(p.At(0, 0), 0u) << "the corner stays clear";
  EXPECT_EQ(p.At(39, 39), 0u);

  // A translucent fill alone is premultiplied at its alpha.
  const uint32_t half = Paint(40, 40, {.fill = 0x80FFFFFF}).At(20, 20);
  EXPECT_EQ(half, 0x80808080u) << std::hex << half;
}

}  // namespace
