#include "ui/menus_pictures/image_layout.h"

#include <cmath>

#include "ui/drawing/argb_color.h"
#include "ui/drawing/gdip_owners.h"
#include "ui/drawing/rounded_rect_path.h"

namespace flat = Gdiplus::DllExports;

Gdiplus::RectF PlaceImage(const Gdiplus::RectF& box, float iw, float ih, int mode) {
  switch (mode) {
    case kImageTopLeft: return {box.X, box.Y, iw, ih};
    case kImageTopRight: return {box.X + box.Width - iw, box.Y, iw, ih};
    case kImageCentred: return {box.X + (box.Width - iw) / 2, box.Y + (box.Height - ih) / 2, iw, ih};
    case kImageStretched: return box;
    default: return {};
  }
}

void DrawBackgroundImage(GdipCanvas& canvas, const Gdiplus::RectF& box, int32_t overlayColor, int overlayAlpha,
                         Gdiplus::GpImage* image, int mode, StatePainter* painter, bool wholePixels) {
  Gdiplus::GpGraphics* graphics = canvas.GetGraphics();
  if (!graphics) return;
  const bool framed = painter && painter->IsConfigured();
  if (framed) {
    painter->SetTargetRect(static_cast<int>(box.X), static_cast<int>(box.Y), static_cast<int>(box.Width) - 1,
                           static_cast<int>(box.Height) - 1);
    Gdiplus::GpPath* inside = nullptr;
    if (flat::GdipCreatePath(Gdiplus::FillModeAlternate, &inside) == Gdiplus::Ok) {
      const OwnedGdipPath owned(inside);
      const auto border = static_cast<float>(painter->GetBorderWidth());
      const auto radius = static_cast<float>(painter->GetCornerRadius());
      const Gdiplus::RectF inner(box.X + border, box.Y + border, box.Width - 2 * border, box.Height - 2 * border);
      if (radius > 0) AddRoundedRectPath(inside, inner.X, inner.Y, inner.Width, inner.Height, radius);
      else flat::GdipAddPathRectangle(inside, inner.X, inner.Y, inner.Width, inner.Height);
      flat::GdipSetClipPath(graphics, inside, Gdiplus::CombineModeIntersect);
    }
  }

  if (image) {
    UINT iw = 0, ih = 0;
    flat::GdipGetImageWidth(image, &iw);
    flat::GdipGetImageHeight(image, &ih);
    if (mode == kImageTiled) {
      Gdiplus::GpTexture* texture = nullptr;
      if (flat::GdipCreateTexture(image, Gdiplus::WrapModeTile, &texture) == Gdiplus::Ok) {
        const OwnedGdipBrush owned(texture);
        flat::GdipTranslateTextureTransform(texture, box.X, box.Y, Gdiplus::MatrixOrderPrepend);
        canvas.FillRectangle(texture, box.X, box.Y, box.Width, box.Height);
      }
    } else if (mode >= kImageTopLeft && mode <= kImageStretched && iw > 0 && ih > 0) {
      Gdiplus::RectF at = PlaceImage(box, static_cast<float>(iw), static_cast<float>(ih), mode);
      if (wholePixels) {
        at.X = std::trunc(at.X);
        at.Y = std::trunc(at.Y);
      }
      canvas.DrawImageSized(image, at.X, at.Y, at.Width, at.Height);
    }
  }

  if (overlayColor >= 0 && overlayAlpha >= 1) {
    if (const OwnedGdipBrush brush =
            NewSolidBrush(ColorToArgb(static_cast<COLORREF>(overlayColor), static_cast<uint8_t>(overlayAlpha))))
      canvas.FillRectangle(brush.get(), box.X, box.Y, box.Width, box.Height);
  }
  if (framed) {
    flat::GdipResetClip(graphics);
    painter->PaintNormal(canvas);
  }
  flat::GdipResetClip(graphics);
}
