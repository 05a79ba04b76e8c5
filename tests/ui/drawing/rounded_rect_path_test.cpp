#include <gtest/gtest.h>

#include <vector>

#include "ui/core/ui_library.h"
#include "ui/drawing/rounded_rect_path.h"

using namespace Gdiplus::DllExports;

TEST(RoundedRectPath, WholePixelRadius) {
  ASSERT_TRUE(StartGdiplus());
  struct Case {
    int radius;
    int points;       // a plain rectangle has four
    float firstX;     // where the top-right arc starts: the right edge less half its box
  } cases[] = {{0, 4, 0}, {-1, 4, 0}, {-5, -1, 299.5f}, {8, -1, 296}, {250, -1, 250}};
  for (const Case& c : cases) {
    Gdiplus::GpPath* path = nullptr;
    ASSERT_EQ(GdipCreatePath(Gdiplus::FillModeAlternate, &path), Gdiplus::Ok);
    EXPECT_EQ(AddRoundedRectPathI(path, 0, 0, 300, 200, c.radius), Gdiplus::Ok);
    INT count = 0;
    GdipGetPointCount(path, &count);
    if (c.points == 4) {
      EXPECT_EQ(count, 4) << c.radius;
    } else {
      EXPECT_GT(count, 4) << c.radius;
      std::vector<Gdiplus::PointF> points(static_cast<std::size_t>(count));
      GdipGetPathPoints(path, points.data(), count);
      EXPECT_FLOAT_EQ(points[0].X, c.firstX) << c.radius;
      EXPECT_FLOAT_EQ(points[0].Y, 0) << c.radius;
    }
    GdipDeletePath(path);
  }
}

TEST(RoundedRectPath, FractionalRadius) {
  ASSERT_TRUE(StartGdiplus());
  struct Case {
    float radius;
    float firstX;  // where the top-right arc starts: the right edge less half its box; -1 for a plain rectangle
  } cases[] = {{0, -1}, {-1, -1}, {0.5f, 299.5f}, {100, 250}, {250, 250}, {30, 285}};
  for (const Case& c : cases) {
    Gdiplus::GpPath* path = nullptr;
    ASSERT_EQ(GdipCreatePath(Gdiplus::FillModeAlternate, &path), Gdiplus::Ok);
    EXPECT_EQ(AddRoundedRectPath(path, 0, 0, 300, 200, c.radius), Gdiplus::Ok);
    INT count = 0;
    GdipGetPointCount(path, &count);
    if (c.firstX < 0) {
      EXPECT_EQ(count, 4) << c.radius;
    } else {
      ASSERT_GT(count, 4) << c.radius;
      std::vector<Gdiplus::PointF> points(static_cast<std::size_t>(count));
      GdipGetPathPoints(path, points.data(), count);
      EXPECT_NEAR(points[0].X, c.firstX, 0.01) << c.radius;
      EXPECT_NEAR(points[0].Y, 0, 0.01) << c.radius;
    }
    GdipDeletePath(path);
  }
}
