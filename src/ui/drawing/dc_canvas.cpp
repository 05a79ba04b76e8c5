#include "ui/drawing/dc_canvas.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <utility>

#include "ui/drawing/float_truncation.h"
#include "ui/drawing/gdip_canvas.h"
#include "ui/drawing/gdip_owners.h"
#include "ui/drawing/gdip_status.h"
#include "ui/drawing/memory_stream.h"

namespace {

namespace flat = Gdiplus::DllExports;

// origin + (box - size) / 2, truncated toward zero as a whole.
int32_t Centred(int32_t origin, int32_t box, int32_t size) {
  return TruncateToInt(static_cast<double>(origin) + (static_cast<double>(box) - size) / 2);
}

// origin + box - size.
int32_t FarSide(int32_t origin, int32_t box, int32_t size) {
  return TruncateToInt(static_cast<double>(origin) + box - size);
}

// Copies a decoded image into a picture of its size, premultiplied and turned bottom-up.
bool CopyImageInto(Gdiplus::GpBitmap* image, MemoryDc& picture) {
  Gdiplus::Rect area(0, 0, picture.Width(), picture.Height());
  Gdiplus::BitmapData data{};
  if (flat::GdipBitmapLockBits(image, &area, Gdiplus::ImageLockModeRead, PixelFormat32bppPARGB, &data) != Gdiplus::Ok)
    return false;
  const auto rowBytes = static_cast<std::size_t>(picture.Width()) * sizeof(uint32_t);
  for (int y = 0; y < picture.Height(); ++y) {
    const auto* source = static_cast<const uint8_t*>(data.Scan0) + static_cast<std::ptrdiff_t>(y) * data.Stride;
    uint32_t* target = picture.Bits() + static_cast<std::size_t>(picture.Height() - 1 - y) * picture.Width();
    std::memcpy(target, source, rowBytes);
  }
  flat::GdipBitmapUnlockBits(image, &data);
  return true;
}

}  // namespace

HDC DcCanvas::SetDc(HDC dc) { return std::exchange(dc_, dc); }

int DcCanvas::ClipRect(int32_t x, int32_t y, int32_t w, int32_t h, bool exclude) {
  const int right = TruncateToInt(static_cast<double>(x) + w), bottom = TruncateToInt(static_cast<double>(y) + h);
  return exclude ? ExcludeClipRect(dc_, x, y, right, bottom) : IntersectClipRect(dc_, x, y, right, bottom);
}

int DcCanvas::ClipRegion(HRGN region, std::optional<int> mode) {
  if (mode && *mode >= RGN_AND && *mode <= RGN_COPY) return ExtSelectClipRgn(dc_, region, *mode);
  return SelectClipRgn(dc_, region);
}

void DcCanvas::ClipPath(Gdiplus::GpPath* path, std::optional<int> mode) {
  if (!path || !dc_) return;
  HRGN area = nullptr;
  {
    GdipCanvas canvas;
    if (!canvas.FromHdc(dc_)) return;
    Gdiplus::GpRegion* created = nullptr;
    RecordGdipStatus(flat::GdipCreateRegionPath(path, &created));
    const OwnedGdipRegion region(created);
    if (region) RecordGdipStatus(flat::GdipGetRegionHRgn(region.get(), canvas.GetGraphics(), &area));
    canvas.Release();  // before the clip changes under the graphics
  }
  if (!area) return;
  ClipRegion(area, mode.value_or(0));
  DeleteObject(area);
}

void DcCanvas::ResetClip() { SelectClipRgn(dc_, nullptr); }

bool DcCanvas::DrawImageAligned(const DcImageSource& image, int32_t x, int32_t y, int32_t w, int32_t h,
                                int32_t placement, int32_t alpha) {
  HDC source = image.GetImage();
  if (!source) return false;
  Place(source, x, y, w, h, 0, 0, image.GetWidth(), image.GetHeight(), placement, alpha);
  return true;
}

bool DcCanvas::DrawImageStretched(const DcImageSource& image, int32_t x, int32_t y, int32_t w, int32_t h,
                                  int32_t alpha) {
  HDC source = image.GetImage();
  if (!source) return false;
  AlphaBlendPerPixel(dc_, x, y, w, h, source, 0, 0, image.GetWidth(), image.GetHeight(), alpha);
  return true;
}

