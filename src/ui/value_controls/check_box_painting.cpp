// The check box's box faces and button faces: the tick box cut from CheckMarkStrip, the
// drawn box with its recoloured tick or the eight state images, and the icon and image
// buttons; and RecolorImage.

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>

#include "ui/core/ui_library.h"
#include "ui/drawing/argb_color.h"
#include "ui/drawing/gdip_owners.h"
#include "ui/drawing/glow_text.h"
#include "ui/drawing/image_encoding.h"
#include "ui/drawing/rounded_rect_path.h"
#include "ui/value_controls/check_box.h"

namespace flat = Gdiplus::DllExports;

namespace {

constexpr uint8_t kTextAlpha = 254;
constexpr int kNoTextWidth = 21;       // where the caption starts when no piece is drawn
constexpr float kSmallTickScale = 0.6f;
constexpr int kBoxSide = 12;           // the drawn box
constexpr COLORREF kDisabledTextColor = 0x808080;

// Only the low byte of an alpha counts.
Gdiplus::ARGB Argb(COLORREF color, int alpha) { return ColorToArgb(color, static_cast<uint8_t>(alpha)); }

// The caption's format: one line when no flags are given, near, centred on the line.
OwnedGdipStringFormat CaptionFormat(int flags) {
  Gdiplus::GpStringFormat* made = nullptr;
  if (flat::GdipCreateStringFormat(flags != 0 ? flags : Gdiplus::StringFormatFlagsNoWrap, LANG_NEUTRAL, &made) !=
      Gdiplus::Ok)
    return nullptr;
  OwnedGdipStringFormat format(made);
  flat::GdipSetStringFormatAlign(format.get(), Gdiplus::StringAlignmentNear);
  flat::GdipSetStringFormatLineAlign(format.get(), Gdiplus::StringAlignmentCenter);
  return format;
}

void FillWithLinearGradient(GdipCanvas& canvas, Gdiplus::GpPath* path, Gdiplus::PointF from, Gdiplus::PointF to,
                            Gdiplus::ARGB start, Gdiplus::ARGB end) {
  Gdiplus::GpLineGradient* gradient = nullptr;
  if (flat::GdipCreateLineBrush(&from, &to, start, end, Gdiplus::WrapModeTile, &gradient) != Gdiplus::Ok) return;
  const OwnedGdipBrush owned(gradient);
  canvas.FillPath(gradient, path);
}

// A soft light from the path's centre outwards.
void FillWithCentreLight(GdipCanvas& canvas, Gdiplus::GpPath* path, Gdiplus::ARGB centre, float focus) {
  Gdiplus::GpPathGradient* gradient = nullptr;
  if (flat::GdipCreatePathGradientFromPath(path, &gradient) != Gdiplus::Ok) return;
  const OwnedGdipBrush owned(gradient);
  flat::GdipSetPathGradientCenterColor(gradient, centre);
  Gdiplus::ARGB surround = Argb(0xFFFFFF, 0);
  INT count = 1;
  flat::GdipSetPathGradientSurroundColorsWithCount(gradient, &surround, &count);
  flat::GdipSetPathGradientFocusScales(gradient, focus, focus);
  canvas.FillPath(gradient, path);
}

UINT ImageWidth(Gdiplus::GpImage* image) {
  UINT w = 0;
  if (image) flat::GdipGetImageWidth(image, &w);
  return w;
}

UINT ImageHeight(Gdiplus::GpImage* image) {
  UINT h = 0;
  if (image) flat::GdipGetImageHeight(image, &h);
  return h;
}

// The caption of a box face from its left edge, in the control's font.
void DrawCaption(GdipCanvas& canvas, const std::string& text, const FontRecord& font, int flags,
                 const Gdiplus::RectF& layout, const Gdiplus::RectF& glowLayout, int glowRadius) {
  if (text.empty()) return;
  const OwnedGdipStringFormat format = CaptionFormat(flags);
  if (font.glowOn) {
    GlowTextOptions options;
    options.blur = glowRadius;
    options.fontName = font.name;
    options.fontStyle = font.style;
    options.fontSize = static_cast<float>(font.size);
    options.format = format.get();
    options.useFormat = format != nullptr;
    DrawGlowText(canvas, text, glowLayout, font.colour, font.glowColour, options);
    return;
  }
  const OwnedGdipFont gdipFont = CreateGdipFont(font.name, static_cast<float>(font.size), font.style, Gdiplus::UnitPixel);
  const OwnedGdipBrush brush = NewSolidBrush(Argb(font.colour, kTextAlpha));
  if (gdipFont && brush) canvas.DrawString(text, gdipFont.get(), brush.get(), layout, format.get());
}

// The recoloured built-in tick, made again only when the built-in one changes.
const ByteSet& AccentTick() {
  static ByteSet source;
  static ByteSet tick;
  if (source != CheckTickImage) {
    source = CheckTickImage;
    tick = RecolorImage();
  }
  return tick;
}

}  // namespace

