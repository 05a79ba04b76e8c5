#include <gtest/gtest.h>

#include <optional>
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

// The pill's two arcs: the right one starts at the top of its box, the left one ends there;
// their boxes are the diameter wide whatever the height.
TEST(RoundedRectPath, PillEndsAreArcsOfTheDiameter) {
  ASSERT_TRUE(StartGdiplus());
  struct Case {
    std::optional<float> diameter;
    float rightArcLeft;  // x of the right arc's box: x + width - diameter
    float bottom;        // lowest point: y + diameter
  } cases[] = {{std::nullopt, 42, 22}, {30, 30, 34}, {12.7f, 48, 16}};
  for (const Case& c : cases) {
    Gdiplus::GpPath* path = nullptr;
    ASSERT_EQ(GdipCreatePath(Gdiplus::FillModeAlternate, &path), Gdiplus::Ok);
    EXPECT_EQ(AddPillPath(path, 5, 4, 55, 18, c.diameter), Gdiplus::Ok);
    Gdiplus::RectF bounds;
    GdipGetPathWorldBounds(path, &bounds, nullptr, nullptr);
    EXPECT_NEAR(bounds.X, 5, 0.01);
    EXPECT_NEAR(bounds.Y, 4, 0.01);
    EXPECT_NEAR(bounds.GetBottom(), c.bottom, 0.01);
    INT count = 0;
    GdipGetPointCount(path, &count);
    ASSERT_GT(count, 0);
    std::vector<Gdiplus::PointF> points(static_cast<std::size_t>(count));
    GdipGetPathPoints(path, points.data(), count);
    // The right arc starts at its box's top, half a diameter in from the box's left.
    const float d = c.bottom - 4;
    EXPECT_NEAR(points[0].X, c.rightArcLeft + d / 2, 0.01);
    EXPECT_NEAR(points[0].Y, 4, 0.01);
    GdipDeletePath(path);
  }
}
