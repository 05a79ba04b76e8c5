#include "ui/drawing/dc_canvas.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "image_samples.h"
#include "support/pixels.h"
#include "ui/drawing/canvas_fixture.h"
#include "ui/drawing/gdip_owners.h"
#include "ui/drawing/gdip_status.h"

namespace {

namespace flat = Gdiplus::DllExports;

using test::DibSurface;
using test::MakePng;
using test::PixelBuffer;

// Opaque colours that tell every pixel of a picture apart.
uint32_t Gradient(int x, int y) {
  return 0xFF000000u | (static_cast<uint32_t>(x * 5 & 0xFF) << 16) | (static_cast<uint32_t>(y * 5 & 0xFF) << 8) | 0x40u;
}

// A picture rendered into a memory DC, as the value controls hold theirs.
class Picture final : public DcImageSource {
 public:
  Picture(int width, int height)
      : picture_(CreateBitmapDC(0, 0, MakePng(width, height, Gradient), true)), width_(width), height_(height) {}
  HDC GetImage() const override { return picture_.Dc(); }
  int32_t GetWidth() const override { return width_; }
  int32_t GetHeight() const override { return height_; }

 private:
  MemoryDc picture_;
  int width_, height_;
};

class NoPicture final : public DcImageSource {
 public:
  HDC GetImage() const override { return nullptr; }
  int32_t GetWidth() const override { return 10; }
  int32_t GetHeight() const override { return 10; }
};

RECT Painted(const PixelBuffer& pixels) {
  return test::BoundsOf(pixels, [](uint32_t pixel) { return pixel != 0; });
}

std::string Text(const RECT& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + ")";
}

class DcCanvasTest : public testing::Test {
 protected:
  void SetUp() override {
    test::StartGdiplusForTest();
    LastGdipStatus = Gdiplus::Ok;
  }
};

TEST_F(DcCanvasTest, PlacementsOfAPictureInABox) {
  const Picture picture(10, 10);
  ASSERT_NE(picture.GetImage(), nullptr);
  struct Case {
    int32_t placement;
    int x, y, size;  // the box is (x, y, size, size)
    RECT painted;
  } cases[] = {
      {0, 0, 0, 25, {0, 0, 10, 10}},    {1, 0, 0, 25, {15, 0, 25, 10}},   {2, 0, 0, 25, {7, 7, 17, 17}},
      {3, 0, 0, 25, {0, 0, 25, 25}},    {5, 0, 0, 25, {0, 15, 10, 25}},   {6, 0, 0, 25, {15, 15, 25, 25}},
      {7, 0, 0, 25, {7, 15, 17, 25}},   {8, 0, 0, 25, {15, 7, 25, 17}},   {9, 0, 0, 25, {7, 0, 17, 10}},
      {10, 0, 0, 25, {0, 7, 10, 17}},   {11, 0, 0, 25, {0, 0, 10, 10}},   {-1, 0, 0, 25, {0, 0, 10, 10}},
      {6, 2, 3, 20, {12, 13, 22, 23}},  {2, 2, 3, 20, {7, 8, 17, 18}},
  };
  for (const Case& c : cases) {
    DibSurface surface(30, 30);
    DcCanvas canvas;
    EXPECT_EQ(canvas.SetDc(surface.dc()), nullptr);
    EXPECT_TRUE(canvas.DrawImageAligned(picture, c.x, c.y, c.size, c.size, c.placement)) << c.placement;
    const PixelBuffer pixels = surface.Pixels();
    EXPECT_EQ(Text(Painted(pixels)), Text(c.painted)) << "placement " << c.placement;
    if (c.placement != 3) {
      EXPECT_EQ(pixels.At(c.painted.left, c.painted.top), Gradient(0, 0)) << "placement " << c.placement;
      EXPECT_EQ(pixels.At(c.painted.right - 1, c.painted.bottom - 1), Gradient(9, 9)) << "placement " << c.placement;
    }
  }
}

TEST_F(DcCanvasTest, ALargerPictureStandsOutsideTheBox) {
  const Picture picture(40, 40);
  DibSurface surface(25, 25);
  DcCanvas canvas;
  canvas.SetDc(surface.dc());
  EXPECT_TRUE(canvas.DrawImageAligned(picture, 0, 0, 25, 25, kPlaceCentre));
  const PixelBuffer pixels = surface.Pixels();
  EXPECT_EQ(pixels.At(0, 0), Gradient(7, 7)) << "drawn at (-7, -7)";
  EXPECT_EQ(pixels.At(24, 24), Gradient(31, 31));
}

TEST_F(DcCanvasTest, TilesRepeatFromTheCornerAndAreCutAtTheEdges) {
  const Picture picture(10, 10);
  DibSurface surface(30, 20);
  DcCanvas canvas;
  canvas.SetDc(surface.dc());
  EXPECT_TRUE(canvas.DrawImageAligned(picture, 2, 1, 25, 15, kPlaceTile));
  const PixelBuffer pixels = surface.Pixels();
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x) {
      const bool inside = x >= 2 && x < 27 && y >= 1 && y < 16;
      ASSERT_EQ(pixels.At(x, y), inside ? Gradient((x - 2) % 10, (y - 1) % 10) : 0u) << x << "," << y;
    }

