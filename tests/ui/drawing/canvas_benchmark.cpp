// How much the canvas adds to a paint of the main window's kind: a 900 x 600 pass with a
// rounded fill, text at size 100 and an image blit, through the canvas (bound to a library
// window, so every operation looks for a draw hook) and with the same GDI+ calls made bare.
// Prints the times and their ratio.

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstdio>
#include <string>

#include "app/shell/text.h"
#include "ui/core/component_registry.h"
#include "ui/core/registry_lookup.h"
#include "ui/core/ui_library.h"
#include "ui/drawing/gdip_canvas.h"
#include "ui/drawing/memory_dc.h"

using namespace Gdiplus::DllExports;

namespace {

constexpr int kWidth = 900, kHeight = 600;
constexpr int kPasses = 100;
const std::string kText = "倒计时 01:23:45";

struct Scene {
  Gdiplus::GpPath* rounded = nullptr;
  Gdiplus::GpBrush* fill = nullptr;
  Gdiplus::GpBrush* ink = nullptr;
  Gdiplus::GpFont* font = nullptr;
  Gdiplus::GpImage* image = nullptr;
  Gdiplus::RectF layout{20, 150, 860, 300};

  Scene() {
    GdipCreatePath(Gdiplus::FillModeAlternate, &rounded);
    const float r = 40, w = kWidth - 1, h = kHeight - 1;
    GdipAddPathArc(rounded, w - r, 0, r, r, 270, 90);
    GdipAddPathArc(rounded, w - r, h - r, r, r, 0, 90);
    GdipAddPathArc(rounded, 0, h - r, r, r, 90, 90);
    GdipAddPathArc(rounded, 0, 0, r, r, 180, 90);
    GdipClosePathFigure(rounded);
    Gdiplus::GpSolidFill* solid = nullptr;
    GdipCreateSolidFill(0xE0203040, &solid);
    fill = solid;
    GdipCreateSolidFill(0xFFFFFFFF, &solid);
    ink = solid;
    Gdiplus::GpFontFamily* family = nullptr;
    GdipCreateFontFamilyFromName(L"微软雅黑", nullptr, &family);
    GdipCreateFont(family, 100, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel, &font);
    GdipDeleteFontFamily(family);
    Gdiplus::GpBitmap* bitmap = nullptr;
    GdipCreateBitmapFromScan0(kWidth, kHeight, 0, PixelFormat32bppARGB, nullptr, &bitmap);
    image = bitmap;
    Gdiplus::GpGraphics* graphics = nullptr;
    GdipGetImageGraphicsContext(image, &graphics);
    GdipGraphicsClear(graphics, 0x60FFA000);
    GdipDeleteGraphics(graphics);
  }
  ~Scene() {
    GdipDisposeImage(image);
    GdipDeleteFont(font);
    GdipDeleteBrush(ink);
    GdipDeleteBrush(fill);
    GdipDeletePath(rounded);
  }
};

void Prepare(Gdiplus::GpGraphics* graphics) {
  GdipSetSmoothingMode(graphics, Gdiplus::SmoothingModeAntiAlias);
  GdipSetTextRenderingHint(graphics, Gdiplus::TextRenderingHintAntiAlias);
}

void CanvasPass(const Scene& scene, HDC dc, HWND window) {
  GdipCanvas canvas;
  canvas.FromHdc(dc, nullptr, 0, window);
  Prepare(canvas.GetGraphics());
  canvas.FillPath(scene.fill, scene.rounded);
  canvas.DrawString(kText, scene.font, scene.ink, scene.layout);
  canvas.DrawImageSized(scene.image, 0, 0);
  canvas.Release();
}

void BarePass(const Scene& scene, HDC dc) {
  Gdiplus::GpGraphics* graphics = nullptr;
  GdipCreateFromHDC(dc, &graphics);
  Prepare(graphics);
  GdipFillPath(graphics, scene.fill, scene.rounded);
  const std::wstring wide = ToWide(kText);
  GdipDrawString(graphics, wide.c_str(), static_cast<INT>(wide.size()), scene.font, &scene.layout, nullptr, scene.ink);
  GdipDrawImageRectRect(graphics, scene.image, 0, 0, kWidth, kHeight, 0, 0, kWidth, kHeight, Gdiplus::UnitPixel,
                        nullptr, nullptr, nullptr);
  GdipDeleteGraphics(graphics);
}

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

}  // namespace

int main() {
  if (!StartGdiplus()) {
    std::printf("GDI+ did not start\n");
    return 1;
  }
  // A library window for the canvas to look its hooks up in (it has none).
  InstallRegistryLookup();
  ComponentRegistry.Create();
  const int index = ComponentRegistry->Acquire();
  HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, kWidth, kHeight, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  SetPropW(window, kRegistryIndexProperty, reinterpret_cast<HANDLE>(static_cast<intptr_t>(index)));
  ComponentRegistry->Entry(index)->window = window;

  const MemoryDc picture = CreateMemoryDc(RECT{0, 0, kWidth, kHeight});
  HDC dc = picture.Dc();

  {
    const Scene scene;
    for (int i = 0; i < 5; ++i) {  // warm-up: font caches, first allocations
      CanvasPass(scene, dc, window);
      BarePass(scene, dc);
    }
    double canvasTime = 0, bareTime = 0;
    for (int i = 0; i < kPasses; ++i) {  // interleaved, so drift hits both alike
      LARGE_INTEGER t0, t1, t2;
      QueryPerformanceCounter(&t0);
      CanvasPass(scene, dc, window);
      QueryPerformanceCounter(&t1);
      BarePass(scene, dc);
      QueryPerformanceCounter(&t2);
      canvasTime += Seconds(t0, t1);
      bareTime += Seconds(t1, t2);
    }
    std::printf("canvas pass %.3f ms, bare GDI+ pass %.3f ms, ratio %.3f (%d passes of %dx%d)\n",
                canvasTime * 1000 / kPasses, bareTime * 1000 / kPasses, canvasTime / bareTime, kPasses, kWidth,
                kHeight);
  }

  DestroyWindow(window);
  ComponentRegistry.Destroy();
  return 0;
}
