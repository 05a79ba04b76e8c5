#include "ui/drawing/color_matrix.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "ui/drawing/gdip_owners.h"
#include "ui/drawing/gdip_status.h"
#include "ui/drawing/image_encoding.h"

GlobalObject<StreamImage> TintStreamImage;
GlobalObject<ImageSizeF> TintImageSize;

namespace {

namespace flat = Gdiplus::DllExports;

constexpr double kGreyWeights[3] = {0.299, 0.587, 0.114};

Gdiplus::ColorMatrix ToGdiplus(const ColorMatrix& matrix) {
  Gdiplus::ColorMatrix result;
  const ColorMatrix::Elements& elements = matrix.GetElements();
  for (int k = 0; k < 25; ++k) result.m[k / 5][k % 5] = elements[static_cast<size_t>(k)];
  return result;
}


}  // namespace

void ColorMatrix::Reset() {
  elements_.fill(0.0f);
  for (int i = 1; i <= 5; ++i) At(i, i) = 1.0f;
}

bool ColorMatrix::SetElements(std::span<const float> elements) {
  if (elements.size() != elements_.size()) return false;
  std::copy(elements.begin(), elements.end(), elements_.begin());
  return true;
}

void ColorMatrix::SetOffset(float value) {
  for (int column = 1; column <= 3; ++column) At(5, column) = value;
}

void ColorMatrix::SetGrayscale() {
  for (int row = 1; row <= 3; ++row)
    for (int column = 1; column <= 3; ++column) At(row, column) = static_cast<float>(kGreyWeights[row - 1]);
}

void ColorMatrix::SetInvert() {
  for (int i = 1; i <= 3; ++i) {
    At(i, i) = -1.0f;
    At(4, i) = 0.999f;
  }
}

void ColorMatrix::SetScale(float value) {
  for (int i = 1; i <= 3; ++i) {
    At(i, i) = value;
    At(4, i) = 0.001f;
  }
}

void ColorMatrix::SetSaturation(float saturation) {
  for (int row = 1; row <= 3; ++row)
    for (int column = 1; column <= 3; ++column)
      At(row, column) = static_cast<float>((1.0 - saturation) * kGreyWeights[row - 1]);
  for (int i = 1; i <= 3; ++i) At(i, i) += saturation;
}

void ColorMatrix::SetHueRotation(int degrees) {
  constexpr float kNegative = -1e-07f;
  const float theta = static_cast<float>(degrees / 180.0 * 3.1415926535);
  const float cosine = static_cast<float>(std::cos(static_cast<double>(theta)));
  const bool cosineNegative = cosine < kNegative;
  const float diagonal = cosineNegative ? 0.0f : cosine;
  const float forward = cosineNegative ? 1.0f + cosine : 1.0f - cosine;
  const float backward = cosineNegative ? -cosine : 0.0f;
  // forward: red to green, green to blue, blue to red; backward the other way round.
  const float toNext = theta < kNegative ? backward : forward;
  const float toPrevious = theta < kNegative ? forward : backward;
  for (int i = 1; i <= 3; ++i) {
    At(i, i) = diagonal;
    At(i, i % 3 + 1) = toNext;
    At(i, (i + 1) % 3 + 1) = toPrevious;
  }
}

bool ApplyColorMatrix(Gdiplus::GpImageAttributes* attributes, const ColorMatrix& color, const ColorMatrix* grey,
                      Gdiplus::ColorMatrixFlags flags, Gdiplus::ColorAdjustType type) {
  const Gdiplus::ColorMatrix colorMatrix = ToGdiplus(color);
  Gdiplus::ColorMatrix greyMatrix;
  if (grey) greyMatrix = ToGdiplus(*grey);
  return RecordGdipStatus(flat::GdipSetImageAttributesColorMatrix(attributes, type, TRUE, &colorMatrix,
                                                                   grey ? &greyMatrix : nullptr, flags));
}

ByteSet TintImage(int width, int height, const ByteSet& image, COLORREF color, float alphaScale) {
  if (width < 1 || height < 1 || !TintStreamImage.Exists() || !TintImageSize.Exists()) return {};
  ColorMatrix matrix;

  Gdiplus::GpBitmap* createdBitmap = nullptr;
  flat::GdipCreateBitmapFromScan0(width, height, 0, PixelFormat32bppARGB, nullptr, &createdBitmap);
  const OwnedGdipBitmap bitmap(createdBitmap);
  if (!bitmap) return {};
  Gdiplus::GpGraphics* createdGraphics = nullptr;
  flat::GdipGetImageGraphicsContext(bitmap.get(), &createdGraphics);
  const OwnedGdipGraphics graphics(createdGraphics);
  if (!graphics) return {};
  flat::GdipSetSmoothingMode(graphics.get(), Gdiplus::SmoothingModeAntiAlias);

  struct SourceRelease {
    ~SourceRelease() { TintStreamImage->Dispose(); }
  } sourceRelease;
  if (TintStreamImage->LoadFromBytes(image) != Gdiplus::Ok || !TintStreamImage->GetImage()) return {};
  Gdiplus::GpImage* source = TintStreamImage->GetImage();
  *TintImageSize = ImageSizeF{};
  flat::GdipGetImageDimension(source, &TintImageSize->width, &TintImageSize->height);

  Gdiplus::GpImageAttributes* createdAttributes = nullptr;
  flat::GdipCreateImageAttributes(&createdAttributes);
  const OwnedGdipImageAttributes attributes(createdAttributes);

  matrix.SetAlphaToRed(static_cast<float>(GetRValue(color) / 255.0));
  matrix.SetAlphaToGreen(static_cast<float>(GetGValue(color) / 255.0));
  matrix.SetAlphaToBlue(static_cast<float>(GetBValue(color) / 255.0));
  matrix.SetAlphaScale(alphaScale);
  ApplyColorMatrix(attributes.get(), matrix);

  flat::GdipDrawImageRectRect(graphics.get(), source, 0, 0, static_cast<Gdiplus::REAL>(width),
                              static_cast<Gdiplus::REAL>(height), 0, 0, TintImageSize->width,
                              TintImageSize->height, Gdiplus::UnitPixel, attributes.get(), nullptr, nullptr);
  return EncodeOwnPng(bitmap.get());
}
