#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <memory>

// Owners of the GDI+ objects a routine makes for itself: each is deleted when its owner goes,
// at the latest when the routine that made it returns.

struct GdipImageDisposer {
  void operator()(Gdiplus::GpImage* image) const { Gdiplus::DllExports::GdipDisposeImage(image); }
};
struct GdipGraphicsDeleter {
  void operator()(Gdiplus::GpGraphics* graphics) const { Gdiplus::DllExports::GdipDeleteGraphics(graphics); }
};
struct GdipFontDeleter {
  void operator()(Gdiplus::GpFont* font) const { Gdiplus::DllExports::GdipDeleteFont(font); }
};
struct GdipBrushDeleter {
  void operator()(Gdiplus::GpBrush* brush) const { Gdiplus::DllExports::GdipDeleteBrush(brush); }
};
struct GdipPenDeleter {
  void operator()(Gdiplus::GpPen* pen) const { Gdiplus::DllExports::GdipDeletePen(pen); }
};
struct GdipStringFormatDeleter {
  void operator()(Gdiplus::GpStringFormat* format) const { Gdiplus::DllExports::GdipDeleteStringFormat(format); }
};
struct GdipPathDeleter {
  void operator()(Gdiplus::GpPath* path) const { Gdiplus::DllExports::GdipDeletePath(path); }
};
struct GdipImageAttributesDisposer {
  void operator()(Gdiplus::GpImageAttributes* attributes) const {
    Gdiplus::DllExports::GdipDisposeImageAttributes(attributes);
  }
};
struct GdipRegionDeleter {
  void operator()(Gdiplus::GpRegion* region) const { Gdiplus::DllExports::GdipDeleteRegion(region); }
};

using OwnedGdipImage = std::unique_ptr<Gdiplus::GpImage, GdipImageDisposer>;
using OwnedGdipBitmap = std::unique_ptr<Gdiplus::GpBitmap, GdipImageDisposer>;
using OwnedGdipGraphics = std::unique_ptr<Gdiplus::GpGraphics, GdipGraphicsDeleter>;
using OwnedGdipFont = std::unique_ptr<Gdiplus::GpFont, GdipFontDeleter>;
using OwnedGdipBrush = std::unique_ptr<Gdiplus::GpBrush, GdipBrushDeleter>;
using OwnedGdipPen = std::unique_ptr<Gdiplus::GpPen, GdipPenDeleter>;
using OwnedGdipStringFormat = std::unique_ptr<Gdiplus::GpStringFormat, GdipStringFormatDeleter>;
using OwnedGdipRegion = std::unique_ptr<Gdiplus::GpRegion, GdipRegionDeleter>;
using OwnedGdipPath = std::unique_ptr<Gdiplus::GpPath, GdipPathDeleter>;
using OwnedGdipImageAttributes = std::unique_ptr<Gdiplus::GpImageAttributes, GdipImageAttributesDisposer>;

// A new, empty path that fills by the alternate rule; empty when GDI+ refuses.
inline OwnedGdipPath NewPath() {
  Gdiplus::GpPath* path = nullptr;
  Gdiplus::DllExports::GdipCreatePath(Gdiplus::FillModeAlternate, &path);
  return OwnedGdipPath(path);
}

// A new 32-bit ARGB bitmap, all pixels transparent; empty for a side below 1.
inline OwnedGdipBitmap NewArgbBitmap(int width, int height) {
  if (width < 1 || height < 1) return nullptr;
  Gdiplus::GpBitmap* bitmap = nullptr;
  Gdiplus::DllExports::GdipCreateBitmapFromScan0(width, height, 0, PixelFormat32bppARGB, nullptr, &bitmap);
  return OwnedGdipBitmap(bitmap);
}

// A solid brush of the colour (0xAARRGGBB); empty when GDI+ refuses.
inline OwnedGdipBrush NewSolidBrush(Gdiplus::ARGB color) {
  Gdiplus::GpSolidFill* fill = nullptr;
  Gdiplus::DllExports::GdipCreateSolidFill(color, &fill);
  return OwnedGdipBrush(fill);
}
