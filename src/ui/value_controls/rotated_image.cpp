#include "ui/value_controls/rotated_image.h"

#include <cmath>
#include <utility>

#include "ui/drawing/gdip_canvas.h"
#include "ui/drawing/memory_stream.h"

using namespace Gdiplus::DllExports;

namespace {

constexpr double kNoTurn = 1e-7;

}  // namespace

RotatedImage::RotatedImage(RotatedImage&& other) noexcept : picture_(std::move(other.picture_)) {}

RotatedImage& RotatedImage::operator=(RotatedImage&& other) noexcept {
  if (this != &other) picture_ = std::move(other.picture_);
  return *this;
}

int RotatedImage::Dispose() { return DeleteDcIfAny(picture_) ? 1 : 0; }

int RotatedImage::LoadFromBytes(const ByteSet& bytes, float angle) {
  Dispose();
  if (bytes.empty()) return 0;
  StreamImage decoded;
  if (decoded.LoadFromBytes(bytes) != Gdiplus::Ok || !decoded.GetImage()) return 0;
  return LoadFromImage(decoded.GetImage(), angle);
}

int RotatedImage::LoadFromImage(Gdiplus::GpImage* image, float angle) {
  Dispose();
  if (!image) return 0;
  UINT width = 0, height = 0;
  if (GdipGetImageWidth(image, &width) != Gdiplus::Ok || GdipGetImageHeight(image, &height) != Gdiplus::Ok) return 0;
  if (width < 1 || height < 1 || width > INT32_MAX || height > INT32_MAX) return 0;
  MemoryDc picture = CreateBitmapDC(static_cast<int32_t>(width), static_cast<int32_t>(height));
  // Too large for the system: the fallback DC has no pixels of its own.
  if (!picture.Bits()) return 0;
  GdipCanvas canvas;
  if (!canvas.FromHdc(picture.Dc())) return 0;
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  if (std::fabs(angle) > kNoTurn) RotateAboutPoint(canvas.GetGraphics(), angle, w / 2, h / 2);
  canvas.DrawImageSized(image, 0, 0, w, h);
  canvas.Release();
  picture_ = std::move(picture);
  return 1;
}
