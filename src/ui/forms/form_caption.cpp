// The caption: the title the form draws itself in its top-left corner, after an optional
// icon, in a font of its own.

#include <algorithm>
#include <cmath>

#include "ui/core/component_registry.h"
#include "ui/drawing/argb_color.h"
#include "ui/drawing/gdip_owners.h"
#include "ui/drawing/glow_text.h"
#include "ui/drawing/text_measure.h"
#include "ui/forms/form_window_helpers.h"
#include "ui/forms/skin_form.h"

namespace {

namespace flat = Gdiplus::DllExports;

constexpr int kMinimumMargin = 3;     // kept from the edge even without a border
constexpr int kCaptionInset = 3;      // from the margin to the text
constexpr int kIconInset = 3;         // from the border to the icon
constexpr float kIconSide = 17;
constexpr int kIconGap = 3;           // from the icon to the text
constexpr int kButtonRoom = 100;      // kept free at the right for the caption buttons
constexpr int kCaptionLineExtra = 3;  // the text rectangle's height beyond the font size
constexpr int kLayoutLineExtra = 6;   // the drawn line's height beyond the font size
constexpr int kDefaultFontSize = 14;
constexpr int kIconDrawnMark = 4;
constexpr uint8_t kTextAlpha = 254;


bool Contains(const RECT& outer, const RECT& inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

// Fields left at zero take their defaults and keep them: a later border change does not
// move an icon once placed.
const Gdiplus::RectF& ResolveIconRect(Gdiplus::RectF& rect, int borderWidth) {
  const auto unset = [](float value) { return std::fabs(value) <= 1e-7f; };
  const auto inset = static_cast<float>(borderWidth + kIconInset);
  if (unset(rect.X)) rect.X = inset;
  if (unset(rect.Y)) rect.Y = inset;
  if (unset(rect.Width)) rect.Width = kIconSide;
  if (unset(rect.Height)) rect.Height = kIconSide;
  return rect;
}

// GDI+'s generic typographic format on one unwrapped line that ends in an ellipsis where it
// is cut; empty when GDI+ refuses.
OwnedGdipStringFormat CaptionFormat() {
  Gdiplus::GpStringFormat* generic = nullptr;
  Gdiplus::GpStringFormat* created = nullptr;
  if (flat::GdipStringFormatGetGenericTypographic(&generic) != Gdiplus::Ok ||
      flat::GdipCloneStringFormat(generic, &created) != Gdiplus::Ok)
    return nullptr;
  OwnedGdipStringFormat format(created);
  flat::GdipSetStringFormatFlags(format.get(), Gdiplus::StringFormatFlagsNoWrap);
  flat::GdipSetStringFormatTrimming(format.get(), Gdiplus::StringTrimmingEllipsisCharacter);
  flat::GdipSetStringFormatAlign(format.get(), Gdiplus::StringAlignmentNear);
  flat::GdipSetStringFormatLineAlign(format.get(), Gdiplus::StringAlignmentNear);
  return format;
}

}  // namespace

int SkinForm::CaptionHeight(std::optional<int> value) {
  if (value && *value != 0) caption.zoneHeight = *value;
  return caption.zoneHeight;
}

void SkinForm::SetCaptionFont(const std::string& name, std::optional<COLORREF> color, std::optional<int> size,
                              std::optional<int> style, std::optional<bool> glow, std::optional<COLORREF> glowColor,
                              std::optional<int> glowRadius, bool redraw) {
  caption.fontName = name.empty() ? LibraryFontName : name;
  if (color) caption.fontColor = *color;
  if (size) caption.fontSize = *size;
  if (style) caption.fontStyle = *style;
  if (glow) caption.glow = *glow;
  if (glowColor) caption.glowColor = *glowColor;
  if (glowRadius) caption.glowRadius = *glowRadius;
  if (caption.fontSize < 1) caption.fontSize = kDefaultFontSize;
  if (redraw && RegistryIndexOf(binding.window) >= 1) DrawCaptionText(false);
}

int SkinForm::MeasureCaptionText(int* height) const {
  return MeasureText(GetTitle(), caption.fontName, static_cast<float>(caption.fontSize), caption.fontStyle, nullptr,
                     height);
}

int SkinForm::LayoutCaptionText() {
  const int margin = std::max(border.width, kMinimumMargin);
  RECT& rect = caption.textRect;
  rect.top = margin + kCaptionInset;
  if (caption.iconBytes.empty()) {
    rect.left = margin + kCaptionInset;
  } else {
    // The text starts where it is drawn, right of the icon.
    const Gdiplus::RectF& icon = ResolveIconRect(caption.iconRect, border.width);
    rect.left = static_cast<LONG>(std::lround(icon.X + icon.Width)) + kIconGap;
  }
  rect.right = rect.left + MeasureCaptionText();
  RECT client{};
  if (binding.window && GetClientRect(binding.window, &client) && client.right > kButtonRoom)
    rect.right = std::min<LONG>(rect.right, std::max<LONG>(rect.left, client.right - kButtonRoom));
  rect.bottom = rect.top + caption.fontSize + kCaptionLineExtra;
  return rect.bottom;
}

void SkinForm::DrawIcon(GdipCanvas& canvas) {
  if (caption.iconBytes.empty()) return;
  const Gdiplus::RectF& at = ResolveIconRect(caption.iconRect, border.width);
  if (caption.iconImageBytes != caption.iconBytes) {
    caption.iconImage.LoadFromBytes(caption.iconBytes);
    caption.iconImageBytes = caption.iconBytes;
  }
  if (Gdiplus::GpImage* image = caption.iconImage.GetImage()) canvas.DrawImageSized(image, at.X, at.Y, at.Width, at.Height);
  // Bytes that do not decode still count as drawn.
  caption.iconDrawnMark = kIconDrawnMark;
}

void SkinForm::DrawCaptionText(bool inRedraw) {
  // The redraw has just kept what lies under the text rectangle.
  if (inRedraw) caption.backgroundRect = caption.textRect;
  if (!caption.shown) return;
  HWND window = binding.window;
  MemoryDc& cache = pictures.backgroundCache;
  if (!window || !cache) return;

  if (!inRedraw) {
    LayoutCaptionText();
    const RECT& kept = caption.backgroundRect;
    const MemoryDc& background = caption.background;
    if (!background || background.Width() != RectWidth(kept) || background.Height() != RectHeight(kept) ||
        !Contains(kept, caption.textRect)) {
      // What was kept does not reach under the new text: the whole form is drawn again,
      // which keeps the background under it anew.
      Redraw(true, false);
      return;
    }
    // Exactly what was kept goes back, so no part of an old title stays.
    BitBlt(cache.Dc(), kept.left, kept.top, RectWidth(kept), RectHeight(kept), background.Dc(), 0, 0, SRCCOPY);
  }

  const RECT& rect = caption.textRect;
  if (RectWidth(rect) > 0 && RectHeight(rect) > 0) {
    GdipCanvas canvas;
    if (canvas.FromHdc(cache.Dc(), nullptr, 0, window, 0)) {
      Gdiplus::GpGraphics* graphics = canvas.GetGraphics();
      flat::GdipSetTextRenderingHint(graphics, Gdiplus::TextRenderingHintAntiAliasGridFit);
      // Nothing of the title lands outside what the next caption redraw puts back.
      flat::GdipSetClipRectI(graphics, rect.left, rect.top, RectWidth(rect), RectHeight(rect),
                             Gdiplus::CombineModeReplace);
      const OwnedGdipStringFormat format = CaptionFormat();
      const std::string title = GetTitle();
      const float size = static_cast<float>(caption.fontSize);
      // The library's font sits one pixel high in its line.
      const float top = static_cast<float>(rect.top) - (caption.fontName == LibraryFontName ? 1.0f : 0.0f);
      const Gdiplus::RectF layout(static_cast<float>(rect.left), top, static_cast<float>(RectWidth(rect)),
                                  size + kLayoutLineExtra);
      if (caption.glow) {
        GlowTextOptions options;
        options.blur = caption.glowRadius;
        options.fontName = caption.fontName;
        options.fontStyle = caption.fontStyle;
        options.fontSize = size;
        options.format = format.get();
        options.useFormat = format != nullptr;
        DrawGlowText(canvas, title, layout, caption.fontColor, caption.glowColor, options);
      } else {
        const OwnedGdipFont font = CreateGdipFont(caption.fontName, size, caption.fontStyle, Gdiplus::UnitWorld);
        const OwnedGdipBrush brush = NewSolidBrush(ColorToArgb(caption.fontColor, kTextAlpha));
        if (font && brush) canvas.DrawString(title, font.get(), brush.get(), layout, format.get());
      }
      flat::GdipResetClip(graphics);
      canvas.Release();
    }
  }
  if (!inRedraw) RepaintFromCache(window);
}