bool DcCanvas::DrawImageAt(const DcImageSource& image, int32_t x, int32_t y, int32_t alpha) {
  HDC source = image.GetImage();
  if (!source) return false;
  const int32_t w = image.GetWidth(), h = image.GetHeight();
  AlphaBlendPerPixel(dc_, x, y, w, h, source, 0, 0, w, h, alpha);
  return true;
}

bool DcCanvas::DrawImagePart(const DcImageSource& image, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sourceX,
                             int32_t sourceY, int32_t sourceW, int32_t sourceH, int32_t alpha) {
  HDC source = image.GetImage();
  if (!source) return false;
  return AlphaBlendPerPixel(dc_, x, y, w, h, source, sourceX, sourceY, sourceW, sourceH, alpha);
}

bool DcCanvas::DrawImagePartAligned(const DcImageSource& image, int32_t x, int32_t y, int32_t w, int32_t h,
                                    int32_t sourceX, int32_t sourceY, int32_t sourceW, int32_t sourceH,
                                    int32_t placement, int32_t alpha) {
  HDC source = image.GetImage();
  if (!source) return false;
  return Place(source, x, y, w, h, sourceX, sourceY, sourceW, sourceH, placement, alpha);
}

bool DcCanvas::Place(HDC source, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sourceX, int32_t sourceY,
                     int32_t sourceW, int32_t sourceH, int32_t placement, int32_t alpha) {
  const int32_t iw = sourceW, ih = sourceH;
  auto blendAt = [&](int32_t left, int32_t top) {
    return AlphaBlendPerPixel(dc_, left, top, iw, ih, source, sourceX, sourceY, iw, ih, alpha);
  };
  switch (placement) {
    case kPlaceTopRight:
      return blendAt(FarSide(x, w, iw), y);
    case kPlaceCentre:
      return blendAt(Centred(x, w, iw), Centred(y, h, ih));
    case kPlaceStretch:
      return AlphaBlendPerPixel(dc_, x, y, w, h, source, sourceX, sourceY, iw, ih, alpha);
    case kPlaceBottomLeft:
      return blendAt(x, FarSide(y, h, ih));
    case kPlaceBottomRight:
      return blendAt(FarSide(x, w, iw), FarSide(y, h, ih));
    case kPlaceBottomCentre:
      return blendAt(Centred(x, w, iw), FarSide(y, h, ih));
    case kPlaceRightMiddle:
      return blendAt(FarSide(x, w, iw), Centred(y, h, ih));
    case kPlaceTopCentre:
      return blendAt(Centred(x, w, iw), y);
    case kPlaceLeftMiddle:
      return blendAt(x, Centred(y, h, ih));
    case kPlaceTile:
      break;
    default:
      return blendAt(x, y);
  }

  // Tiles are copied whole (all four bytes of each pixel) into a scratch bitmap of the box,
  // which is then blended once; the box's edges cut the last ones.
  if (iw < 1 || ih < 1 || w < 1 || h < 1) return false;  // no tile would ever advance
  const MemoryDc scratch = CreateMemoryDc(RECT{0, 0, w, h});
  if (!scratch) return false;
  for (int64_t tileX = 0; tileX < w; tileX += iw)
    for (int64_t tileY = 0; tileY < h; tileY += ih)
      if (!StretchBlt(scratch.Dc(), static_cast<int>(tileX), static_cast<int>(tileY), iw, ih, source, sourceX,
                      sourceY, iw, ih, SRCCOPY))
        break;  // the rest of this column
  return AlphaBlendPerPixel(dc_, x, y, w, h, scratch.Dc(), 0, 0, w, h, alpha);
}

namespace {

bool BlendWithFormat(HDC destination, int32_t x, int32_t y, int32_t w, int32_t h, HDC source, int32_t sourceX,
                     int32_t sourceY, int32_t sourceW, int32_t sourceH, int32_t alpha, BYTE alphaFormat) {
  if (!destination || !source) return false;
  BLENDFUNCTION blend{};
  blend.BlendOp = AC_SRC_OVER;
  blend.BlendFlags = 0;
  blend.SourceConstantAlpha = static_cast<BYTE>(alpha & 0xFF);
  blend.AlphaFormat = alphaFormat;
  return GdiAlphaBlend(destination, x, y, w, h, source, sourceX, sourceY, sourceW, sourceH, blend) != FALSE;
}

}  // namespace