  // The source rectangle is the tile.
  DibSurface part(12, 12);
  canvas.SetDc(part.dc());
  EXPECT_TRUE(canvas.DrawImagePartAligned(picture, 0, 0, 12, 12, 3, 4, 5, 5, kPlaceTile));
  const PixelBuffer tiles = part.Pixels();
  EXPECT_EQ(tiles.At(0, 0), Gradient(3, 4));
  EXPECT_EQ(tiles.At(5, 6), Gradient(3, 5));
  EXPECT_EQ(tiles.At(11, 11), Gradient(4, 5));
  EXPECT_FALSE(canvas.DrawImagePartAligned(picture, 0, 0, 12, 12, 0, 0, 0, 5, kPlaceTile)) << "no tile size";
}

TEST_F(DcCanvasTest, PartsOfThePicture) {
  const Picture picture(10, 10);
  DibSurface surface(30, 30);
  DcCanvas canvas;
  canvas.SetDc(surface.dc());
  EXPECT_TRUE(canvas.DrawImagePart(picture, 0, 0, 4, 4, 6, 6, 4, 4));
  EXPECT_TRUE(canvas.DrawImagePartAligned(picture, 10, 10, 20, 20, 2, 3, 4, 4, kPlaceBottomRight));
  EXPECT_TRUE(canvas.DrawImageAt(picture, 20, 0));
  const PixelBuffer pixels = surface.Pixels();
  EXPECT_EQ(pixels.At(0, 0), Gradient(6, 6));
  EXPECT_EQ(pixels.At(3, 3), Gradient(9, 9));
  EXPECT_EQ(pixels.At(25, 25), 0u);
  EXPECT_EQ(pixels.At(26, 26), Gradient(2, 3));
  EXPECT_EQ(pixels.At(29, 29), Gradient(5, 6));
  EXPECT_EQ(pixels.At(20, 0), Gradient(0, 0));
}

TEST_F(DcCanvasTest, OpacityMultipliesThePicture) {
  const Picture picture(10, 10);
  struct Case {
    int32_t alpha;
    uint32_t expected;  // over white, pixel (0, 0) of 0x40 blue and 0 red and green
  } cases[] = {{255, Gradient(0, 0)}, {0, 0xFFFFFFFFu}, {256, 0xFFFFFFFFu}, {128, 0}};
  for (const Case& c : cases) {
    DibSurface surface(10, 10);
    PatBlt(surface.dc(), 0, 0, 10, 10, WHITENESS);
    DcCanvas canvas;
    canvas.SetDc(surface.dc());
    EXPECT_TRUE(canvas.DrawImageStretched(picture, 0, 0, 10, 10, c.alpha));
    const uint32_t pixel = surface.Pixels().RgbAt(0, 0);
    if (c.alpha == 128) {
      // Half the picture's colour over half the white.
      EXPECT_NEAR(static_cast<int>(pixel >> 16), 127, 2);
      EXPECT_NEAR(static_cast<int>(pixel & 0xFF), (0x40 + 255) / 2, 2);
    } else {
      EXPECT_EQ(pixel, c.expected & 0xFFFFFF) << "alpha " << c.alpha;
    }
  }
}