void CheckBox::DrawContent(GdipCanvas& canvas) {
  Gdiplus::GpGraphics* graphics = canvas.GetGraphics();
  if (!graphics) return;
  SetDrawHookInfo(0, 0, 0, 0, "");
  if (state.isSwitch) {
    DrawSwitch(canvas);
    return;
  }
  flat::GdipSetTextRenderingHint(graphics, Gdiplus::TextRenderingHintAntiAliasGridFit);
  const FontRecord font = GetFont();
  if (state.buttonFace) DrawButton(canvas, font);
  else if (state.animated) DrawTickBox(canvas, font);
  else DrawBox(canvas, font);
}

void CheckBox::DrawTickBox(GdipCanvas& canvas, const FontRecord& font) {
  Gdiplus::GpGraphics* graphics = canvas.GetGraphics();
  const float W = static_cast<float>(width), H = static_cast<float>(height);
  flat::GdipSetClipRectI(graphics, 0, 0, width + 1, height + 1, Gdiplus::CombineModeReplace);
  const int x = -1;
  int iw = kNoTextWidth;
  const bool isDisabled = Disabled() != 0;
  const bool checked = IsChecked();
  // A piece at its own size, its top where it centres on the control's height in whole pixels.
  auto piece = [&](int number, float scale = 1) {
    Gdiplus::GpImage* image =
        CheckMarkStrip.Exists() ? stripImages[static_cast<size_t>(number - 1)].Decode(CheckMarkStrip->GetImage(number))
                                : nullptr;
    if (!image) return;
    const int w = static_cast<int>(ImageWidth(image)), h = static_cast<int>(ImageHeight(image));
    iw = w;
    if (scale == 1) {
      canvas.DrawImageSized(image, static_cast<float>(x), static_cast<float>((height - h) / 2),
                            static_cast<float>(w), static_cast<float>(h));
      return;
    }
    const float sw = scale * static_cast<float>(w), sh = scale * static_cast<float>(h);
    canvas.DrawImageSized(image, static_cast<float>(x) + (static_cast<float>(w) - sw) / 2, (H - sh) / 2, sw, sh);
  };
  if (paintFrame > 0) {
    piece(5);
    if (checked && paintFrame == 4) piece(4, kSmallTickScale);
    else piece(paintFrame);
  } else {
    piece(isDisabled ? 6 : state.hovered ? 2 : 5);
    if (checked) piece(3);
  }

  flat::GdipSetClipRectI(graphics, 0, 0, width + 1, height + 1, Gdiplus::CombineModeReplace);
  const float left = static_cast<float>(x + iw - 2);
  Gdiplus::RectF layout(left, 2, W, H + 1);
  DrawCaption(canvas, title, font, captionFormatFlags, layout, Gdiplus::RectF(left, 0, W, H + 1),
              font.glowRadius > 0 ? font.glowRadius : 4);

  if (state.showFocusRect && IsFocused() && !title.empty()) {
    layout.Y -= 1;
    const OwnedGdipFont gdipFont =
        CreateGdipFont(font.name, static_cast<float>(font.size), font.style, Gdiplus::UnitPixel);
    const OwnedGdipStringFormat format = CaptionFormat(captionFormatFlags);
    Gdiplus::RectF bounds;
    if (gdipFont && canvas.MeasureString(title, gdipFont.get(), layout, format.get(), bounds)) {
      if (font.glowOn) bounds.Width += 2;
      Gdiplus::GpPen* pen = nullptr;
      if (flat::GdipCreatePen1(Argb(0, 200), 1, Gdiplus::UnitWorld, &pen) == Gdiplus::Ok) {
        const OwnedGdipPen owned(pen);
        flat::GdipSetPenDashStyle(pen, Gdiplus::DashStyleDot);
        canvas.DrawRectangle(pen, bounds.X, bounds.Y - 1, bounds.Width, bounds.Height);
      }
    }
  }
  flat::GdipResetClip(graphics);
}