bool AlphaBlendPerPixel(HDC destination, int32_t x, int32_t y, int32_t w, int32_t h, HDC source, int32_t sourceX,
                        int32_t sourceY, int32_t sourceW, int32_t sourceH, int32_t alpha) {
  return BlendWithFormat(destination, x, y, w, h, source, sourceX, sourceY, sourceW, sourceH, alpha, AC_SRC_ALPHA);
}

bool AlphaBlendConstant(HDC destination, int32_t x, int32_t y, int32_t w, int32_t h, HDC source, int32_t sourceX,
                        int32_t sourceY, int32_t sourceW, int32_t sourceH, int32_t alpha) {
  return BlendWithFormat(destination, x, y, w, h, source, sourceX, sourceY, sourceW, sourceH, alpha, 0);
}

MemoryDc CreateBitmapDC(int32_t width, int32_t height, const ByteSet& bytes, bool fromBytes) {
  if (fromBytes) {
    StreamImage decoded;
    UINT imageWidth = 0, imageHeight = 0;
    if (!bytes.empty() && decoded.LoadFromBytes(bytes) == Gdiplus::Ok && decoded.GetImage() &&
        flat::GdipGetImageWidth(decoded.GetImage(), &imageWidth) == Gdiplus::Ok &&
        flat::GdipGetImageHeight(decoded.GetImage(), &imageHeight) == Gdiplus::Ok && imageWidth <= INT_MAX &&
        imageHeight <= INT_MAX) {
      MemoryDc picture =
          CreateMemoryDc(RECT{0, 0, static_cast<LONG>(imageWidth), static_cast<LONG>(imageHeight)});
      if (picture && CopyImageInto(static_cast<Gdiplus::GpBitmap*>(decoded.GetImage()), picture)) return picture;
    }
  } else if (width >= 1 && height >= 1) {
    if (MemoryDc picture = CreateMemoryDc(RECT{0, 0, width, height})) return picture;
  }
  return CreateBareMemoryDc();
}

bool RotateAboutPoint(Gdiplus::GpGraphics* graphics, float angle, float centreX, float centreY, int order) {
  if (order == 0) {
    RecordGdipStatus(flat::GdipTranslateWorldTransform(graphics, centreX, centreY, Gdiplus::MatrixOrderPrepend));
    RecordGdipStatus(flat::GdipRotateWorldTransform(graphics, angle, Gdiplus::MatrixOrderPrepend));
    return RecordGdipStatus(
        flat::GdipTranslateWorldTransform(graphics, -centreX, -centreY, Gdiplus::MatrixOrderPrepend));
  }
  RecordGdipStatus(flat::GdipTranslateWorldTransform(graphics, -centreX, -centreY, Gdiplus::MatrixOrderAppend));
  RecordGdipStatus(flat::GdipRotateWorldTransform(graphics, angle, Gdiplus::MatrixOrderAppend));
  return RecordGdipStatus(flat::GdipTranslateWorldTransform(graphics, centreX, centreY, Gdiplus::MatrixOrderAppend));
}

void SetHighQualityRendering(Gdiplus::GpGraphics* graphics, int mode, int textOption) {
  const bool smooth = mode == 1;
  flat::GdipSetSmoothingMode(graphics, smooth ? Gdiplus::SmoothingModeAntiAlias : Gdiplus::SmoothingModeNone);
  flat::GdipSetInterpolationMode(graphics, Gdiplus::InterpolationModeHighQuality);
  flat::GdipSetCompositingQuality(graphics, Gdiplus::CompositingQualityHighSpeed);
  flat::GdipSetCompositingMode(graphics, Gdiplus::CompositingModeSourceOver);
  Gdiplus::TextRenderingHint hint = Gdiplus::TextRenderingHintAntiAlias;
  if (smooth)
    hint = Gdiplus::TextRenderingHintSingleBitPerPixel;
  else if (textOption == 1)
    hint = Gdiplus::TextRenderingHintAntiAliasGridFit;
  flat::GdipSetTextRenderingHint(graphics, hint);
  flat::GdipSetPixelOffsetMode(graphics, Gdiplus::PixelOffsetModeHighQuality);
}
