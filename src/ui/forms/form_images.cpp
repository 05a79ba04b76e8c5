// Image helpers of form creation: guide marks, a sampled colour and feathered edges.

#include "ui/forms/form_images.h"

#include <cmath>

#include "app/shell/files.h"
#include "ui/drawing/argb_color.h"
#include "ui/drawing/gdip_owners.h"
#include "ui/drawing/image_encoding.h"
#include "ui/drawing/memory_stream.h"
#include "ui/drawing/nine_grid.h"
#include "ui/drawing/png_codec.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

constexpr std::size_t kLargestSkinImage = 1024000;

// The image's pixel, 0 outside or on failure.
ArgbColor PixelAt(GpBitmap* bitmap, int x, int y) {
  ARGB colour = 0;
  return GdipBitmapGetPixel(bitmap, x, y, &colour) == Ok ? colour : 0;
}

SizeF ImageSize(GpImage* image) {
  UINT width = 0, height = 0;
  GdipGetImageWidth(image, &width);
  GdipGetImageHeight(image, &height);
  return SizeF(static_cast<REAL>(width), static_cast<REAL>(height));
}

bool ReadPathInto(ByteSet& bytes, const std::string& path) {
  if (path.empty()) return true;
  std::optional<ByteSet> read = ReadWholeFile(path);
  if (!read) return false;
  bytes = std::move(*read);
  return true;
}

void FillGradient(GpGraphics* graphics, PointF from, PointF to, ARGB first, ARGB second, RectF area) {
  GpLineGradient* brush = nullptr;
  if (GdipCreateLineBrush(&from, &to, first, second, WrapModeTileFlipXY, &brush) != Ok) return;
  OwnedGdipBrush owned(brush);
  GdipFillRectangle(graphics, brush, area.X, area.Y, area.Width, area.Height);
}

}  // namespace

std::string GetImageFormatText(GpImage* image) {
  GUID format{};
  if (!image || GdipGetImageRawFormat(image, &format) != Ok) return {};
  return GuidToText(format);
}

bool HasNineGridGuides(const ByteSet& bytes) {
  if (bytes.empty() || bytes.size() > kLargestSkinImage) return false;
  StreamImage decoded;
  if (!HasPngSignature(bytes) || decoded.LoadFromBytes(bytes) != Ok) return false;
  const NineGridGuides guides = FindNineGridGuides(decoded.GetImage());
  return guides.HasColumns() || guides.HasRows();
}

COLORREF ArgbToColorRef(uint32_t argb, int* alpha) {
  if (alpha) *alpha = static_cast<int>(argb >> 24);
  return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}

COLORREF SampleImageColor(ByteSet& bytes, const std::string& path) {
  if (!ReadPathInto(bytes, path)) return 0;
  StreamImage decoded;
  if (decoded.LoadFromBytes(bytes) != Ok) return 0;
  OwnedGdipBitmap sample = NewArgbBitmap(1, 1);
  GpGraphics* graphics = nullptr;
  if (!sample || GdipGetImageGraphicsContext(sample.get(), &graphics) != Ok) return 0;
  {
    OwnedGdipGraphics owned(graphics);
    GdipSetInterpolationMode(graphics, InterpolationModeNearestNeighbor);
    GdipDrawImageRectI(graphics, decoded.GetImage(), 0, 0, 1, 1);
  }
  return ArgbToColorRef(PixelAt(sample.get(), 0, 0));
}

ByteSet FeatherImageEdges(ByteSet& bytes, std::optional<int> bandWidth, COLORREF color, std::optional<int> leftBand,
                          const std::string& path) {
  if (!ReadPathInto(bytes, path)) return bytes;
  StreamImage decoded;
  if (decoded.LoadFromBytes(bytes) != Ok) return bytes;
  const SizeF size = ImageSize(decoded.GetImage());
  const int width = static_cast<int>(size.Width), height = static_cast<int>(size.Height);
  OwnedGdipBitmap result = NewArgbBitmap(width, height);
  GpGraphics* graphics = nullptr;
  if (!result || GdipGetImageGraphicsContext(result.get(), &graphics) != Ok) return bytes;
  {
    OwnedGdipGraphics owned(graphics);
    GdipSetCompositingQuality(graphics, CompositingQualityGammaCorrected);
    GdipDrawImageRectI(graphics, decoded.GetImage(), 0, 0, width, height);
    const int band = bandWidth.value_or(static_cast<int>(std::floor(0.3 * width)));
    const REAL fullWidth = static_cast<REAL>(width), fullHeight = static_cast<REAL>(height), bandExtent = static_cast<REAL>(band);
    const ARGB opaque = ColorToArgb(color);
    const ARGB clear = ColorToArgb(color, 0);
    constexpr ARGB kClearWhite = 0x00FFFFFF;
    if (!leftBand || *leftBand != 0)
      FillGradient(graphics, PointF(fullWidth - bandExtent, 0), PointF(fullWidth, 0), kClearWhite, opaque, RectF(fullWidth - bandExtent + 1, 0, bandExtent, fullHeight));
    else
      FillGradient(graphics, PointF(0, 0), PointF(bandExtent, 0), opaque, kClearWhite, RectF(0, 0, bandExtent, fullHeight));
    FillGradient(graphics, PointF(0, fullHeight - bandExtent), PointF(0, fullHeight), clear, opaque, RectF(0, fullHeight - bandExtent + 1, fullWidth, bandExtent));
  }
  ByteSet png = EncodeImage(result.get(), kPngFormatText);
  return png.empty() ? bytes : png;
}