TEST_F(DcCanvasTest, WithoutAPictureNothingIsDrawn) {
  const NoPicture none;
  DibSurface surface(20, 20);
  DcCanvas canvas;
  canvas.SetDc(surface.dc());
  EXPECT_FALSE(canvas.DrawImageAligned(none, 0, 0, 20, 20, kPlaceTile));
  EXPECT_FALSE(canvas.DrawImageStretched(none, 0, 0, 20, 20));
  EXPECT_FALSE(canvas.DrawImageAt(none, 0, 0));
  EXPECT_FALSE(canvas.DrawImagePart(none, 0, 0, 5, 5, 0, 0, 5, 5));
  EXPECT_FALSE(canvas.DrawImagePartAligned(none, 0, 0, 5, 5, 0, 0, 5, 5));
  EXPECT_EQ(Text(Painted(surface.Pixels())), Text({0, 0, 0, 0}));
}

TEST_F(DcCanvasTest, ClippingByRectangleRegionAndPath) {
  const Picture picture(10, 10);
  HRGN left = CreateRectRgn(0, 0, 10, 20);
  HRGN corner = CreateRectRgn(0, 0, 5, 5);
  struct Case {
    const char* what;
    std::function<void(DcCanvas&)> clip;
    RECT painted;
  } cases[] = {
      {"intersect", [](DcCanvas& c) { c.ClipRect(5, 6, 8, 4); }, {5, 6, 13, 10}},
      {"exclude keeps the rest",
       [](DcCanvas& c) { EXPECT_NE(c.ClipRect(0, 0, 20, 15, true), ERROR); }, {0, 15, 20, 20}},
      {"mode 5 replaces", [&](DcCanvas& c) { c.ClipRect(15, 15, 5, 5); EXPECT_EQ(c.ClipRegion(left, 5), SIMPLEREGION); },
       {0, 0, 10, 20}},
      {"no mode replaces", [&](DcCanvas& c) { c.ClipRect(15, 15, 5, 5); c.ClipRegion(left); }, {0, 0, 10, 20}},
      {"mode 1 intersects", [&](DcCanvas& c) { c.ClipRect(5, 0, 15, 20); c.ClipRegion(left, 1); }, {5, 0, 10, 20}},
      {"mode 4 cuts out", [&](DcCanvas& c) { c.ClipRegion(left); c.ClipRegion(corner, 4); }, {0, 0, 10, 20}},
      {"reset", [&](DcCanvas& c) { c.ClipRegion(corner); c.ResetClip(); }, {0, 0, 20, 20}},
  };
  for (const Case& c : cases) {
    DibSurface surface(20, 20);
    DcCanvas canvas;
    canvas.SetDc(surface.dc());
    c.clip(canvas);
    canvas.DrawImageStretched(picture, 0, 0, 20, 20);
    const PixelBuffer pixels = surface.Pixels();
    EXPECT_EQ(Text(Painted(pixels)), Text(c.painted)) << c.what;
    if (std::string(c.what) == "mode 4 cuts out") {
      EXPECT_EQ(pixels.At(2, 2), 0u) << c.what;
      EXPECT_NE(pixels.At(7, 2), 0u) << c.what;
    }
  }
  DeleteObject(left);
  EXPECT_EQ(GetObjectType(corner), static_cast<DWORD>(OBJ_REGION)) << "the region stays the caller's";
  DeleteObject(corner);

  Gdiplus::GpPath* path = nullptr;
  ASSERT_EQ(flat::GdipCreatePath(Gdiplus::FillModeAlternate, &path), Gdiplus::Ok);
  flat::GdipAddPathRectangleI(path, 4, 3, 6, 5);
  DibSurface surface(20, 20);
  DcCanvas canvas;
  canvas.SetDc(surface.dc());
  canvas.ClipPath(path);
  canvas.DrawImageStretched(picture, 0, 0, 20, 20);
  EXPECT_EQ(Text(Painted(surface.Pixels())), Text({4, 3, 10, 8})) << "path";
  canvas.ClipPath(nullptr);
  flat::GdipDeletePath(path);
}

