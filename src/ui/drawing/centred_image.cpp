#include "ui/drawing/centred_image.h"

#include "ui/drawing/color_matrix.h"
#include "ui/drawing/gdip_owners.h"

using namespace Gdiplus::DllExports;

bool DrawImageCentred(GdipCanvas& canvas, Gdiplus::GpImage* image, float x, float y, float width, float height,
                      bool highlighted) {
  if (!image) return false;
  UINT iw = 0, ih = 0;
  if (GdipGetImageWidth(image, &iw) != Gdiplus::Ok || GdipGetImageHeight(image, &ih) != Gdiplus::Ok) return false;
  const float w = static_cast<float>(iw), h = static_cast<float>(ih);
  const float left = x + width / 2 - w / 2, top = y + height / 2 - h / 2;
  if (!highlighted) return canvas.DrawImageSized(image, left, top, w, h);
  Gdiplus::GpImageAttributes* made = nullptr;
  if (GdipCreateImageAttributes(&made) != Gdiplus::Ok) return false;
  const OwnedGdipImageAttributes attributes(made);
  ColorMatrix matrix;
  matrix.SetAlphaToRed(1);
  if (!ApplyColorMatrix(attributes.get(), matrix)) return false;
  return canvas.DrawImageRectToRect(image, left, top, w, h, 0, 0, w, h, Gdiplus::UnitPixel, attributes.get());
}
