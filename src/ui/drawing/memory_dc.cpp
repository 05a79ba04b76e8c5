#include "ui/drawing/memory_dc.h"

#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <utility>

namespace {

// Pictures are made on worker threads too (image encoding, benchmarks).
std::atomic<int> liveMemoryDcs{0};
std::atomic<int> livePixelBitmaps{0};

}  // namespace

MemoryDc::MemoryDc(MemoryDc&& other) noexcept
    : dc_(std::exchange(other.dc_, nullptr)),
      bitmap_(std::exchange(other.bitmap_, nullptr)),
      previous_(std::exchange(other.previous_, nullptr)),
      bits_(std::exchange(other.bits_, nullptr)),
      pixelBitmap_(std::exchange(other.pixelBitmap_, nullptr)),
      width_(std::exchange(other.width_, 0)),
      height_(std::exchange(other.height_, 0)) {}

MemoryDc& MemoryDc::operator=(MemoryDc&& other) noexcept {
  if (this != &other) {
    Reset();
    dc_ = std::exchange(other.dc_, nullptr);
    bitmap_ = std::exchange(other.bitmap_, nullptr);
    previous_ = std::exchange(other.previous_, nullptr);
    bits_ = std::exchange(other.bits_, nullptr);
    pixelBitmap_ = std::exchange(other.pixelBitmap_, nullptr);
    width_ = std::exchange(other.width_, 0);
    height_ = std::exchange(other.height_, 0);
  }
  return *this;
}

void MemoryDc::Reset() {
  // The GDI+ bitmap reads the DIB section's memory: it goes first.
  if (pixelBitmap_) {
    Gdiplus::DllExports::GdipDisposeImage(pixelBitmap_);
    pixelBitmap_ = nullptr;
    --livePixelBitmaps;
  }
  // A bitmap cannot be deleted while a DC holds it selected.
  if (dc_ && previous_) SelectObject(dc_, previous_);
  if (dc_) {
    DeleteDC(dc_);
    --liveMemoryDcs;
  }
  if (bitmap_) DeleteObject(bitmap_);
  dc_ = nullptr;
  bitmap_ = nullptr;
  previous_ = nullptr;
  bits_ = nullptr;
  width_ = height_ = 0;
}

Gdiplus::GpBitmap* MemoryDc::PixelBitmap() {
  if (pixelBitmap_ || !bits_) return pixelBitmap_;
  // Bottom-up rows: the top one is the last in memory, and each next one lies a row before it.
  auto* top = reinterpret_cast<BYTE*>(bits_ + static_cast<size_t>(height_ - 1) * width_);
  Gdiplus::GpBitmap* made = nullptr;
  if (Gdiplus::DllExports::GdipCreateBitmapFromScan0(width_, height_, -4 * width_, PixelFormat32bppPARGB, top,
                                                      &made) != Gdiplus::Ok)
    return nullptr;
  pixelBitmap_ = made;
  ++livePixelBitmaps;
  return pixelBitmap_;
}

HBITMAP CreateDib32(int width, int height, void** bits) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;  // positive: bottom-up
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* pixels = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
  if (bits) *bits = bitmap ? pixels : nullptr;
  return bitmap;
}

MemoryDc CreateBareMemoryDc() {
  MemoryDc picture;
  picture.dc_ = CreateCompatibleDC(nullptr);
  if (picture.dc_) ++liveMemoryDcs;
  return picture;
}

MemoryDc CreateMemoryDc(const RECT& rect) {
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  if (width < 1 || height < 1) return {};
  MemoryDc picture = CreateBareMemoryDc();
  if (!picture) return {};
  void* bits = nullptr;
  picture.bitmap_ = CreateDib32(width, height, &bits);
  if (!picture.bitmap_) return {};
  picture.previous_ = SelectObject(picture.dc_, picture.bitmap_);
  if (!picture.previous_ || picture.previous_ == HGDI_ERROR) {
    picture.previous_ = nullptr;
    return {};
  }
  picture.bits_ = static_cast<uint32_t*>(bits);
  picture.width_ = width;
  picture.height_ = height;
  return picture;
}

bool DeleteDcIfAny(MemoryDc& picture) {
  if (!picture) return false;
  picture.Reset();
  return true;
}

void FillPictureArea(const MemoryDc& picture, const RECT& area, uint32_t pixel) {
  if (!picture.Bits() || area.right <= area.left) return;
  for (int y = area.top; y < area.bottom; ++y)
    std::fill_n(&picture.Bits()[static_cast<size_t>(picture.Height() - 1 - y) * picture.Width() + area.left],
                area.right - area.left, pixel);
}

int LiveMemoryDcCount() { return liveMemoryDcs.load(); }

int LivePixelBitmapCount() { return livePixelBitmaps.load(); }
