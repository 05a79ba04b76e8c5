// The canvas drawing straight into a picture's pixels (FromPicture) against the canvas over
// the picture's DC: the same drawing must give the same picture, GDI and GDI+ drawing on one
// picture must land in the order they were asked for, and the bitmap kept over the pixels is
// made once and goes with the picture.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <utility>

#include "ui/drawing/canvas_fixture.h"
#include "ui/drawing/memory_dc.h"

using namespace Gdiplus::DllExports;

namespace {

constexpr int kWidth = 40, kHeight = 30;

class PictureCanvasTest : public test::CanvasTest {};

// Each channel's largest difference between two pictures of one size, and where it is.
struct Difference {
  int most = 0;
  int x = -1, y = -1;
  uint32_t first = 0, second = 0;
};

Difference Compare(const test::PixelBuffer& first, const test::PixelBuffer& second) {
  Difference result;
  for (int y = 0; y < first.height; ++y)
    for (int x = 0; x < first.width; ++x)
      for (int shift = 0; shift < 32; shift += 8) {
        const int a = static_cast<int>(first.At(x, y) >> shift & 0xFF);
        const int b = static_cast<int>(second.At(x, y) >> shift & 0xFF);
        if (std::abs(a - b) <= result.most) continue;
        result = {std::abs(a - b), x, y, first.At(x, y), second.At(x, y)};
      }
  return result;
}

test::PixelBuffer PixelsOf(const MemoryDc& picture) {
  GdiFlush();
  return test::ReadDibPixels(picture.Bitmap());
}

// A drawing of the kinds controls make: fills, translucency, smoothed edges, text, images.
// None is symmetric, so a picture read upside down differs.
struct Drawing {
  std::string name;
  std::function<void(GdipCanvas&)> draw;
};

const Drawing kDrawings[] = {
    {"opaque rectangle",
     [](GdipCanvas& canvas) {
       test::Brush brush(test::NewSolidBrush(0xFFC03020));
       canvas.FillRectangleI(brush.get(), 3, 2, 20, 9);
     }},
    {"translucent rectangle",
     [](GdipCanvas& canvas) {
       test::Brush brush(test::NewSolidBrush(0x80206090));
       canvas.FillRectangleI(brush.get(), 5, 4, 30, 12);
     }},
    {"smoothed ellipse and line",
     [](GdipCanvas& canvas) {
       GdipSetSmoothingMode(canvas.GetGraphics(), Gdiplus::SmoothingModeAntiAlias);
       test::Brush brush(test::NewSolidBrush(0xC040A050));
       canvas.FillEllipse(brush.get(), 2.5f, 3.5f, 27.f, 17.f);
       test::Pen pen(0xFF1020F0, 2.5f);
       canvas.DrawLine(pen.get(), 1.f, 28.f, 37.f, 6.f);
     }},
    {"gradient",
     [](GdipCanvas& canvas) {
       Gdiplus::GpLineGradient* gradient = nullptr;
       const Gdiplus::PointF from(0, 0), to(40, 10);
       GdipCreateLineBrush(&from, &to, 0xFFFF0000, 0x200000FF, Gdiplus::WrapModeTile, &gradient);
       test::Brush brush(gradient);
       canvas.FillRectangleI(brush.get(), 0, 0, 40, 20);
     }},
    {"text",
     [](GdipCanvas& canvas) {
       GdipSetTextRenderingHint(canvas.GetGraphics(), Gdiplus::TextRenderingHintAntiAliasGridFit);
       test::Font font(L"Arial", 14);
       test::Brush brush(test::NewSolidBrush(0xFF202020));
       canvas.DrawStringW(L"Ag 倒计时", font.get(), brush.get(), Gdiplus::RectF(1, 2, 38, 26));
     }},
    {"translucent image",
     [](GdipCanvas& canvas) {
       test::Image image(12, 7, 0x9030C0F0);
       canvas.DrawImageAtI(image.get(), 20, 15);
     }},
};

// The grounds a picture is drawn over: transparent (a fresh surface) and partly covered.
struct Ground {
  const char* name;
  uint32_t pixel;  // premultiplied
  int tolerance;
};

// Over partly covered pixels Wine's two roads differ by 1 or 2 per channel: over a DC its
// GDI+ blends a copy of the area back with GDI's AlphaBlend, into a bitmap it blends itself,
// and the two round differently. Over transparent pixels they agree exactly.
const Ground kGrounds[] = {{"transparent", 0x00000000, 0}, {"partly covered", 0x80402010, 2}};

TEST_F(PictureCanvasTest, TheSameDrawingGivesTheSamePixelsOverTheDcAndStraightIntoThePixels) {
  for (const Ground& ground : kGrounds) {
    for (const Drawing& drawing : kDrawings) {
      SCOPED_TRACE(drawing.name + " over " + ground.name);
      MemoryDc overDc = CreateMemoryDc(RECT{0, 0, kWidth, kHeight});
      MemoryDc direct = CreateMemoryDc(RECT{0, 0, kWidth, kHeight});
      ASSERT_TRUE(overDc && direct);
      FillPictureArea(overDc, RECT{0, 0, kWidth, kHeight}, ground.pixel);
      FillPictureArea(direct, RECT{0, 0, kWidth, kHeight}, ground.pixel);

      GdipCanvas canvas;
      ASSERT_TRUE(canvas.FromHdc(overDc.Dc()));
      EXPECT_FALSE(canvas.DrawsPixels());
      drawing.draw(canvas);
      canvas.Release();
      ASSERT_TRUE(canvas.FromPicture(direct));
      EXPECT_TRUE(canvas.DrawsPixels());
      EXPECT_EQ(canvas.GetGivenDc(), direct.Dc());
      drawing.draw(canvas);
      canvas.Release();

      const test::PixelBuffer expected = PixelsOf(overDc), actual = PixelsOf(direct);
      int drawn = 0;
      for (uint32_t pixel : expected.pixels) drawn += pixel != ground.pixel;
      EXPECT_GT(drawn, 20) << "the drawing shows";
      const Difference difference = Compare(expected, actual);
      EXPECT_LE(difference.most, ground.tolerance)
          << "at (" << difference.x << ", " << difference.y << ") " << std::hex << difference.first << " over the DC, "
          << difference.second << " into the pixels";
    }
  }
}

// GDI drawing on the picture's DC (before the canvas, by hooks during it) and the canvas's
// GDI+ drawing into the pixels land in the order they were asked for. Each layer covers the
// right part of the one before: columns 0-9 keep the first, 30-39 show the last.
TEST_F(PictureCanvasTest, GdiAndGdipDrawingOnOnePictureKeepTheirOrder) {
  MakeForm();
  EnableComponentHook();
  MemoryDc picture = CreateMemoryDc(RECT{0, 0, kWidth, 10});
  ASSERT_TRUE(picture);
  const auto gdiFill = [](HDC dc, int left, COLORREF colour) {
    const RECT rect{left, 0, kWidth, 10};
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
  };
  gdiFill(picture.Dc(), 0, RGB(255, 0, 0));  // red, before the canvas

  hook.answer = 0;  // the canvas draws each operation after the hook
  hook.touch = [&](const DrawHookArgs& args) {
    const auto dc = reinterpret_cast<HDC>(args.dc);
    ASSERT_EQ(dc, picture.Dc()) << "hooks draw with GDI on the picture's own DC";
    if (args.code == static_cast<intptr_t>(DrawOpCode::Finished))
      gdiFill(dc, 30, RGB(255, 255, 0));  // yellow, as the paint ends
    else
      gdiFill(dc, 10, RGB(0, 255, 0));  // green, before the canvas's fill
  };
  GdipCanvas canvas;
  ASSERT_TRUE(canvas.FromPicture(picture, componentIndex, form.window()));
  ASSERT_TRUE(canvas.DrawsPixels());
  test::Brush blue(test::NewSolidBrush(0xFF0000FF));
  EXPECT_TRUE(canvas.FillRectangleI(blue.get(), 20, 0, 20, 10));
  canvas.Release();
  ASSERT_EQ(hook.calls.size(), 2u);

  const test::PixelBuffer pixels = PixelsOf(picture);
  for (int y : {0, 9}) {
    EXPECT_EQ(pixels.RgbAt(5, y), 0xFF0000u);
    EXPECT_EQ(pixels.RgbAt(15, y), 0x00FF00u);
    EXPECT_EQ(pixels.At(25, y), 0xFF0000FFu);
    EXPECT_EQ(pixels.RgbAt(35, y), 0xFFFF00u);
  }
}

TEST_F(PictureCanvasTest, ThePixelBitmapIsMadeOnceAndGoesWithThePicture) {
  const int before = LivePixelBitmapCount();
  {
    MemoryDc picture = CreateMemoryDc(RECT{0, 0, 16, 12});
    ASSERT_TRUE(picture);
    EXPECT_EQ(LivePixelBitmapCount(), before) << "made only when asked for";
    Gdiplus::GpBitmap* kept = picture.PixelBitmap();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(LivePixelBitmapCount(), before + 1);
    UINT width = 0, height = 0;
    Gdiplus::PixelFormat format = 0;
    GdipGetImageWidth(kept, &width);
    GdipGetImageHeight(kept, &height);
    GdipGetImagePixelFormat(kept, &format);
    EXPECT_EQ(width, 16u);
    EXPECT_EQ(height, 12u);
    EXPECT_EQ(format, PixelFormat32bppPARGB);

    // It writes the picture's own memory, its top row the picture's top row (the last in memory).
    Gdiplus::GpGraphics* graphics = nullptr;
    ASSERT_EQ(GdipGetImageGraphicsContext(kept, &graphics), Gdiplus::Ok);
    test::Brush red(test::NewSolidBrush(0xFFFF0000));
    GdipFillRectangleI(graphics, red.get(), 0, 0, 16, 1);
    GdipDeleteGraphics(graphics);
    EXPECT_EQ(picture.Bits()[11 * 16 + 3], 0xFFFF0000u);
    EXPECT_EQ(PixelsOf(picture).At(3, 0), 0xFFFF0000u);
    EXPECT_EQ(PixelsOf(picture).At(3, 1), 0u);

    // Paint after paint uses it.
    for (int pass = 0; pass < 3; ++pass) {
      GdipCanvas canvas;
      ASSERT_TRUE(canvas.FromPicture(picture));
      test::Brush brush(test::NewSolidBrush(0xFF00FF00));
      EXPECT_TRUE(canvas.FillRectangleI(brush.get(), 0, 4, 16, 2));
      canvas.Release();
      EXPECT_EQ(picture.PixelBitmap(), kept);
      EXPECT_EQ(LivePixelBitmapCount(), before + 1);
    }
    EXPECT_EQ(PixelsOf(picture).At(8, 5), 0xFF00FF00u);

    // A move carries it; assigning over a picture frees the one that picture kept.
    MemoryDc moved(std::move(picture));
    EXPECT_EQ(moved.PixelBitmap(), kept);
    EXPECT_EQ(picture.PixelBitmap(), nullptr) << "the emptied picture has no pixels";
    MemoryDc other = CreateMemoryDc(RECT{0, 0, 4, 4});
    ASSERT_NE(other.PixelBitmap(), nullptr);
    EXPECT_EQ(LivePixelBitmapCount(), before + 2);
    other = std::move(moved);
    EXPECT_EQ(LivePixelBitmapCount(), before + 1);
    EXPECT_EQ(other.PixelBitmap(), kept);

    other.Reset();
    EXPECT_EQ(LivePixelBitmapCount(), before);
    EXPECT_EQ(other.PixelBitmap(), nullptr);

    MemoryDc scoped = CreateMemoryDc(RECT{0, 0, 4, 4});
    ASSERT_NE(scoped.PixelBitmap(), nullptr);
  }
  EXPECT_EQ(LivePixelBitmapCount(), before) << "the destructor frees it with the picture";
}

TEST_F(PictureCanvasTest, APictureWithoutPixelsIsDrawnThroughItsDc) {
  const int before = LivePixelBitmapCount();
  MemoryDc bare = CreateBareMemoryDc();
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare.PixelBitmap(), nullptr);
  GdipCanvas canvas;
  EXPECT_TRUE(canvas.FromPicture(bare));
  EXPECT_NE(canvas.GetGraphics(), nullptr);
  EXPECT_FALSE(canvas.DrawsPixels());
  EXPECT_EQ(canvas.GetGivenDc(), bare.Dc());
  canvas.Release();
  EXPECT_EQ(LivePixelBitmapCount(), before);
}

}  // namespace
