#include "ui/controls/label.h"

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include "ui/core/component_registry.h"
#include "ui/drawing/argb_color.h"
#include "ui/drawing/gdip_owners.h"
#include "ui/drawing/glow_text.h"
#include "ui/drawing/rounded_rect_path.h"

using namespace Gdiplus::DllExports;

namespace {

constexpr uint8_t kTextAlpha = 254;

bool IsAlignment(int value) { return value >= kAlignNear && value <= kAlignFar; }

// Code page 936 never uses CR or LF as the second byte of a character, so the pairs are
// found byte by byte.
std::string JoinLines(const std::string& text) {
  std::string joined;
  joined.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      ++i;
      continue;
    }
    joined += text[i];
  }
  return joined;
}

OwnedGdipPath RoundedInside(const StatePainter& style, int width, int height) {
  Gdiplus::GpPath* made = nullptr;
  if (GdipCreatePath(Gdiplus::FillModeAlternate, &made) != Gdiplus::Ok) return nullptr;
  OwnedGdipPath path(made);
  const auto border = static_cast<float>(style.GetBorderWidth());
  AddRoundedRectPath(path.get(), border, border, static_cast<float>(width) - 2 * border,
                     static_cast<float>(height) - 2 * border, static_cast<float>(style.GetCornerRadius()));
  return path;
}

}  // namespace

int Label::Create(HWND host, const LabelCreateOptions& options) {
  if (componentIndex >= 1) return componentIndex;
  if (RegistryIndexOf(host) < 1) return 0;
  state.alignment = IsAlignment(options.alignment) ? options.alignment : kAlignNear;
  lineAlignment = IsAlignment(options.lineAlignment) ? options.lineAlignment : kAlignCenter;
  state.multiLine = options.multiLine;
  state.ellipsis = options.ellipsis;
  return UiControl::Create(host, {.place = options.place.WithDefaultSize(100, 30),
                                  .caption = options.caption,
                                  .backColor = options.backColor,
                                  .backAlpha = options.backAlpha,
                                  .focusable = options.focusable,
                                  .visible = true,
                                  .disabled = false,
                                  .style = options.style,
                                  .kind = kKindLabel});
}

int Label::Alignment(std::optional<int> value) {
  if (value && IsAlignment(*value)) {
    state.alignment = *value;
    Redraw();
  }
  return state.alignment;
}

int Label::LineAlignment(std::optional<int> value) {
  if (value && IsAlignment(*value)) {
    lineAlignment = *value;
    Redraw();
  }
  return lineAlignment;
}

void Label::ResetLabel() { state = {}; }

std::optional<intptr_t> Label::HandleMessage(HWND, UINT message, WPARAM, LPARAM) {
  if (message == WM_DESTROY) ResetLabel();
  return std::nullopt;
}

void Label::DrawContent(GdipCanvas& canvas) {
  Gdiplus::GpGraphics* graphics = canvas.GetGraphics();
  if (!graphics) return;
  const FontRecord font = GetFont();
  StatePainter style;
  ApplyShadow(&style);
  GdipSetTextRenderingHint(graphics, Gdiplus::TextRenderingHintAntiAliasGridFit);
  SetDrawHookInfo(0, 0, 0, 0, "");

  // A frame style keeps the background and the text inside its rounded border.
  OwnedGdipPath inside;
  if (style.IsConfigured()) {
    inside = RoundedInside(style, width, height);
    if (inside) GdipSetClipPath(graphics, inside.get(), Gdiplus::CombineModeReplace);
  }
  UiControl::DrawContent(canvas);
  if (style.IsConfigured()) {
    GdipResetClip(graphics);
    style.SetTargetRect(0, 0, width, height);
    if (IsDisabled()) style.PaintDisabled(canvas);
    else if (IsHot()) style.PaintHover(canvas);
    else style.PaintNormal(canvas);
    if (inside) GdipSetClipPath(graphics, inside.get(), Gdiplus::CombineModeReplace);
  }
  DrawCaption(canvas, font);
}

void Label::DrawCaption(GdipCanvas& canvas, const FontRecord& font) {
  Gdiplus::GpStringFormat* made = nullptr;
  if (GdipCreateStringFormat(0, LANG_NEUTRAL, &made) != Gdiplus::Ok) return;
  const OwnedGdipStringFormat format(made);
  std::string text = title;
  if (state.ellipsis) GdipSetStringFormatTrimming(format.get(), Gdiplus::StringTrimmingEllipsisCharacter);
  if (!state.multiLine) {
    GdipSetStringFormatFlags(format.get(), Gdiplus::StringFormatFlagsNoWrap |
                                               Gdiplus::StringFormatFlagsMeasureTrailingSpaces |
                                               Gdiplus::StringFormatFlagsLineLimit);
    GdipSetStringFormatTrimming(format.get(), Gdiplus::StringTrimmingEllipsisCharacter);
    text = JoinLines(text);
  }
  const auto horizontal = static_cast<Gdiplus::StringAlignment>(state.alignment);
  const auto vertical = static_cast<Gdiplus::StringAlignment>(lineAlignment);
  GdipSetStringFormatAlign(format.get(), horizontal);
  GdipSetStringFormatLineAlign(format.get(), vertical);

  const Gdiplus::RectF layout(0, 0, static_cast<float>(width), static_cast<float>(height));
  if (font.glowOn) {
    GlowTextOptions options;
    options.blur = font.glowRadius;
    options.fontName = font.name;
    options.fontStyle = font.style;
    options.fontSize = static_cast<float>(font.size);
    options.alignment = horizontal;
    options.lineAlignment = vertical;
    options.format = format.get();
    options.useFormat = true;
    DrawGlowText(canvas, text, layout, font.colour, font.glowColour, options);
    return;
  }
  // The size counts pixels: world units on the surface.
  const OwnedGdipFont gdipFont = CreateGdipFont(font.name, static_cast<float>(font.size), font.style);
  const OwnedGdipBrush brush = NewSolidBrush(ColorToArgb(font.colour, kTextAlpha));
  if (gdipFont && brush) canvas.DrawString(text, gdipFont.get(), brush.get(), layout, format.get());
}
