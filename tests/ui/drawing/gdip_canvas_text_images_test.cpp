#include <gtest/gtest.h>

#include <string>

#include "ui/drawing/canvas_fixture.h"

namespace {

using namespace Gdiplus::DllExports;

class ImageTest : public test::CanvasTest {};

// Where an operation put a white image on a black surface.
SIZE DrawnSize(const test::PixelBuffer& pixels) {
  const RECT box = test::BoundsOf(pixels, [](uint32_t p) { return (p & 0xFF) >= 0x80; });
  return SIZE{box.right - box.left, box.bottom - box.top};
}

TEST_F(ImageTest, SizedAndKeepAspectDrawsFillInTheMissingSides) {
  struct Case {
    const char* what;
    int imageWidth, imageHeight;
    std::function<bool(GdipCanvas&, Gdiplus::GpImage*)> draw;
    LONG width, height;
  } cases[] = {
      {"DrawImageAt without a position", 30, 20, [](GdipCanvas& c, Gdiplus::GpImage* i) { return c.DrawImageAt(i); },
       30, 20},
      {"DrawImageSized without a width", 30, 20,
       [](GdipCanvas& c, Gdiplus::GpImage* i) { return c.DrawImageSized(i, 0, 0, {}, 10.0f); }, 30, 10},
      {"DrawImageSizedI without sizes", 30, 20,
       [](GdipCanvas& c, Gdiplus::GpImage* i) { return c.DrawImageSizedI(i, 0, 0); }, 30, 20},
      {"DrawImageKeepAspect, width 50", 200, 100,
       [](GdipCanvas& c, Gdiplus::GpImage* i) { return c.DrawImageKeepAspect(i, 0, 0, 50.0f); }, 50, 25},
      {"DrawImageKeepAspect, height 50", 200, 100,
       [](GdipCanvas& c, Gdiplus::GpImage* i) { return c.DrawImageKeepAspect(i, 0, 0, {}, 50.0f); }, 100, 50},
      {"DrawImageKeepAspect, both given", 200, 100,
       [](GdipCanvas& c, Gdiplus::GpImage* i) { return c.DrawImageKeepAspect(i, 0, 0, 40.0f, 70.0f); }, 40, 70},
      {"DrawImageKeepAspectI 3 x 7, width 2", 3, 7,
       [](GdipCanvas& c, Gdiplus::GpImage* i) { return c.DrawImageKeepAspectI(i, 0, 0, 2); }, 2, 4},
      {"DrawImageKeepAspectI 1 x 29, width 1: the percentage steps lose a pixel", 1, 29,
       [](GdipCanvas& c, Gdiplus::GpImage* i) { return c.DrawImageKeepAspectI(i, 0, 0, 1); }, 1, 28},
      {"DrawImageKeepAspect 1 x 29, width 1", 1, 29,
       [](GdipCanvas& c, Gdiplus::GpImage* i) { return c.DrawImageKeepAspect(i, 0, 0, 1.0f); }, 1, 29},
      {"DrawImageKeepAspectI, width 0: nothing", 30, 20,
       [](GdipCanvas& c, Gdiplus::GpImage* i) {
         c.DrawImageKeepAspectI(i, 0, 0, 0);
         return true;
       },
       0, 0},
      {"DrawImagePartAt", 30, 20,
       [](GdipCanvas& c, Gdiplus::GpImage* i) { return c.DrawImagePartAt(i, 5, 5, 10, 10, 12, 6); }, 12, 6},
  };
  for (const Case& c : cases) {
    test::Image image(c.imageWidth, c.imageHeight, 0xFFFFFFFF);
    test::DibSurface surface(220, 120);
    GdipCanvas canvas;
    ASSERT_TRUE(canvas.FromHdc(surface.dc()));
    GdipSetInterpolationMode(canvas.GetGraphics(), Gdiplus::InterpolationModeNearestNeighbor);
    GdipSetPixelOffsetMode(canvas.GetGraphics(), Gdiplus::PixelOffsetModeHalf);
    EXPECT_TRUE(c.draw(canvas, image.get())) << c.what;
    canvas.Release();
    const SIZE drawn = DrawnSize(surface.Pixels());
    EXPECT_EQ(drawn.cx, c.width) << c.what;
    EXPECT_EQ(drawn.cy, c.height) << c.what;
  }
}

TEST_F(ImageTest, OpacityScalesAlphaByItsWholePartAndLeavesTheStatus) {
  test::Image white(10, 10, 0xFFFFFFFF);
  test::Image target(10, 10, 0);
  GdipCanvas canvas;
  ASSERT_TRUE(canvas.FromImage(target.get()));
  LastGdipStatus = Gdiplus::GenericError;
  canvas.DrawImageWithOpacity(white.get(), 0, 0, 10, 10, 0, 0, 10, 10, 127.9f);
  EXPECT_EQ(LastGdipStatus, Gdiplus::GenericError);
  LastGdipStatus = Gdiplus::Ok;
  canvas.Release();
  const int alpha = test::ReadImagePixels(target.get()).AlphaAt(5, 5);
  EXPECT_GE(alpha, 126);
  EXPECT_LE(alpha, 127) << "127.9 scales by 127/255, not 128/255";
}

TEST_F(ImageTest, TextIsConvertedFromTheProgramCodePageAndRunsToItsFirstZero) {
  test::Font font(L"微软雅黑", 20);
  ASSERT_NE(font.get(), nullptr);
  test::DibSurface surface(200, 60);
  GdipCanvas canvas;
  ASSERT_TRUE(canvas.FromHdc(surface.dc()));
  const Gdiplus::RectF layout(0, 0, 0, 0);
  auto widthOf = [&](std::wstring_view text) {
    Gdiplus::RectF bounds;
    EXPECT_TRUE(canvas.MeasureStringW(text, font.get(), layout, nullptr, bounds));
    return bounds.Width;
  };
  Gdiplus::RectF narrow;
  ASSERT_TRUE(canvas.MeasureString("倒计时", font.get(), layout, nullptr, narrow));
  EXPECT_EQ(narrow.Width, widthOf(L"倒计时"));
  EXPECT_GT(widthOf(L"倒计时"), widthOf(L"倒"));

  const std::wstring withZero(L"ab\0cd", 5);
  EXPECT_EQ(widthOf(withZero), widthOf(L"ab"));
  const std::wstring longer = L"abcd";
  EXPECT_EQ(widthOf(std::wstring_view(longer.data(), 2)), widthOf(L"ab")) << "never past the end";

  test::Brush white(test::NewSolidBrush(0xFFFFFFFF));
  EXPECT_TRUE(canvas.DrawString("倒计时", font.get(), white.get(), Gdiplus::RectF(0, 0, 200, 60)));
  canvas.Release();
  const RECT inked = test::BoundsOf(surface.Pixels(), [](uint32_t p) { return (p & 0xFF) > 0x80; });
  EXPECT_GT(inked.right - inked.left, 30);
}

TEST_F(ImageTest, DriverStringsNeedAPositionForEveryCharacter) {
  test::Font font(L"微软雅黑", 20);
  test::Brush white(test::NewSolidBrush(0xFFFFFFFF));
  test::DibSurface surface(100, 40);
  GdipCanvas canvas;
  ASSERT_TRUE(canvas.FromHdc(surface.dc()));
  EXPECT_FALSE(canvas.DrawDriverStringW(L"abc", font.get(), white.get(), {{0, 20}}));
  EXPECT_EQ(LastGdipStatus, Gdiplus::InvalidParameter);
  EXPECT_TRUE(
      canvas.DrawDriverStringW(L"abc", font.get(), white.get(), {{0, 20}},
                               Gdiplus::DriverStringOptionsCmapLookup | Gdiplus::DriverStringOptionsRealizedAdvance));
  EXPECT_TRUE(canvas.DrawDriverString("倒计时", font.get(), white.get(), {{0, 20}, {25, 20}, {50, 20}}));
  canvas.Release();
  const RECT inked = test::BoundsOf(surface.Pixels(), [](uint32_t p) { return (p & 0xFF) > 0x80; });
  EXPECT_GT(inked.right, 50);
}

TEST_F(ImageTest, MeasureCharacterRangesMakesOneRegionPerRange) {
  test::Font font(L"微软雅黑", 20);
  test::DibSurface surface(100, 40);
  GdipCanvas canvas;
  ASSERT_TRUE(canvas.FromHdc(surface.dc()));
  Gdiplus::GpStringFormat* format = nullptr;
  GdipCreateStringFormat(0, 0, &format);
  const Gdiplus::CharacterRange ranges[3] = {{0, 1}, {1, 1}, {2, 1}};
  GdipSetStringFormatMeasurableCharacterRanges(format, 3, ranges);

  std::vector<Gdiplus::GpRegion*> regions{reinterpret_cast<Gdiplus::GpRegion*>(0x1234)};
  EXPECT_FALSE(canvas.MeasureCharacterRanges("倒计时", font.get(), Gdiplus::RectF(0, 0, 100, 40), format, 0, regions));
  EXPECT_EQ(LastGdipStatus, Gdiplus::InvalidParameter);
  EXPECT_EQ(regions.size(), 1u) << "left as it was";

  regions.clear();
  EXPECT_TRUE(canvas.MeasureCharacterRanges("倒计时", font.get(), Gdiplus::RectF(0, 0, 100, 40), format, 3, regions));
  ASSERT_EQ(regions.size(), 3u);
  Gdiplus::RectF first, second;
  GdipGetRegionBounds(regions[0], canvas.GetGraphics(), &first);
  GdipGetRegionBounds(regions[1], canvas.GetGraphics(), &second);
  EXPECT_GT(second.X, first.X);
  for (Gdiplus::GpRegion* region : regions) GdipDeleteRegion(region);
  GdipDeleteStringFormat(format);
  canvas.Release();
}

}  // namespace
