#pragma once

#include <windows.h>

#include <cstdint>

namespace Gdiplus {
class GpBitmap;
}

// A memory DC compatible with the screen and the 32-bit DIB section selected into it: one
// picture. Rows are bottom-up (the first row in memory is the bottom one), each pixel
// premultiplied 0xAARRGGBB. Move-only; an empty one holds nothing. The DC and its bitmap
// go together: the DC's first bitmap is selected back, the DC deleted, then the bitmap.
// A DC made without a bitmap of its own (CreateBitmapDC's fallback) has no bits and size 0.
// GDI+ may draw into the pixels through a bitmap kept over the same memory (PixelBitmap).
class MemoryDc {
 public:
  MemoryDc() = default;
  ~MemoryDc() { Reset(); }
  MemoryDc(MemoryDc&& other) noexcept;
  MemoryDc& operator=(MemoryDc&& other) noexcept;
  MemoryDc(const MemoryDc&) = delete;
  MemoryDc& operator=(const MemoryDc&) = delete;

  HDC Dc() const { return dc_; }
  HBITMAP Bitmap() const { return bitmap_; }
  // The pixels, width x height of them; GDI may still be drawing into them until GdiFlush.
  uint32_t* Bits() const { return bits_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  explicit operator bool() const { return dc_ != nullptr; }
  // The pixels as a GDI+ bitmap over the same memory (premultiplied ARGB, rows bottom-up):
  // GDI+ draws straight into them, without a graphics over the DC and its copy of the area.
  // Made on the first ask, then kept and freed with the picture; nullptr without pixels or
  // GDI+. GDI must be done with the pixels before GDI+ touches them (GdiFlush).
  Gdiplus::GpBitmap* PixelBitmap();

  // Releases what it holds; it is empty afterwards.
  void Reset();

 private:
  friend MemoryDc CreateMemoryDc(const RECT& rect);
  friend MemoryDc CreateBareMemoryDc();

  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;  // the DC's own bitmap, selected back before it goes
  uint32_t* bits_ = nullptr;
  Gdiplus::GpBitmap* pixelBitmap_ = nullptr;  // over bits_; goes before the DIB section
  int width_ = 0;
  int height_ = 0;
};

// A 32-bit bottom-up DIB section of the size; bits (when given) receives its pixels. 0 on failure.
HBITMAP CreateDib32(int width, int height, void** bits = nullptr);

// A new picture of the rectangle's size, all zero; empty when it cannot be made (a side
// below 1 included).
MemoryDc CreateMemoryDc(const RECT& rect);
// A memory DC with no bitmap of its own (GDI's 1 x 1 stock one); empty when no DC can be made.
MemoryDc CreateBareMemoryDc();

// Sets every pixel of the area, which lies inside the picture, to the value. GDI must be done
// with the picture first (GdiFlush).
void FillPictureArea(const MemoryDc& picture, const RECT& area, uint32_t pixel);

// Releases the picture; false when it was already empty.
bool DeleteDcIfAny(MemoryDc& picture);

// How many pictures hold a DC now, in the whole process: what a teardown leaves behind shows
// up here.
int LiveMemoryDcCount();
// How many kept pixel bitmaps (PixelBitmap) are alive now, in the whole process.
int LivePixelBitmapCount();
