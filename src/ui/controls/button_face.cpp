#include "ui/controls/button_face.h"

#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>

#include "ui/drawing/argb_color.h"
#include "ui/drawing/gdip_owners.h"
#include "ui/drawing/glow_text.h"
#include "ui/drawing/memory_dc.h"
#include "ui/drawing/smooth_figures.h"
#include "ui/drawing/text_measure.h"

namespace flat = Gdiplus::DllExports;

ButtonStyle MakeDefaultButtonStyle() {
  ButtonStyle style;
  style.normal = {0xECECEC, 255, 0xECECEC, 50, 0xFFFFFF, 80, 0x000000, 30, 0x000000, 100, 1, 0xFFFFFF, 120, 1};
  style.pressed = {0xFFFFFF, 100, 0xECECEC, 60, 0x000000, 60, 0xFFFFFF, 30, 0x000000, 100, 1, 0x000000, 30, 1};
  style.hot = {0xFFFFFF, 60, 0xFFFFFF, 30, 0xFFFFFF, 100, 0x000000, 40, 0x000000, 60, 1, 0x000000, 30, 1};
  style.cornerRadius = 3;
  return style;
}

namespace {

constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kBlack = 0x000000;
constexpr uint8_t kCaptionAlpha = 254;

// Only the low byte of an alpha counts.
Gdiplus::ARGB Argb(int32_t color, int32_t alpha) {
  return ColorToArgb(static_cast<COLORREF>(color), static_cast<uint8_t>(alpha));
}

const ByteSet* NonEmpty(const ByteSet* bytes) { return bytes && !bytes->empty() ? bytes : nullptr; }

// The figures of a face's looks: the face's own outline figure, whose one-pixel outline lies
// on the face's outermost pixels, and insets of it, concentric so that the rings and fills of
// a look meet all round without a gap. They are painted smoothed into one picture that goes
// onto the canvas when the looks are done.
class FacePath {
 public:
  FacePath(SmoothFigures& figures, float x, float y, float w, float h, float radius)
      : figures_(figures),
        rounded_(RoundedFigure::Of(x, y, w - 1, h - 1, radius)),
        square_(RoundedFigure::Box(x, y, w - 1, h - 1)) {}

  FacePath& Rounded(float inset) {
    figure_ = rounded_.Inset(inset);
    return *this;
  }
  FacePath& Square(float inset) {
    figure_ = square_.Inset(inset);
    return *this;
  }

  FacePath& Fill(Gdiplus::ARGB color) {
    figures_.Fill(figure_, color);
    return *this;
  }
  // A vertical gradient between the two rows, tiled beyond them.
  FacePath& Gradient(float top, float bottom, Gdiplus::ARGB topColor, Gdiplus::ARGB bottomColor) {
    figures_.FillGradient(figure_, top, bottom, topColor, bottomColor);
    return *this;
  }
  FacePath& Outline(Gdiplus::ARGB color, float width) {
    figures_.Outline(figure_, color, width);
    return *this;
  }

 private:
  SmoothFigures& figures_;
  RoundedFigure rounded_, square_, figure_;
};

// What one paint works with, the face's defaults filled in.
struct FacePaint {
  GdipCanvas& canvas;
  ButtonFace& face;
  const ButtonStyle& style;
  COLORREF secondColor;
  float x, y, w, h;

