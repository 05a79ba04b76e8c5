#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstdint>

#include "app/shell/text.h"
#include "ui/drawing/dc_canvas.h"
#include "ui/drawing/memory_dc.h"

// An image rendered once into a picture of its own size, optionally turned about its centre,
// ready for a DcCanvas to blend. What turns beyond the picture's edges is cut off. It owns the
// picture, so it is move-only. A load always replaces what was held, also when it fails.
class RotatedImage final : public DcImageSource {
 public:
  RotatedImage() = default;
  RotatedImage(RotatedImage&& other) noexcept;
  RotatedImage& operator=(RotatedImage&& other) noexcept;
  RotatedImage(const RotatedImage&) = delete;
  RotatedImage& operator=(const RotatedImage&) = delete;
  ~RotatedImage() = default;

  // Angles in degrees, clockwise; below 1e-7 either way no turn. 1 when loaded; 0 for empty
  // bytes, bytes that do not decode or an image the system cannot hold (the holder is then
  // empty).
  int LoadFromBytes(const ByteSet& bytes, float angle = 0);
  // The image stays the caller's. 0 for null.
  int LoadFromImage(Gdiplus::GpImage* image, float angle = 0);
  // Empties the holder; 1 when it held a picture.
  int Dispose();

  HDC GetDc() const { return picture_.Dc(); }
  HDC GetImage() const override { return picture_.Dc(); }
  int32_t GetWidth() const override { return picture_.Width(); }
  int32_t GetHeight() const override { return picture_.Height(); }
  // The picture's pixels, premultiplied 0xAARRGGBB, rows bottom-up; null when empty.
  const MemoryDc& Picture() const { return picture_; }

 private:
  MemoryDc picture_;
};