TEST_F(DcCanvasTest, BitmapDcsHoldANewBitmapOrTheDecodedImage) {
  MemoryDc blank = CreateBitmapDC(7, 5);
  ASSERT_TRUE(blank);
  const auto held = static_cast<HBITMAP>(GetCurrentObject(blank.Dc(), OBJ_BITMAP));
  EXPECT_EQ(held, blank.Bitmap());
  const PixelBuffer pixels = test::ReadDibPixels(held);
  EXPECT_EQ(pixels.width, 7);
  EXPECT_EQ(pixels.height, 5);
  EXPECT_EQ(Text(Painted(pixels)), Text({0, 0, 0, 0}));
  EXPECT_TRUE(DeleteDcIfAny(blank));
  EXPECT_EQ(GetObjectType(held), 0u) << "the bitmap went with its DC";

  // Rows 0 and 1 differ, so that the bottom-up order shows.
  const ByteSet png = MakePng(3, 2, [](int x, int y) {
    if (y == 1) return 0xFF0000FFu;
    return x == 0 ? 0xFFFF0000u : x == 1 ? 0x80FF0000u : 0u;
  });
  const MemoryDc decoded = CreateBitmapDC(50, 50, png, true);
  ASSERT_EQ(decoded.Width(), 3) << "the image's own size";
  ASSERT_EQ(decoded.Height(), 2);
  const PixelBuffer image = test::ReadDibPixels(decoded.Bitmap());
  ASSERT_EQ(image.width, 3);
  ASSERT_EQ(image.height, 2);
  EXPECT_EQ(image.At(0, 0), 0xFFFF0000u);
  EXPECT_EQ(image.AlphaAt(1, 0), 0x80);
  EXPECT_NEAR(static_cast<int>(image.At(1, 0) >> 16 & 0xFF), 0x80, 1) << "premultiplied";
  EXPECT_EQ(image.At(2, 0), 0u);
  EXPECT_EQ(image.At(2, 1), 0xFF0000FFu);
  EXPECT_EQ(decoded.Bits()[0], 0xFF0000FFu) << "the image's bottom row comes first";
  EXPECT_EQ(decoded.Bits()[3], 0xFFFF0000u);

  const MemoryDc empties[] = {CreateBitmapDC(0, 0, {1, 2, 3}, true), CreateBitmapDC(0, 5)};
  for (const MemoryDc& empty : empties) {
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty.Bitmap(), nullptr);
    DibSurface surface(5, 5);
    EXPECT_FALSE(AlphaBlendPerPixel(surface.dc(), 0, 0, 5, 5, empty.Dc(), 0, 0, 5, 5)) << "no bitmap of its own";
  }
}

Gdiplus::PointF Transformed(Gdiplus::GpGraphics* graphics, float x, float y) {
  Gdiplus::PointF point(x, y);
  flat::GdipTransformPoints(graphics, Gdiplus::CoordinateSpaceDevice, Gdiplus::CoordinateSpaceWorld, &point, 1);
  return point;
}