  bool Checked() const { return face.checked; }
  bool PressedLook() const { return (face.pressed && !face.disabled) || (face.checked && face.checkedLooksPressed); }
  bool HotLook() const { return !PressedLook() && (face.hot || face.checked) && !face.disabled; }
  // The painter, its target set to the face, when the face paints by painter.
  StatePainter* Painter() const {
    if (face.painter) face.painter->SetTargetRect(face.x, face.y, face.width, face.height);
    return face.painter;
  }
  FacePath Path(SmoothFigures& figures) const {
    return FacePath(figures, x, y, w, h, static_cast<float>(style.cornerRadius));
  }
};

// ---- Styled looks ----

// A fill inset by half a pixel covers the pixels inside a one-pixel outline and meets it.
void PaintNormalLook(const FacePaint& p, SmoothFigures& figures) {
  const ButtonStateLook& look = p.style.normal;
  FacePath path = p.Path(figures);
  path.Rounded(0.5f)
      .Fill(Argb(look.fillColor, look.fillAlpha))
      .Fill(Argb(look.overlayColor, look.overlayAlpha))
      .Gradient(p.y - 1, p.y + p.h, Argb(look.gradientTopColor, look.gradientTopAlpha),
                Argb(look.gradientBottomColor, look.gradientBottomAlpha));
  path.Rounded(0).Outline(Argb(look.outerBorderColor, look.outerBorderAlpha), static_cast<float>(look.outerBorderWidth));
  if (p.Checked()) path.Outline(Argb(static_cast<int32_t>(p.face.accentColor), 100), 1);
  path.Rounded(1).Outline(Argb(look.innerBorderColor, look.innerBorderAlpha), static_cast<float>(look.innerBorderWidth));
}

void PaintPressedLook(const FacePaint& p, SmoothFigures& figures) {
  const ButtonStateLook& look = p.style.pressed;
  FacePath path = p.Path(figures);
  path.Rounded(0)
      .Fill(Argb(look.fillColor, look.fillAlpha))
      .Fill(Argb(look.overlayColor, look.overlayAlpha))
      .Gradient(p.y, p.y + p.h, Argb(look.gradientTopColor, look.gradientTopAlpha),
                Argb(look.gradientBottomColor, look.gradientBottomAlpha))
      .Outline(Argb(look.outerBorderColor, look.outerBorderAlpha), static_cast<float>(look.outerBorderWidth));
  path.Rounded(1).Outline(Argb(look.innerBorderColor, look.innerBorderAlpha), static_cast<float>(look.innerBorderWidth));
  if (p.secondColor != kWhite) path.Outline(Argb(static_cast<int32_t>(p.secondColor), 30), 1);
}

void PaintHotLook(const FacePaint& p, SmoothFigures& figures) {
  const ButtonStateLook& look = p.style.hot;
  FacePath path = p.Path(figures);
  path.Rounded(1.5f)
      .Fill(Argb(look.fillColor, look.fillAlpha))
      .Fill(Argb(look.overlayColor, look.overlayAlpha))
      .Gradient(p.y, p.y + p.h - 1, Argb(look.gradientTopColor, look.gradientTopAlpha),
                Argb(look.gradientBottomColor, look.gradientBottomAlpha));
  const Gdiplus::ARGB outer = Argb(look.outerBorderColor, look.outerBorderAlpha);
  path.Rounded(0).Outline(outer, static_cast<float>(look.outerBorderWidth));
  if (p.secondColor != kWhite) path.Outline(outer, static_cast<float>(look.outerBorderWidth));
  // Two rings make the inner outline two pixels thick.
  const Gdiplus::ARGB inner = Argb(look.innerBorderColor, look.innerBorderAlpha);
  path.Rounded(1).Outline(inner, static_cast<float>(look.innerBorderWidth));
  path.Rounded(2).Outline(inner, static_cast<float>(look.innerBorderWidth));
}

// ---- Plain frames: fixed colours, one-pixel pens ----

void PaintPlainNormalFrame(const FacePaint& p, SmoothFigures& figures) {
  const int32_t accent = static_cast<int32_t>(p.face.accentColor);
  FacePath path = p.Path(figures);
  path.Square(0).Outline(Argb(kBlack, 80), 1);
  if (p.face.hot || p.Checked()) path.Outline(Argb(accent, 100), 1);
  path.Square(0.5f).Fill(Argb(kWhite, 100));
  if (p.face.disabled)
    path.Gradient(p.y - 1, p.y + p.h, Argb(0x808080, 80), Argb(0x606060, 60));
  else
    path.Gradient(p.y - 1, p.y + p.h, Argb(accent, 60), Argb(accent, 60));
  path.Square(1).Outline(Argb(kWhite, 100), 1);
}

void PaintPlainPressedFrame(const FacePaint& p, SmoothFigures& figures) {
  FacePath path = p.Path(figures);
  // The shade fades out into the face's own colour: through white it would leave a grey haze.
  path.Rounded(0)
      .Fill(Argb(kWhite, 100))
      .Gradient(p.y, p.y + p.h, Argb(kBlack, 50), Argb(static_cast<int32_t>(p.face.accentColor), 0))
      .Outline(Argb(kBlack, 60), 1);
  path.Rounded(1).Outline(Argb(kWhite, 100), 1);
}

void PaintPlainHotFrame(const FacePaint& p, SmoothFigures& figures) {
  const int32_t accent = static_cast<int32_t>(p.face.accentColor);
  FacePath path = p.Path(figures);
  path.Rounded(0.5f).Fill(Argb(kWhite, 100)).Gradient(p.y, p.y + p.h, Argb(accent, 30), Argb(accent, 60));
  path.Rounded(0).Outline(Argb(kBlack, 80), 1);
  path.Rounded(1).Outline(Argb(kWhite, 120), 1);
}

// ---- Images ----

// An image of the face, decoded through the owner's cache when there is one.
class LoadedFaceImage {
 public:
  LoadedFaceImage(const ByteSet* bytes, DecodedImage* cache) {
    if (!NonEmpty(bytes)) return;
    DecodedImage& decoder = cache ? *cache : own_;
    image_ = decoder.Decode(*bytes);
    if (!image_) return;
    UINT width = 0, height = 0;
    flat::GdipGetImageWidth(image_, &width);
    flat::GdipGetImageHeight(image_, &height);
    width_ = static_cast<int>(width);
    height_ = static_cast<int>(height);
  }
  Gdiplus::GpImage* Image() const { return image_; }
  // 0 x 0 when the bytes do not decode.
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  DecodedImage own_;
  Gdiplus::GpImage* image_ = nullptr;
  int width_ = 0;
  int height_ = 0;
};

// The whole image into the box. Its edges are mirrored rather than blended with what lies
// outside the bitmap, so a scaled image keeps its border pixels and an unscaled one is copied
// exactly.
void DrawFaceImage(GdipCanvas& canvas, const LoadedFaceImage& image, int x, int y, int width, int height) {
  if (!image.Image() || width < 1 || height < 1) return;
  Gdiplus::GpImageAttributes* attributes = nullptr;
  flat::GdipCreateImageAttributes(&attributes);
  const OwnedGdipImageAttributes owned(attributes);
  if (owned) flat::GdipSetImageAttributesWrapMode(owned.get(), Gdiplus::WrapModeTileFlipXY, 0, FALSE);
  canvas.DrawImageSized(image.Image(), static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                        static_cast<float>(height), Gdiplus::UnitPixel, owned.get());
}

// ---- Captions ----

Gdiplus::StringAlignment CaptionAlignment(int alignment) {
  if (alignment == 1) return Gdiplus::StringAlignmentCenter;
  if (alignment == 2) return Gdiplus::StringAlignmentFar;
  return Gdiplus::StringAlignmentNear;
}

Gdiplus::StringAlignment PlainAlignment(int alignment) {
  if (alignment == 1) return Gdiplus::StringAlignmentNear;
  if (alignment == 2) return Gdiplus::StringAlignmentFar;
  return Gdiplus::StringAlignmentCenter;
}

struct CaptionLayout {
  Gdiplus::RectF box;
  int formatFlags = 0;
  Gdiplus::StringAlignment alignment = Gdiplus::StringAlignmentNear;
  Gdiplus::StringAlignment lineAlignment = Gdiplus::StringAlignmentCenter;
  int fontStyle = 0;
  COLORREF color = 0;
};

// Every caption trims with an ellipsis and underlines the character after an ampersand.
void DrawCaption(const FacePaint& p, const CaptionLayout& layout) {
  Gdiplus::GpStringFormat* created = nullptr;
  flat::GdipCreateStringFormat(layout.formatFlags, LANG_NEUTRAL, &created);
  const OwnedGdipStringFormat format(created);
  if (!format) return;
  flat::GdipSetStringFormatAlign(format.get(), layout.alignment);
  flat::GdipSetStringFormatLineAlign(format.get(), layout.lineAlignment);
  flat::GdipSetStringFormatTrimming(format.get(), Gdiplus::StringTrimmingEllipsisCharacter);
  flat::GdipSetStringFormatHotkeyPrefix(format.get(), Gdiplus::HotkeyPrefixShow);
  const ButtonFace& face = p.face;
  if (face.glow) {
    // A glowing caption keeps the text colour and the given style, centred on its line.
    flat::GdipSetStringFormatLineAlign(format.get(), Gdiplus::StringAlignmentCenter);
    GlowTextOptions options;
    options.blur = face.glowRadius;
    options.fontName = face.fontName;
    options.fontStyle = face.fontStyle;
    options.fontSize = static_cast<float>(face.fontSize);
    options.alignment = layout.alignment;
    options.lineAlignment = Gdiplus::StringAlignmentCenter;
    options.format = format.get();
    options.useFormat = true;
    DrawGlowText(p.canvas, face.caption, layout.box, face.textColor, face.glowColor, options);
    return;
  }
  const OwnedGdipFont font = CreateGdipFont(face.fontName, static_cast<float>(face.fontSize), layout.fontStyle);
  const OwnedGdipBrush brush = NewSolidBrush(ColorToArgb(layout.color, kCaptionAlpha));
  if (font && brush) p.canvas.DrawString(face.caption, font.get(), brush.get(), layout.box, format.get());
}

// The caption's height in a layout of the face's size.
int CaptionHeight(const ButtonFace& face, float width, float height) {
  Gdiplus::RectF bounds(0, 0, 0, 0);
  MemoryDc dc = CreateBareMemoryDc();
  GdipCanvas measure;
  if (!dc || !measure.FromHdc(dc.Dc())) return 0;
  if (const OwnedGdipFont font = CreateGdipFont(face.fontName, static_cast<float>(face.fontSize), face.fontStyle))
    measure.MeasureString(face.caption, font.get(), Gdiplus::RectF(0, 0, width, height), nullptr, bounds);
  measure.Release();
  return static_cast<int>(bounds.Height);
}

// A side bigger than its limit becomes limit - shrink; a square image stays square, its
// height clamped first.
void ClampImage(int& width, int& height, int faceWidth, int faceHeight, int shrink, bool strictlyBigger) {
  const auto over = [&](int side, int limit) { return strictlyBigger ? side > limit : side >= limit; };
  if (width == height) {
    if (over(height, faceHeight)) width = height = faceHeight - shrink;
    if (over(width, faceWidth)) width = height = faceWidth - shrink;
  } else {
    if (over(height, faceHeight)) height = faceHeight - shrink;
    if (over(width, faceWidth)) width = faceWidth - shrink;
  }
}

void PaintCaptionAlone(const FacePaint& p) {
  const ButtonFace& face = p.face;
  CaptionLayout layout;
  layout.box = Gdiplus::RectF(p.x + 2, p.y - 1, p.w - 4, p.h + 4);
  layout.formatFlags = Gdiplus::StringFormatFlagsNoWrap;
  layout.alignment = CaptionAlignment(face.alignment);
  layout.fontStyle = face.fontStyle;
  layout.color = face.textColor;
  if (face.disabled) {
    layout.color = face.disabledTextColor;
  } else if (face.kind == kFacePlain) {
    layout.alignment = PlainAlignment(face.plainAlignment);
    if (face.hot || face.checked) layout.fontStyle = face.hoverEffect ? Gdiplus::FontStyleUnderline : 0;
  }
  DrawCaption(p, layout);
}

void PaintCaptionAndFaceImage(const FacePaint& p) {
  ButtonFace& face = p.face;
  ButtonFaceImageCache* cache = face.imageCache;
  const LoadedFaceImage image = face.disabled
                                    ? LoadedFaceImage(face.disabledFaceImage, cache ? &cache->disabledFace : nullptr)
                                    : LoadedFaceImage(face.faceImage, cache ? &cache->face : nullptr);
  const int x = face.x, y = face.y, faceWidth = face.width, faceHeight = face.height;
  int width = image.width(), height = image.height();

  if (face.caption.empty()) {
    ClampImage(width, height, faceWidth, faceHeight, 4, false);
    // One pixel wider and taller than clamped.
    DrawFaceImage(p.canvas, image, x + (faceWidth - width) / 2, y + (faceHeight - height) / 2, width + 1, height + 1);
    return;
  }

  CaptionLayout layout;
  layout.fontStyle = face.fontStyle;
  layout.color = face.textColor;  // also while disabled
  int left = 0, top = 0;
  if (face.imageAboveCaption) {
    const int captionHeight = CaptionHeight(face, p.w, p.h);
    const int room = faceHeight - 12 - captionHeight;
    if (height > room) width = height = room;
    if (width >= faceWidth) width = height = faceWidth - 8;
    left = x + (faceWidth - width) / 2;
    top = y + (faceHeight - height - captionHeight - 4) / 2;
    layout.box = Gdiplus::RectF(p.x + 2, static_cast<float>(top + height + 4), p.w - 4,
                                static_cast<float>(faceHeight - height - 8));
    layout.alignment = Gdiplus::StringAlignmentCenter;
    layout.lineAlignment = Gdiplus::StringAlignmentNear;
  } else {
    if (height > faceHeight - 8) width = height = faceHeight - 8;
    if (width >= faceWidth) width = height = faceWidth - 8;
    const int captionWidth = MeasureText(face.caption, face.fontName, static_cast<float>(face.fontSize), face.fontStyle);
    left = captionWidth + width + 2 > faceWidth - 4 ? x + 3 : x + (faceWidth - (captionWidth + width + 3)) / 2;
    top = y + (faceHeight - height) / 2;
    const float lift = face.fontName == LibraryFontName ? 2.0f : 0.0f;
    layout.box = Gdiplus::RectF(static_cast<float>(left + width + 2), p.y - lift, static_cast<float>(faceWidth - width - 4),
                                p.h + 4);
    layout.formatFlags = Gdiplus::StringFormatFlagsNoWrap;
  }
  DrawCaption(p, layout);
  DrawFaceImage(p.canvas, image, left, top, width, height);
}

// ---- The kinds ----

void PaintImageKind(const FacePaint& p) {
  ButtonFace& face = p.face;
  ButtonFaceImageCache* cache = face.imageCache;
  const int state = face.disabled          ? kPaintDisabled
                    : p.PressedLook()      ? kPaintPressed
                    : face.hot || face.checked ? kPaintHover
                                           : kPaintNormal;
  if (StatePainter* painter = p.Painter()) {
    painter->Paint(p.canvas, painter->Record(state), state);
  } else {
    const ByteSet* const bytes[] = {face.normalImage, face.hoverImage, face.pressedImage, face.disabledImage};
    DecodedImage* const slots[] = {cache ? &cache->normal : nullptr, cache ? &cache->hover : nullptr,
                                   cache ? &cache->pressed : nullptr, cache ? &cache->disabled : nullptr};
    const LoadedFaceImage image(bytes[state], slots[state]);
    int width = image.width(), height = image.height();
    ClampImage(width, height, face.width, face.height, 0, true);
    // At the face's top-left corner, a smaller image at its own size.
    DrawFaceImage(p.canvas, image, face.x, face.y, width, height);
  }
  if (face.captionOnImage && !face.caption.empty()) {
    CaptionLayout layout;
    layout.box = Gdiplus::RectF(p.x + 3, p.y, p.w - 6, p.h);
    layout.alignment = CaptionAlignment(face.alignment);
    layout.fontStyle = face.fontStyle;
    layout.color = face.textColor;
    DrawCaption(p, layout);
  }
}

void PaintFrameKinds(const FacePaint& p) {
  ButtonFace& face = p.face;
  Gdiplus::GpGraphics* graphics = p.canvas.GetGraphics();
  if (face.painter) {
    flat::GdipSetSmoothingMode(graphics, Gdiplus::SmoothingModeAntiAlias);
    flat::GdipSetPixelOffsetMode(graphics, Gdiplus::PixelOffsetModeHighQuality);
  }
  const bool styled = face.kind == kFaceStyled;
  const bool hasImage = NonEmpty(face.faceImage) != nullptr;
  // Plain faces without an image draw no frame at all.
  const bool framed = styled || hasImage;

  // The base. A painter paints both the base and the overlays, or neither: the looks' figures
  // go onto the canvas together once both are laid.
  SmoothFigures figures;
  if (styled || (face.plainFrame && hasImage)) {
    if (StatePainter* painter = p.Painter()) {
      if (face.disabled)
        painter->PaintDisabled(p.canvas);
      else if (!face.hot && !face.pressed)
        painter->PaintNormal(p.canvas);
    } else if (styled) {
      // A disabled face shows its base look however the mouse lies on it.
      if (!face.hot || face.disabled) PaintNormalLook(p, figures);
    } else {
      PaintPlainNormalFrame(p, figures);
    }
  }

  const bool overlays = styled || (face.hoverEffect && framed);
  if (overlays && p.PressedLook()) {
    if (StatePainter* painter = p.Painter())
      painter->PaintPressed(p.canvas);
    else if (styled)
      PaintPressedLook(p, figures);
    else
      PaintPlainPressedFrame(p, figures);
  } else if (overlays && p.HotLook()) {
    if (StatePainter* painter = p.Painter())
      painter->PaintHover(p.canvas);
    else if (styled)
      PaintHotLook(p, figures);
    else
      PaintPlainHotFrame(p, figures);
  }
  if (!figures.Empty()) {
    RECT area = figures.Bounds();
    if (face.clip && !face.noClip) IntersectRect(&area, &area, &*face.clip);
    if (ButtonFaceImageCache* cache = face.imageCache)
      cache->figures[p.PressedLook() ? 2 : p.HotLook() ? 1 : 0].DrawOn(p.canvas, figures, area);
    else
      figures.DrawOn(p.canvas, area);
  }

  if (hasImage)
    PaintCaptionAndFaceImage(p);
  else if (!face.caption.empty())
    PaintCaptionAlone(p);
  flat::GdipSetSmoothingMode(graphics, Gdiplus::SmoothingModeAntiAlias);
  flat::GdipSetPixelOffsetMode(graphics, Gdiplus::PixelOffsetModeDefault);
}

}  // namespace

