// What each family of operations hands a draw hook: its code and values 5 to 9.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ui/drawing/canvas_fixture.h"

namespace {

using namespace Gdiplus::DllExports;

constexpr Gdiplus::ARGB kPenColor = 0xFF102030;

template <class T>
intptr_t H(T* handle) {
  return reinterpret_cast<intptr_t>(handle);
}

template <class Record>
const Record& At(intptr_t address) {
  return *reinterpret_cast<const Record*>(address);
}

void ExpectRect(intptr_t address, float x, float y, float w, float h, const char* what) {
  const auto& r = At<Gdiplus::RectF>(address);
  EXPECT_EQ(r.X, x) << what;
  EXPECT_EQ(r.Y, y) << what;
  EXPECT_EQ(r.Width, w) << what;
  EXPECT_EQ(r.Height, h) << what;
}

void ExpectRectI(intptr_t address, int x, int y, int w, int h, const char* what) {
  const auto& r = At<Gdiplus::Rect>(address);
  EXPECT_EQ(r.X, x) << what;
  EXPECT_EQ(r.Y, y) << what;
  EXPECT_EQ(r.Width, w) << what;
  EXPECT_EQ(r.Height, h) << what;
}

class DrawHookValuesTest : public test::CanvasTest {};

TEST_F(DrawHookValuesTest, EachFamilyReportsItsCodeAndValues) {
  MakeForm();
  EnableComponentHook();  // answers 1: the hook draws everything
  test::DibSurface surface(40, 40);
  test::Pen pen(kPenColor, 2.7f);
  test::Brush brush(test::NewSolidBrush(0xFF00FF00));
  test::Image image(6, 4, 0xFFFFFFFF);
  test::Font font(L"微软雅黑", 12);
  Gdiplus::GpPath* path = nullptr;
  GdipCreatePath(Gdiplus::FillModeAlternate, &path);
  Gdiplus::GpStringFormat* format = nullptr;
  GdipCreateStringFormat(0, 0, &format);
  Gdiplus::GpCachedBitmap* cached = nullptr;
  GdipCreateCachedBitmap(static_cast<Gdiplus::GpBitmap*>(image.get()), nullptr, &cached);

  GdipCanvas canvas;
  ASSERT_TRUE(canvas.FromHdc(surface.dc(), nullptr, componentIndex, form.window()));
  const PointListI points{{1, 2}, {3, 4}, {5, 6}};
  const PointList pointsF{{1, 2}, {3, 4}, {5, 6}, {7, 8}};
  const std::string text = "倒计时";
  const std::wstring wideText = L"倒计时";
  const Gdiplus::RectF layout(1, 2, 30, 20);
  const Gdiplus::PointF start(0, 0), end(100, 0);
  const intptr_t penValue = H(pen.get()), brushValue = H(brush.get()), imageValue = H(image.get());
  const intptr_t color = kPenColor;

  struct Case {
    const char* what;
    std::function<void()> run;
    int code;
    std::function<void(const DrawHookArgs::Values&)> check;
  };
  using V = DrawHookArgs::Values;
  const Case cases[] = {
      // Outlines: geometry, pen, whole width, colour, count or 0.
      {"DrawLine", [&] { canvas.DrawLine(pen.get(), 1, 2, 3, 4); }, 56,
       [&](const V& v) {
         ExpectRect(v[0], 1, 2, 3, 4, "DrawLine");
         EXPECT_EQ((V{v[1], v[2], v[3], v[4]}), (V{penValue, 2, color, 0}));
       }},
      {"DrawLinesI", [&] { canvas.DrawLinesI(pen.get(), points); }, 59,
       [&](const V& v) {
         EXPECT_EQ(At<PointListI>(v[0]).size(), 3u);
         EXPECT_EQ(At<PointListI>(v[0])[2].Y, 6);
         EXPECT_EQ((V{v[1], v[2], v[3], v[4]}), (V{penValue, 2, color, 3}));
       }},
      {"DrawArc: angles before the pen, no width", [&] { canvas.DrawArc(pen.get(), 0, 0, 10, 10, 45.7f, -90.2f); }, 54,
       [&](const V& v) {
         EXPECT_EQ((V{v[1], v[2], v[3], v[4]}), (V{45, -90, penValue, color}));
       }},
      {"DrawBezier: two half records", [&] { canvas.DrawBezier(pen.get(), 1, 2, 3, 4, 5, 6, 7, 8); }, 1,
       [&](const V& v) {
         ExpectRect(v[0], 1, 2, 3, 4, "first half");
         ExpectRect(v[1], 5, 6, 7, 8, "second half");
         EXPECT_EQ((V{v[2], v[3], v[4]}), (V{penValue, 2, color}));
       }},
      {"DrawCurve3: segments and tension, not the offset", [&] { canvas.DrawCurve3(pen.get(), pointsF, 1, 2, 1.5f); },
       29,
       [&](const V& v) {
         EXPECT_EQ((V{v[1], v[2], v[3], v[4]}), (V{2, 1, penValue, color}));
       }},
      {"DrawClosedCurveI", [&] { canvas.DrawClosedCurveI(pen.get(), points); }, 8,
       [&](const V& v) { EXPECT_EQ(v[4], 3); }},
      {"DrawPath: the path itself", [&] { canvas.DrawPath(pen.get(), path); }, 24,
       [&](const V& v) {
         EXPECT_EQ(v, (V{H(path), penValue, 2, color, 0}));
       }},
      {"DrawCircleI: an ellipse of the truncated diameter", [&] { canvas.DrawCircleI(pen.get(), 5, 5, 9.9f); }, 51,
       [&](const V& v) { ExpectRectI(v[0], 5, 5, 9, 9, "DrawCircleI"); }},
      // Fills: geometry, the brush used, its kind, count, fill mode.
      {"FillRectangleI", [&] { canvas.FillRectangleI(brush.get(), 1, 2, 3, 4); }, 69,
       [&](const V& v) {
         ExpectRectI(v[0], 1, 2, 3, 4, "FillRectangleI");
         EXPECT_EQ((V{v[1], v[2], v[3], v[4]}), (V{brushValue, 0, 0, 0}));
       }},
      {"FillPolygon without a fill mode", [&] { canvas.FillPolygon(brush.get(), pointsF); }, 66,
       [&](const V& v) {
         EXPECT_EQ((V{v[1], v[2], v[3], v[4]}), (V{brushValue, 0, 4, 0}));
       }},
      {"FillPie: angles before the brush", [&] { canvas.FillPie(brush.get(), 0, 0, 10, 10, 45.7f, 30); }, 64,
       [&](const V& v) {
         EXPECT_EQ((V{v[1], v[2], v[3], v[4]}), (V{45, 30, brushValue, 0}));
       }},
      {"FillClosedCurve2: tension, fill mode, count",
       [&] { canvas.FillClosedCurve2(brush.get(), pointsF, 0.5f, Gdiplus::FillModeWinding); }, 62,
       [&](const V& v) {
         EXPECT_EQ((V{v[1], v[2], v[3], v[4]}), (V{brushValue, 0, 1, 4}));
       }},
      {"FillCircleI: an ellipse of the truncated diameter", [&] { canvas.FillCircleI(brush.get(), 2, 3, 10.9f); }, 75,
       [&](const V& v) { ExpectRectI(v[0], 2, 3, 10, 10, "FillCircleI"); }},
      {"FillPath", [&] { canvas.FillPath(brush.get(), path); }, 72,
       [&](const V& v) {
         EXPECT_EQ(v, (V{H(path), brushValue, 0, 0, 0}));
       }},
      // Text: layout, the caller's text, brush, font, format.
      {"DrawString", [&] { canvas.DrawString(text, font.get(), brush.get(), layout, format); }, 52,
       [&](const V& v) {
         ExpectRect(v[0], 1, 2, 30, 20, "DrawString");
         EXPECT_EQ(v[1], reinterpret_cast<intptr_t>(text.c_str()));
         EXPECT_EQ((V{v[2], v[3], v[4]}), (V{brushValue, H(font.get()), H(format)}));
       }},
      {"DrawStringW", [&] { canvas.DrawStringW(wideText, font.get(), brush.get(), layout); }, 53,
       [&](const V& v) {
         EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(v[1])), wideText);
         EXPECT_EQ(v[4], 0);
       }},
      {"DrawDriverStringW: positions and matrix",
       [&] { canvas.DrawDriverStringW(L"ab", font.get(), brush.get(), pointsF); }, 23,
       [&](const V& v) {
         EXPECT_EQ(At<PointList>(v[0]).size(), 4u);
         EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(v[1])), L"ab");
         EXPECT_EQ(v[4], 0);
       }},
      // Images: geometry, image, unit, attributes, 0 (with the exceptions).
      {"DrawImageAt: the image's own size at (0, 0)", [&] { canvas.DrawImageAt(image.get()); }, 32,
       [&](const V& v) {
         ExpectRect(v[0], 0, 0, 6, 4, "DrawImageAt");
         EXPECT_EQ((V{v[1], v[2], v[3], v[4]}), (V{imageValue, 2, 0, 0}));
       }},
      {"DrawImage: truncated position", [&] { canvas.DrawImage(image.get(), 3.7f, -1.2f); }, 48,
       [&](const V& v) {
         EXPECT_EQ(v, (V{3, -1, imageValue, 0, 0}));
       }},
      {"DrawCachedBitmap: truncated position", [&] { canvas.DrawCachedBitmap(cached, 10.7f, -3.2f); }, 15,
       [&](const V& v) {
         EXPECT_EQ(v, (V{10, -3, H(cached), 0, 0}));
       }},
      {"DrawImageKeepAspect: the image's own size", [&] { canvas.DrawImageKeepAspect(image.get(), 1, 2, 3.0f); }, 44,
       [&](const V& v) { ExpectRect(v[0], 1, 2, 6, 4, "DrawImageKeepAspect"); }},
      {"DrawImagePartAt: packed position",
       [&] { canvas.DrawImagePartAt(image.get(), -1, 2, 0, 0, 3, 3, Gdiplus::UnitPixel); }, 38,
       [&](const V& v) {
         ExpectRect(v[0], 0, 0, 3, 3, "DrawImagePartAt");
         EXPECT_EQ(v[4], 0x0002FFFF);
       }},
      {"DrawImagePartI: position last", [&] { canvas.DrawImagePartI(image.get(), 7, 8, 1, 1, 2, 2); }, 41,
       [&](const V& v) {
         EXPECT_EQ((V{v[1], v[2], v[3], v[4]}), (V{imageValue, 2, 7, 8}));
       }},
      {"DrawImageRectToRectI: both rectangles",
       [&] { canvas.DrawImageRectToRectI(image.get(), 1, 2, 3, 4, 5, 6, 7, 8); }, 47,
       [&](const V& v) {
         ExpectRectI(v[0], 1, 2, 3, 4, "destination");
         ExpectRectI(v[1], 5, 6, 7, 8, "source");
         EXPECT_EQ((V{v[2], v[3], v[4]}), (V{imageValue, 2, 0}));
       }},
      {"DrawImagePoints: the three-point list", [&] { canvas.DrawImagePoints(image.get(), 1, 2, 3, 4, 5, 6); }, 34,
       [&](const V& v) {
         const auto& corners = At<PointList>(v[0]);
         ASSERT_EQ(corners.size(), 3u);
         EXPECT_EQ(corners[2].X, 5);
       }},
      {"DrawImageWithOpacity: truncated opacity",
       [&] { canvas.DrawImageWithOpacity(image.get(), 0, 0, 6, 4, 0, 0, 6, 4, 127.9f); }, 31,
       [&](const V& v) {
         EXPECT_EQ((V{v[2], v[3], v[4]}), (V{imageValue, 127, 0}));
       }},
      // Arrows: start and end records, then the pen or brush values.
      {"DrawArrow", [&] { canvas.DrawArrow(pen.get(), start, end); }, 16,
       [&](const V& v) {
         EXPECT_EQ(At<Gdiplus::PointF>(v[1]).X, 100);
         EXPECT_EQ((V{v[2], v[3], v[4]}), (V{penValue, 2, color}));
       }},
      {"FillArrow", [&] { canvas.FillArrow(brush.get(), pen.get(), start, end); }, 17,
       [&](const V& v) {
         EXPECT_EQ((V{v[2], v[3], v[4]}), (V{brushValue, penValue, 0}));
       }},
      {"DrawPoint: the dot's record and brush", [&] { canvas.DrawPoint(pen.get(), 10, 10); }, 11,
       [&](const V& v) {
         ExpectRect(v[0], 10, 10, 2.4f, 2.4f, "DrawPoint");
         EXPECT_NE(v[1], 0);
         EXPECT_NE(v[1], penValue);
         EXPECT_EQ((V{v[2], v[3], v[4]}), (V{2, color, 0}));
       }},
  };
  for (const Case& c : cases) {
    hook.calls.clear();
    // Records and lists live as long as the operation: they are read while the hook runs.
    hook.touch = [&](const DrawHookArgs& call) {
      SCOPED_TRACE(c.what);
      c.check(call.operation);
    };
    c.run();
    ASSERT_EQ(hook.calls.size(), 1u) << c.what;
    const DrawHookArgs& call = hook.calls[0];
    EXPECT_EQ(call.code, c.code) << c.what;
    EXPECT_EQ(call.graphics, reinterpret_cast<intptr_t>(canvas.GetGraphics())) << c.what;
    EXPECT_EQ(call.dc, reinterpret_cast<intptr_t>(surface.dc())) << c.what;
  }
  hook.calls.clear();
  hook.touch = nullptr;
  canvas.Release();
  EXPECT_EQ(test::BoundsOf(surface.Pixels(), [](uint32_t p) { return (p & 0xFFFFFF) != 0; }).right, 0)
      << "the hook drew everything, so the canvas drew nothing";

  GdipDeleteCachedBitmap(cached);
  GdipDeleteStringFormat(format);
  GdipDeletePath(path);
}

TEST_F(DrawHookValuesTest, MeasuringAsksNoHook) {
  MakeForm();
  EnableComponentHook();
  test::DibSurface surface(40, 40);
  test::Font font(L"微软雅黑", 12);
  GdipCanvas canvas;
  ASSERT_TRUE(canvas.FromHdc(surface.dc(), nullptr, componentIndex, form.window()));
  Gdiplus::RectF bounds;
  EXPECT_TRUE(canvas.MeasureString("倒计时", font.get(), Gdiplus::RectF(), nullptr, bounds));
  EXPECT_GT(bounds.Width, 0);
  EXPECT_TRUE(hook.calls.empty());
  canvas.Release();
}

}  // namespace