TEST_F(DcCanvasTest, RotatingAboutAPoint) {
  test::Image image(120, 120, 0);
  Gdiplus::GpGraphics* created = nullptr;
  ASSERT_EQ(flat::GdipGetImageGraphicsContext(image.get(), &created), Gdiplus::Ok);
  const OwnedGdipGraphics graphics(created);

  EXPECT_TRUE(RotateAboutPoint(graphics.get(), 90, 50, 50));
  Gdiplus::PointF point = Transformed(graphics.get(), 100, 50);
  EXPECT_NEAR(point.X, 50, 1e-3);
  EXPECT_NEAR(point.Y, 100, 1e-3);

  // Before (order 0) or after (any other order) a transform already set.
  struct Case {
    int order;
    float x, y;
  } cases[] = {{0, 60, 100}, {1, 50, 110}, {7, 50, 110}};
  for (const Case& c : cases) {
    flat::GdipResetWorldTransform(graphics.get());
    flat::GdipTranslateWorldTransform(graphics.get(), 10, 0, Gdiplus::MatrixOrderPrepend);
    EXPECT_TRUE(RotateAboutPoint(graphics.get(), 90, 50, 50, c.order));
    point = Transformed(graphics.get(), 100, 50);
    EXPECT_NEAR(point.X, c.x, 1e-3) << "order " << c.order;
    EXPECT_NEAR(point.Y, c.y, 1e-3) << "order " << c.order;
  }

  flat::GdipResetWorldTransform(graphics.get());
  EXPECT_TRUE(RotateAboutPoint(graphics.get(), 90, 50, 50));
  const test::Brush brush(test::NewSolidBrush(0xFFFF0000));
  flat::GdipFillRectangleI(graphics.get(), brush.get(), 100, 50, 3, 3);
  flat::GdipFlush(graphics.get(), Gdiplus::FlushIntentionSync);
  EXPECT_EQ(Text(test::BoundsOf(test::ReadImagePixels(image.get()), [](uint32_t p) { return p != 0; })),
            Text({47, 100, 50, 103}));

  EXPECT_FALSE(RotateAboutPoint(nullptr, 90, 0, 0));
  EXPECT_EQ(LastGdipStatus, Gdiplus::InvalidParameter);
}

TEST_F(DcCanvasTest, RenderingQualities) {
  test::Image image(4, 4, 0);
  Gdiplus::GpGraphics* created = nullptr;
  ASSERT_EQ(flat::GdipGetImageGraphicsContext(image.get(), &created), Gdiplus::Ok);
  const OwnedGdipGraphics graphics(created);
  struct Case {
    int mode, textOption;
    Gdiplus::SmoothingMode smoothing;
    Gdiplus::TextRenderingHint hint;
  } cases[] = {
      {1, 0, Gdiplus::SmoothingModeAntiAlias, Gdiplus::TextRenderingHintSingleBitPerPixel},
      {1, 1, Gdiplus::SmoothingModeAntiAlias, Gdiplus::TextRenderingHintSingleBitPerPixel},
      {0, 0, Gdiplus::SmoothingModeNone, Gdiplus::TextRenderingHintAntiAlias},
      {0, 1, Gdiplus::SmoothingModeNone, Gdiplus::TextRenderingHintAntiAliasGridFit},
      {2, 0, Gdiplus::SmoothingModeNone, Gdiplus::TextRenderingHintAntiAlias},
  };
  for (const Case& c : cases) {
    SetHighQualityRendering(graphics.get(), c.mode, c.textOption);
    Gdiplus::SmoothingMode smoothing{};
    Gdiplus::InterpolationMode interpolation{};
    Gdiplus::CompositingQuality quality{};
    Gdiplus::CompositingMode compositing{};
    Gdiplus::TextRenderingHint hint{};
    Gdiplus::PixelOffsetMode offset{};
    flat::GdipGetSmoothingMode(graphics.get(), &smoothing);
    flat::GdipGetInterpolationMode(graphics.get(), &interpolation);
    flat::GdipGetCompositingQuality(graphics.get(), &quality);
    flat::GdipGetCompositingMode(graphics.get(), &compositing);
    flat::GdipGetTextRenderingHint(graphics.get(), &hint);
    flat::GdipGetPixelOffsetMode(graphics.get(), &offset);
    const std::string what = "mode " + std::to_string(c.mode) + " text " + std::to_string(c.textOption);
    EXPECT_EQ(smoothing, c.smoothing) << what;
    EXPECT_TRUE(interpolation == Gdiplus::InterpolationModeHighQuality ||
                interpolation == Gdiplus::InterpolationModeHighQualityBicubic)
        << what << ": " << interpolation << " (high quality may read back as the filter it stands for)";
    EXPECT_EQ(quality, Gdiplus::CompositingQualityHighSpeed) << what;
    EXPECT_EQ(compositing, Gdiplus::CompositingModeSourceOver) << what;
    EXPECT_EQ(hint, c.hint) << what;
    EXPECT_EQ(offset, Gdiplus::PixelOffsetModeHighQuality) << what;
  }
}

}  // namespace
