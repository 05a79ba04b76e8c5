// The caption: the title the form draws itself in its top-left corner, after an optional
// icon, in a font of its own.

#include "ui/forms/form_caption.h"

#include <algorithm>
#include <cmath>

#include "ui/core/component_registry.h"
#include "ui/drawing/argb_color.h"
#include "ui/drawing/dc_canvas.h"
#include "ui/drawing/gdip_owners.h"
#include "ui/drawing/glow_text.h"
#include "ui/drawing/text_measure.h"
#include "ui/drawing/string_formats.h"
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

}  // namespace

void FormCaption::TakeSettings(const FormSettings& settings) {
  kept_.zoneHeight = settings.captionHeight == 0 ? -1 : settings.captionHeight;
  state_.shown = settings.captionShown.value_or(true);
  state_.iconBytes = settings.captionIcon;
  kept_.iconRect = settings.iconRect;
}

void FormCaption::TakeEmbedSettings(bool shown, int captionHeight) {
  state_.shown = shown;
  kept_.zoneHeight = captionHeight == 0 ? -1 : captionHeight;
}

int FormCaption::CaptionHeight(std::optional<int> value) {
  if (value && *value != 0) kept_.zoneHeight = *value;
  return kept_.zoneHeight;
}

void FormCaption::SetCaptionFont(const std::string& name, std::optional<COLORREF> color, std::optional<int> size,
                              std::optional<int> style, std::optional<bool> glow, std::optional<COLORREF> glowColor,
                              std::optional<int> glowRadius, bool redraw) {
  state_.fontName = name.empty() ? LibraryFontName : name;
  if (color) state_.fontColor = *color;
  if (size) state_.fontSize = *size;
  if (style) state_.fontStyle = *style;
  if (glow) state_.glow = *glow;
  if (glowColor) state_.glowColor = *glowColor;
  if (glowRadius) kept_.glowRadius = *glowRadius;
  if (state_.fontSize < 1) state_.fontSize = kDefaultFontSize;
  if (redraw && RegistryIndexOf(form_.WindowHandle()) >= 1) DrawCaptionText(false);
}

int FormCaption::MeasureCaptionText(int* height) const {
  return MeasureText(form_.GetTitle(), state_.fontName, static_cast<float>(state_.fontSize), state_.fontStyle, nullptr,
                     height);
}

int FormCaption::LayoutCaptionText() {
  const int borderWidth = form_.Frame().BorderWidth();
  const int margin = std::max(borderWidth, kMinimumMargin);
  RECT& rect = state_.textRect;
  rect.top = margin + kCaptionInset;
  if (state_.iconBytes.empty()) {
    rect.left = margin + kCaptionInset;
  } else {
    // The text starts where it is drawn, right of the icon.
    const Gdiplus::RectF& icon = ResolveIconRect(kept_.iconRect, borderWidth);
    rect.left = static_cast<LONG>(std::lround(icon.X + icon.Width)) + kIconGap;
  }
  // A title that is not drawn is not measured either: the first measuring loads the font, tens
  // of milliseconds that a form without a caption need not pay. The first redraw that shows
  // the caption lays it out again.
  state_.textMeasured = state_.shown;
  rect.right = rect.left + (state_.textMeasured ? MeasureCaptionText() : 0);
  RECT client{};
  HWND window = form_.WindowHandle();
  if (window && GetClientRect(window, &client) && client.right > kButtonRoom)
    rect.right = std::min<LONG>(rect.right, std::max<LONG>(rect.left, client.right - kButtonRoom));
  rect.bottom = rect.top + state_.fontSize + kCaptionLineExtra;
  return rect.bottom;
}

void FormCaption::DrawIcon(GdipCanvas& canvas) {
  if (state_.iconBytes.empty()) return;
  const Gdiplus::RectF& at = ResolveIconRect(kept_.iconRect, form_.Frame().BorderWidth());
  if (state_.iconImageBytes != state_.iconBytes) {
    state_.iconImage.LoadFromBytes(state_.iconBytes);
    state_.iconImageBytes = state_.iconBytes;
  }
  if (Gdiplus::GpImage* image = state_.iconImage.GetImage()) canvas.DrawImageSized(image, at.X, at.Y, at.Width, at.Height);
  // Bytes that do not decode still count as drawn.
  kept_.iconDrawnMark = kIconDrawnMark;
}