void CheckBox::DrawBox(GdipCanvas& canvas, const FontRecord& font) {
  Gdiplus::GpGraphics* graphics = canvas.GetGraphics();
  const float W = static_cast<float>(width), H = static_cast<float>(height);
  flat::GdipSetClipRectI(graphics, 0, 0, width + 1, height + 1, Gdiplus::CombineModeReplace);
  const float x = 0;
  const float cy = static_cast<float>((height - kBoxSide) / 2);
  int iw = 13;
  const bool isDisabled = Disabled() != 0;
  const bool checked = IsChecked();
  const bool hover = state.hovered && !isDisabled;
  const bool drawn = !state.imageSetMode;
  const CheckBoxImageSet& set = state.imageSet;
  const COLORREF accent = kCheckAccentColor;

  // Each role keeps its own decoded image: one paint may draw three of them.
  auto stateImage = [&](const ByteSet& bytes, int role) {
    Gdiplus::GpImage* image = stateImages[static_cast<size_t>(role)].Decode(bytes);
    if (!image) return;
    const int w = static_cast<int>(ImageWidth(image)), h = static_cast<int>(ImageHeight(image));
    canvas.DrawImageSized(image, x, static_cast<float>((height - h) / 2), static_cast<float>(w),
                          static_cast<float>(h));
    iw = w;
  };

  const OwnedGdipPath box = NewPath();
  if (drawn && box) {
    flat::GdipAddPathRectangle(box.get(), x + 2, cy, kBoxSide, kBoxSide);
    const OwnedGdipPath inside = NewPath();
    flat::GdipAddPathRectangle(inside.get(), x + 3, cy + 1, 11, 11);
    if (const OwnedGdipBrush white = NewSolidBrush(Argb(0xFFFFFF, 254))) canvas.FillPath(white.get(), inside.get());
    FillWithLinearGradient(canvas, inside.get(), {x, cy}, {x, cy + kBoxSide}, Argb(0, 40), Argb(0xFFFFFF, 254));
  }

  if (hover) {
    if (!drawn) {
      stateImage(checked ? set.checkedHover : set.uncheckedHover, 0);
    } else if (box) {
      // A glow ring around the box, then the box itself tinted.
      flat::GdipSetClipPath(graphics, box.get(), Gdiplus::CombineModeIntersect);
      const OwnedGdipPath ring = NewPath();
      AddRoundedRectPath(ring.get(), x - 1, cy - 3, 18, 18, 6);
      flat::GdipSetClipPath(graphics, ring.get(), Gdiplus::CombineModeXor);
      FillWithCentreLight(canvas, ring.get(), Argb(0xFFFFFF, 254), 0.4f);
      FillWithCentreLight(canvas, ring.get(), Argb(accent, 255), 0.3f);
      flat::GdipResetClip(graphics);
      const float top = static_cast<float>((height - 11) / 2);
      FillWithLinearGradient(canvas, box.get(), {x, top}, {x + 12, top + 12}, Argb(accent, 90),
                             Argb(0xFFFFFF, 30));
    }
  }

  if (drawn && box) {
    Gdiplus::GpPen* pen = nullptr;
    if (flat::GdipCreatePen1(Argb(0, 100), 1, Gdiplus::UnitWorld, &pen) == Gdiplus::Ok) {
      const OwnedGdipPen owned(pen);
      canvas.DrawPath(pen, box.get());
      flat::GdipSetPenColor(pen, Argb(0xFFFFFF, 254));
      canvas.DrawRectangle(pen, x + 4, cy + 1, 9, 9);
    }
  }

  if (state.pressed && !drawn) stateImage(checked ? set.checkedPressed : set.uncheckedPressed, 1);
  if (checked) {
    if (!drawn) {
      if (!hover) stateImage(isDisabled ? set.checkedDisabled : set.checkedNormal, 2);
    } else if (Gdiplus::GpImage* tick = recolouredTick.Decode(AccentTick())) {
      canvas.DrawImageSized(tick, x + 2, cy, 13, 12);
    }
  } else if (!drawn && !hover) {
    stateImage(isDisabled ? set.uncheckedDisabled : set.uncheckedNormal, 2);
  }

  flat::GdipSetClipRectI(graphics, 0, 0, width + 1, height + 1, Gdiplus::CombineModeReplace);
  const float fiw = static_cast<float>(iw);
  DrawCaption(canvas, title, font, captionFormatFlags, Gdiplus::RectF(x + fiw + 2, 1, W - fiw + 2, H),
              Gdiplus::RectF(x + fiw + 3, -1, W, H + 1), 4);
  flat::GdipResetClip(graphics);
}