RoundedFigure StyledFaceFigure(const ButtonStyle& style, int width, int height) {
  const int32_t pen = std::max({style.normal.outerBorderWidth, style.pressed.outerBorderWidth, style.hot.outerBorderWidth, 1});
  return RoundedFigure::Of(0, 0, static_cast<float>(width - 1), static_cast<float>(height - 1),
                           static_cast<float>(style.cornerRadius))
      .Inset(-static_cast<float>(pen) / 2);
}

void PaintButtonFace(GdipCanvas& canvas, ButtonFace& face) {
  Gdiplus::GpGraphics* graphics = canvas.GetGraphics();
  if (!graphics) return;
  if (!face.noClip) {
    if (!face.clip) face.clip = RECT{face.x, face.y, face.x + face.width + 1, face.y + face.height + 1};
    const RECT& clip = *face.clip;
    flat::GdipSetClipRectI(graphics, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top,
                           Gdiplus::CombineModeIntersect);
  }
  flat::GdipSetTextRenderingHint(graphics, Gdiplus::TextRenderingHintAntiAliasGridFit);
  flat::GdipSetSmoothingMode(graphics, Gdiplus::SmoothingModeAntiAlias);

  if (face.fontName.empty()) face.fontName = LibraryFontName;
  if (!face.style) face.style = MakeDefaultButtonStyle();
  if (!face.secondColor) face.secondColor = static_cast<COLORREF>(face.style->normal.fillColor);

  const FacePaint paint{canvas,
                        face,
                        *face.style,
                        *face.secondColor,
                        static_cast<float>(face.x),
                        static_cast<float>(face.y),
                        static_cast<float>(face.width),
                        static_cast<float>(face.height)};
  if (face.kind == kFaceImage)
    PaintImageKind(paint);
  else
    PaintFrameKinds(paint);

  if (!face.noClip) flat::GdipResetClip(graphics);
}
