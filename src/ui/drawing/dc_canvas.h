#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstdint>
#include <optional>

#include "app/shell/text.h"
#include "ui/drawing/memory_dc.h"

// A picture already rendered into a memory DC (a MemoryDc, made by CreateBitmapDC) with its
// size, as a DcCanvas draws it. The value controls' rotated image is one.
class DcImageSource {
 public:
  // The memory DC holding the picture; null when nothing is loaded.
  virtual HDC GetImage() const = 0;
  virtual int32_t GetWidth() const = 0;
  virtual int32_t GetHeight() const = 0;

 protected:
  ~DcImageSource() = default;
};

// Where an image of its own size lands in a box. Every value not listed is top-left.
enum ImagePlacement : int32_t {
  kPlaceTopLeft = 0,
  kPlaceTopRight = 1,
  kPlaceCentre = 2,
  kPlaceStretch = 3,
  kPlaceTile = 4,
  kPlaceBottomLeft = 5,
  kPlaceBottomRight = 6,
  kPlaceBottomCentre = 7,
  kPlaceRightMiddle = 8,
  kPlaceTopCentre = 9,
  kPlaceLeftMiddle = 10,
};

// A thin canvas over a GDI DC that the caller owns: clipping, and pre-rendered pictures
// blended in with per-pixel alpha (opacity 0 to 255 multiplying the picture's own). It never
// creates or deletes its DC; copies share it. Clip changes stay on the DC after the canvas
// is gone. User-interface thread only.
class DcCanvas {
 public:
  // Stores the DC; the previous one.
  HDC SetDc(HDC dc);
  HDC GetDc() const { return dc_; }

  // Intersects the clip region with (x, y, x + w, y + h), or excludes it; GDI's region type.
  int ClipRect(int32_t x, int32_t y, int32_t w, int32_t h, bool exclude = false);
  // Mode 1 and, or, xor, diff, copy (1 to 5) combine the region with the clip region; any
  // other mode, or none, replaces the clip region by it. The region stays the caller's. GDI's
  // region type.
  int ClipRegion(HRGN region, std::optional<int> mode = std::nullopt);
  // The path's area as a region through ClipRegion; no clip change when it has no region.
  void ClipPath(Gdiplus::GpPath* path, std::optional<int> mode = std::nullopt);
  // Removes clipping.
  void ResetClip();

  // The whole picture placed in the box. False without a picture DC, else true.
  bool DrawImageAligned(const DcImageSource& image, int32_t x, int32_t y, int32_t w, int32_t h,
                        int32_t placement = kPlaceTopLeft, int32_t alpha = 255);
  // The whole picture stretched over the box. False without a picture DC, else true.
  bool DrawImageStretched(const DcImageSource& image, int32_t x, int32_t y, int32_t w, int32_t h, int32_t alpha = 255);
  // The whole picture at its own size. False without a picture DC, else true.
  bool DrawImageAt(const DcImageSource& image, int32_t x, int32_t y, int32_t alpha = 255);
  // The source rectangle stretched over the destination; whether the blend succeeded.
  bool DrawImagePart(const DcImageSource& image, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sourceX,
                     int32_t sourceY, int32_t sourceW, int32_t sourceH, int32_t alpha = 255);
  // The source rectangle placed in the box as if it were the whole picture; whether the
  // final blend succeeded.
  bool DrawImagePartAligned(const DcImageSource& image, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sourceX,
                            int32_t sourceY, int32_t sourceW, int32_t sourceH, int32_t placement = kPlaceTopLeft,
                            int32_t alpha = 255);

 private:
  bool Place(HDC source, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sourceX, int32_t sourceY,
             int32_t sourceW, int32_t sourceH, int32_t placement, int32_t alpha);

  HDC dc_ = nullptr;
};

// Copies the source rectangle of one DC over the destination rectangle of another (stretched
// when the sizes differ), the source taken as premultiplied 32-bit pixels and their alpha
// multiplied by the opacity, of which only the low 8 bits count. Whether GDI drew.
bool AlphaBlendPerPixel(HDC destination, int32_t x, int32_t y, int32_t w, int32_t h, HDC source, int32_t sourceX,
                        int32_t sourceY, int32_t sourceW, int32_t sourceH, int32_t alpha = 255);
// The same with the opacity alone: the source's own alpha channel is ignored, so every
// source pixel counts as opaque before the opacity applies.
bool AlphaBlendConstant(HDC destination, int32_t x, int32_t y, int32_t w, int32_t h, HDC source, int32_t sourceX,
                        int32_t sourceY, int32_t sourceW, int32_t sourceH, int32_t alpha = 255);

// A new picture of width x height (all zero), or, fromBytes, the decoded image at its own
// size (premultiplied, on a transparent background). Bytes that do not decode, or a side
// below 1, give a DC without a bitmap of its own; empty only when no DC can be made.
MemoryDc CreateBitmapDC(int32_t width, int32_t height, const ByteSet& bytes = {}, bool fromBytes = false);

// Turns the graphics' world transform by the angle (degrees) about the centre; with order 0
// in the coordinates of what is drawn next, with any other order after the transform already
// set. True when the last of the three transform calls succeeded.
bool RotateAboutPoint(Gdiplus::GpGraphics* graphics, float angle, float centreX, float centreY, int order = 0);

// Mode 1: anti-aliased shapes with single-bit text; any other mode: no shape smoothing and
// anti-aliased text (grid-fitted with text option 1). High-quality interpolation and pixel
// offset, high-speed source-over compositing in both.
void SetHighQualityRendering(Gdiplus::GpGraphics* graphics, int mode = 0, int textOption = 0);