void FormCaption::DrawCaptionText(bool inRedraw) {
  // The redraw has just kept what lies under the text rectangle.
  if (inRedraw) state_.backgroundRect = state_.textRect;
  if (!state_.shown) return;
  HWND window = form_.WindowHandle();
  const MemoryDc& cache = form_.Painting().BackgroundCache();
  if (!window || !cache) return;

  if (!inRedraw) {
    LayoutCaptionText();
    const RECT& under = state_.backgroundRect;
    const MemoryDc& background = state_.background;
    if (!background || background.Width() != RectWidth(under) || background.Height() != RectHeight(under) ||
        !Contains(under, state_.textRect)) {
      // What was kept does not reach under the new text: the whole form is drawn again,
      // which keeps the background under it anew.
      form_.Painting().Redraw(true, false);
      return;
    }
    // Exactly what was kept goes back, so no part of an old title stays.
    BitBlt(cache.Dc(), under.left, under.top, RectWidth(under), RectHeight(under), background.Dc(), 0, 0, SRCCOPY);
  }

  const RECT& rect = state_.textRect;
  if (RectWidth(rect) > 0 && RectHeight(rect) > 0) {
    GdipCanvas canvas;
    if (canvas.FromHdc(cache.Dc(), nullptr, 0, window, 0)) {
      Gdiplus::GpGraphics* graphics = canvas.GetGraphics();
      flat::GdipSetTextRenderingHint(graphics, Gdiplus::TextRenderingHintAntiAliasGridFit);
      // Nothing of the title lands outside what the next caption redraw puts back.
      flat::GdipSetClipRectI(graphics, rect.left, rect.top, RectWidth(rect), RectHeight(rect),
                             Gdiplus::CombineModeReplace);
      const OwnedGdipStringFormat format = NewOneLineFormat(Gdiplus::StringAlignmentNear);
      const std::string title = form_.GetTitle();
      const float size = static_cast<float>(state_.fontSize);
      // The library's font sits one pixel high in its line.
      const float top = static_cast<float>(rect.top) - (state_.fontName == LibraryFontName ? 1.0f : 0.0f);
      const Gdiplus::RectF layout(static_cast<float>(rect.left), top, static_cast<float>(RectWidth(rect)),
                                  size + kLayoutLineExtra);
      if (state_.glow) {
        GlowTextOptions options;
        options.blur = kept_.glowRadius;
        options.fontName = state_.fontName;
        options.fontStyle = state_.fontStyle;
        options.fontSize = size;
        options.format = format.get();
        options.useFormat = format != nullptr;
        DrawGlowText(canvas, title, layout, state_.fontColor, state_.glowColor, options);
      } else {
        const OwnedGdipFont font = CreateGdipFont(state_.fontName, size, state_.fontStyle, Gdiplus::UnitWorld);
        const OwnedGdipBrush brush = NewSolidBrush(ColorToArgb(state_.fontColor, kTextAlpha));
        if (font && brush) canvas.DrawString(title, font.get(), brush.get(), layout, format.get());
      }
      flat::GdipResetClip(graphics);
      canvas.Release();
    }
  }
  if (!inRedraw) form_.Painting().RepaintFromCache(window);
}

void FormCaption::KeepBackgroundUnderText(HDC cache) {
  if (!state_.shown) {
    state_.background.Reset();  // no title to put back
    return;
  }
  if (!state_.textMeasured) LayoutCaptionText();
  const RECT& text = state_.textRect;
  state_.background = CreateBitmapDC(RectWidth(text), RectHeight(text));
  AlphaBlendPerPixel(state_.background.Dc(), 0, 0, RectWidth(text), RectHeight(text), cache, text.left, text.top,
                     RectWidth(text), RectHeight(text), 255);
}

FormAnswer FormCaption::OnSetText(const FormMessage&) {
  DrawCaptionText(false);
  return std::nullopt;
}