void CheckBox::DrawButton(GdipCanvas& canvas, const FontRecord& font) {
  StatePainter painter;
  const bool painterOn = ApplyShadow(&painter) && painter.IsConfigured();
  ButtonFace face;
  face.width = width;
  face.height = height;
  face.caption = title;
  face.kind = state.faceKind;
  if (state.faceKind == kFaceImage) {
    face.normalImage = &state.buttonImages.normal;
    face.hoverImage = &state.buttonImages.hover;
    face.pressedImage = &state.buttonImages.pressed;
    face.disabledImage = &state.buttonImages.disabled;
    face.captionOnImage = state.captionOverImage;
  } else {
    face.faceImage = &state.icon;
    face.disabledFaceImage = &state.icon;
    face.imageAboveCaption = state.iconAboveCaption;
  }
  face.imageCache = &state.buttonImageCache;
  face.hot = state.hovered;
  face.pressed = state.pressed;
  face.disabled = Disabled() != 0;
  face.checked = IsChecked();
  face.checkedLooksPressed = state.checkedLooksPressed;
  face.accentColor = state.iconColor;
  face.textColor = font.colour;
  face.disabledTextColor = kDisabledTextColor;
  face.fontName = font.name;
  face.fontSize = font.size;
  face.fontStyle = font.style;
  face.glow = font.glowOn;
  face.glowColor = font.glowColour;
  face.glowRadius = font.glowRadius;
  face.painter = painterOn ? &painter : nullptr;
  PaintButtonFace(canvas, face);
}

ByteSet RecolorImage(std::optional<COLORREF> color, const ByteSet& image) {
  const COLORREF target = color.value_or(kCheckAccentColor);
  StreamImage source;
  if (source.LoadFromBytes(IsNoImage(image) ? CheckTickImage : image) != Gdiplus::Ok || !source.GetImage()) return {};
  const int w = static_cast<int>(ImageWidth(source.GetImage())), h = static_cast<int>(ImageHeight(source.GetImage()));
  OwnedGdipBitmap bitmap = NewArgbBitmap(w, h);
  if (!bitmap) return {};
  {
    GdipCanvas canvas;
    if (!canvas.FromImage(bitmap.get())) return {};
    flat::GdipSetCompositingMode(canvas.GetGraphics(), Gdiplus::CompositingModeSourceCopy);
    canvas.DrawImageSized(source.GetImage(), 0, 0, static_cast<float>(w), static_cast<float>(h));
    canvas.Release();
  }
  Gdiplus::Rect all(0, 0, w, h);
  Gdiplus::BitmapData data{};
  if (flat::GdipBitmapLockBits(bitmap.get(), &all, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeWrite,
                               PixelFormat32bppARGB, &data) != Gdiplus::Ok)
    return {};
  const uint32_t colour = ColorToArgb(target, 0);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride);
    for (int x = 0; x < w; ++x) {
      const uint32_t pixel = row[x];
      const uint32_t alpha = pixel >> 24;
      if ((pixel & 0xFFFFFF) == 0xFFFFFF || alpha == 0) continue;
      // How dark the pixel is over white, times its own cover, becomes the colour's cover:
      // a dark mark comes out in the colour, a light one faint.
      const uint32_t grey = (((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF)) / 3;
      const uint32_t cover = (255 - grey) * alpha / 255;
      row[x] = colour | cover << 24;
    }
  }
  flat::GdipBitmapUnlockBits(bitmap.get(), &data);
  return EncodeOwnPng(bitmap.get());
}
