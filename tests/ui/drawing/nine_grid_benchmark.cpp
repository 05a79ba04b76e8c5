// What a nine-grid skin costs over drawing its nine parts by hand: a 900 x 600 paint of a
// StatePainter against the same corner copies and tiled edges made with bare GDI+ calls from
// an image decoded once beforehand. Prints the times and their ratio.

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstdio>
#include <cstdlib>

#include "ui/core/ui_library.h"
#include "ui/drawing/gdip_canvas.h"
#include "ui/drawing/gdip_owners.h"
#include "ui/drawing/image_encoding.h"
#include "ui/drawing/memory_dc.h"
#include "ui/drawing/memory_stream.h"
#include "ui/drawing/state_painter.h"

using namespace Gdiplus::DllExports;

namespace {

constexpr int kWidth = 900, kHeight = 600;
constexpr int kPasses = 200;
// A skin of the given size with guides 5 pixels either side of its middle, so that the
// edges and the centre are 9 pixels across; its pixels vary as a photograph's do, so that
// the PNG is about as large as a real background's.
ByteSet MakeSkin(int width, int height) {
  const OwnedGdipBitmap bitmap = NewArgbBitmap(width, height);
  uint32_t noise = 12345;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      noise = noise * 1103515245u + 12345u;
      const bool guide = x == width / 2 - 5 || x == width / 2 + 5 || y == height / 2 - 5 || y == height / 2 + 5;
      const uint32_t shade = (static_cast<uint32_t>(x * 255 / width) << 16) | (static_cast<uint32_t>(y * 255 / height) << 8) |
                             ((noise >> 16) & 0x3F);
      GdipBitmapSetPixel(bitmap.get(), x, y, guide ? kGuideColour : 0xFF000000u | shade);
    }
  return EncodeImage(bitmap.get());
}

// The nine parts drawn as the painter draws them: corners copied, edges and centre filled with a
// tiling texture anchored at the destination's corner.
void BarePass(Gdiplus::GpImage* image, const NineGridRects& p, HDC dc) {
  Gdiplus::GpGraphics* graphics = nullptr;
  GdipCreateFromHDC(dc, &graphics);
  GdipSetSmoothingMode(graphics, Gdiplus::SmoothingModeNone);
  const float w = kWidth, h = kHeight;
  auto corner = [&](const Gdiplus::RectF& s, float dx, float dy) {
    GdipDrawImageRectRect(graphics, image, dx, dy, s.Width, s.Height, s.X, s.Y, s.Width, s.Height,
                          Gdiplus::UnitPixel, nullptr, nullptr, nullptr);
  };
  auto tiled = [&](const Gdiplus::RectF& s, float dx, float dy, float dw, float dh) {
    Gdiplus::GpTexture* texture = nullptr;
    GdipCreateTexture2(image, Gdiplus::WrapModeTile, s.X, s.Y, s.Width, s.Height, &texture);
    GdipTranslateTextureTransform(texture, dx, dy, Gdiplus::MatrixOrderPrepend);
    GdipFillRectangle(graphics, texture, dx, dy, dw, dh);
    GdipDeleteBrush(texture);
  };
  corner(p[0], 0, 0);
  corner(p[1], 0, h - p[1].Height);
  corner(p[2], w - p[2].Width, 0);
  corner(p[3], w - p[3].Width, h - p[3].Height);
  tiled(p[4], 0, p[0].Height, p[4].Width, h - p[0].Height - p[1].Height);
  tiled(p[5], p[0].Width, 0, w - p[0].Width - p[2].Width, p[5].Height);
  tiled(p[6], w - p[6].Width, p[2].Height, p[6].Width, h - p[2].Height - p[3].Height);
  tiled(p[7], p[0].Width, h - p[7].Height, w - p[1].Width - p[3].Width, p[7].Height);
  tiled(p[8], p[0].Width, p[0].Height, w - p[0].Width - p[2].Width, h - p[0].Height - p[1].Height);
  GdipDeleteGraphics(graphics);
}

void PainterPass(StatePainter& painter, HDC dc) {
  GdipCanvas canvas;
  canvas.FromHdc(dc);
  painter.PaintNormal(canvas);
  canvas.Release();
}

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

}  // namespace

// Optional arguments: the skin's width and height; by default a background as large as the
// target, which a skinned window of that size carries.
int main(int argc, char** argv) {
  const int skinWidth = argc > 2 ? std::atoi(argv[1]) : kWidth, skinHeight = argc > 2 ? std::atoi(argv[2]) : kHeight;
  if (skinWidth < 20 || skinHeight < 20) {
    std::printf("a skin needs at least 20 x 20 pixels\n");
    return 1;
  }
  if (!StartGdiplus()) {
    std::printf("GDI+ did not start\n");
    return 1;
  }
  const MemoryDc picture = CreateMemoryDc(RECT{0, 0, kWidth, kHeight});
  HDC dc = picture.Dc();

  {
    const ByteSet skin = MakeSkin(skinWidth, skinHeight);
    StatePainter painter;
    if (!painter.SetNineGridMode(skin)) {
      std::printf("the skin was not taken\n");
      return 1;
    }
    painter.SetTargetRect(0, 0, kWidth, kHeight);
    StreamImage decoded;
    decoded.LoadFromBytes(skin);
    const NineGridRects& pieces = painter.Record(kPaintNormal).pieces;

    for (int i = 0; i < 5; ++i) {  // warm-up: first allocations
      PainterPass(painter, dc);
      BarePass(decoded.GetImage(), pieces, dc);
    }
    double painterTime = 0, bareTime = 0;
    for (int i = 0; i < kPasses; ++i) {  // interleaved, so drift hits both alike
      LARGE_INTEGER t0, t1, t2;
      QueryPerformanceCounter(&t0);
      PainterPass(painter, dc);
      QueryPerformanceCounter(&t1);
      BarePass(decoded.GetImage(), pieces, dc);
      QueryPerformanceCounter(&t2);
      painterTime += Seconds(t0, t1);
      bareTime += Seconds(t1, t2);
    }
    LARGE_INTEGER t0, t1;
    QueryPerformanceCounter(&t0);
    for (int i = 0; i < 10; ++i) StreamImage().LoadFromBytes(skin);
    QueryPerformanceCounter(&t1);
    std::printf("nine-grid painter %.3f ms, bare GDI+ parts %.3f ms, ratio %.3f (%d passes of %dx%d)\n",
                painterTime * 1000 / kPasses, bareTime * 1000 / kPasses, painterTime / bareTime, kPasses, kWidth,
                kHeight);
    std::printf("skin %dx%d, %zu bytes of PNG, one decode %.3f ms\n", skinWidth, skinHeight, skin.size(),
                Seconds(t0, t1) * 1000 / 10);
  }

  return 0;
}
