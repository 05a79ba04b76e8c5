#include "ui/controls/link_label.h"

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>

#include "app/shell/text.h"
#include "ui/core/component_registry.h"
#include "ui/core/private_messages.h"
#include "ui/drawing/argb_color.h"
#include "ui/drawing/gdip_owners.h"
#include "ui/drawing/glow_text.h"
#include "ui/drawing/rounded_rect_path.h"
#include "ui/drawing/string_formats.h"

using namespace Gdiplus::DllExports;

namespace {

constexpr uint8_t kTextAlpha = 254;
constexpr uint8_t kFrameAlpha = 150;
constexpr int kPlainFrameWidth = 2;
constexpr int kHandCursor = 12;

// The frame, background and text share one rectangle: the control inset by the border.
Gdiplus::RectF Inside(int border, int width, int height) {
  return Gdiplus::RectF(static_cast<float>(border), static_cast<float>(border), static_cast<float>(width - 2 * border),
                        static_cast<float>(height - 2 * border));
}

OwnedGdipPath BackgroundPath(const Gdiplus::RectF& inside, int radius, bool rounded) {
  Gdiplus::GpPath* made = nullptr;
  if (GdipCreatePath(Gdiplus::FillModeAlternate, &made) != Gdiplus::Ok) return nullptr;
  OwnedGdipPath path(made);
  if (rounded)
    AddRoundedRectPath(path.get(), inside.X, inside.Y, inside.Width, inside.Height, static_cast<float>(radius));
  else
    GdipAddPathRectangle(path.get(), inside.X, inside.Y, inside.Width, inside.Height);
  return path;
}

void Outline(GdipCanvas& canvas, Gdiplus::GpPath* path, COLORREF color) {
  Gdiplus::GpPen* pen = nullptr;
  if (GdipCreatePen1(ColorToArgb(color, kFrameAlpha), 1, Gdiplus::UnitPixel, &pen) != Gdiplus::Ok) return;
  const OwnedGdipPen owned(pen);
  GdipDrawPath(canvas.GetGraphics(), pen, path);
}

}  // namespace

int LinkLabel::Create(HWND host, const LinkLabelCreateOptions& options) {
  if (componentIndex >= 1) return componentIndex;
  if (RegistryIndexOf(host) < 1) return 0;
  state.openOnClick = true;
  state.target = options.target;
  state.hotColor = options.hotColor;
  state.visitedColor = options.visitedColor;
  if (options.style && options.style->IsConfigured()) {
    state.borderWidth = options.style->GetBorderWidth();
    state.cornerRadius = options.style->GetCornerRadius();
  } else if (options.frame) {
    state.borderWidth = kPlainFrameWidth;
    state.cornerRadius = 0;
    state.borderColor = options.frameColor;
  } else {
    state.borderWidth = 0;
    state.cornerRadius = 0;
  }
  const int index = UiControl::Create(host, {.place = options.place.WithDefaultSize(150, 25),
                                             .caption = options.caption,
                                             .backColor = options.backColor,
                                             .backAlpha = options.backAlpha,
                                             .focusable = true,
                                             .visible = true,
                                             .disabled = false,
                                             .style = options.style,
                                             .kind = kKindLinkLabel,
                                             .borderWidth = state.borderWidth,
                                             .cornerRadius = state.cornerRadius});
  if (index >= 1) SetCursor(kHandCursor);
  return index;
}

std::string LinkLabel::Target(std::optional<std::string> text) {
  if (text) state.target = std::move(*text);
  return state.target;
}

std::string LinkLabel::ExtraText(std::optional<std::string> text) {
  if (text) state.extraText = std::move(*text);
  return state.extraText;
}

int LinkLabel::Open() {
  if (!state.visited) {
    state.visited = true;
    Redraw();
  }
  if (state.openOnClick && !state.target.empty()) OpenUrlInShell(state.target);
  return 1;
}

void LinkLabel::SetColors(std::optional<COLORREF> fontColor, std::optional<COLORREF> hot,
                          std::optional<COLORREF> followed) {
  SetFont({.colour = fontColor.value_or(GetFont().colour)});
  if (hot) state.hotColor = *hot;
  if (followed) state.visitedColor = *followed;
  Redraw();
}

std::string LinkLabel::ResetLink() {
  state = {};
  return {};
}

bool LinkLabel::EnableClick(int on) {
  clicksOff = (on & 1) == 0;
  return clicksOff;
}

void LinkLabel::OnClick() {
  if (clicksOff) return;
  if (clickRoutine) {
    const UserRoutine call = clickRoutine;  // the routine may replace itself while it runs
    if (CallRoutineWithArgs(call, {reinterpret_cast<intptr_t>(hostWindow), componentIndex}) != 1) return;
  }
  Open();
}

void LinkLabel::OnClickNotice() { OnClick(); }

std::optional<intptr_t> LinkLabel::HandleMessage(HWND, UINT message, WPARAM, LPARAM) {
  switch (message) {
    case WM_DESTROY: ResetLink(); break;
    case WM_MOUSEHOVER:
      state.hot = true;
      Redraw();
      break;
    case WM_MOUSELEAVE:
      state.hot = false;
      Redraw();
      break;
    default: break;
  }
  return std::nullopt;
}

COLORREF LinkLabel::TextColor(const FontRecord& font) const {
  if (state.hot) return state.hotColor;
  if (state.visited) return state.visitedColor;
  return font.colour;
}

void LinkLabel::DrawContent(GdipCanvas& canvas) {
  Gdiplus::GpGraphics* graphics = canvas.GetGraphics();
  if (!graphics) return;
  const FontRecord font = GetFont();
  StatePainter style;
  ApplyShadow(&style);
  SetDrawHookInfo(0, 0, 0, 0, "");

  const Gdiplus::RectF inside = Inside(state.borderWidth, width, height);
  const int radius = state.cornerRadius;
  const OwnedGdipPath background = BackgroundPath(inside, radius, style.IsConfigured() && radius > 0);
  // -1 is no colour: no background at any alpha.
  const OwnedGdipBrush fill =
      BackColor() == kNoBackColor
          ? OwnedGdipBrush()
          : NewSolidBrush(ColorToArgb(static_cast<COLORREF>(BackColor()),
                                      static_cast<uint8_t>(std::clamp(GetBackAlpha(), 0, 255))));
  if (background && fill) GdipFillPath(graphics, fill.get(), background.get());

  if (textRenderingHint == 0) textRenderingHint = Gdiplus::TextRenderingHintAntiAliasGridFit;
  GdipSetTextRenderingHint(graphics, static_cast<Gdiplus::TextRenderingHint>(textRenderingHint));

  const OwnedGdipStringFormat format = NewOneLineFormat(Gdiplus::StringAlignmentCenter);
  const COLORREF color = TextColor(font);
  if (format && font.glowOn) {
    GlowTextOptions options;
    options.blur = font.glowRadius;
    options.fontName = font.name;
    options.fontStyle = font.style;
    options.fontSize = static_cast<float>(font.size);
    options.format = format.get();
    options.useFormat = true;
    DrawGlowText(canvas, title, inside, color, font.glowColour, options);
  } else if (format) {
    // The size counts pixels: world units on the surface.
    const OwnedGdipFont gdipFont = CreateGdipFont(font.name, static_cast<float>(font.size), font.style);
    const OwnedGdipBrush brush = NewSolidBrush(ColorToArgb(color, kTextAlpha));
    if (gdipFont && brush) canvas.DrawString(title, gdipFont.get(), brush.get(), inside, format.get());
  }

  if (style.IsConfigured()) {
    style.SetTargetRect(0, 0, width, height);
    style.PaintNormal(canvas);
  } else if (state.borderWidth > 0) {
    if (background) Outline(canvas, background.get(), state.borderColor);
    const Gdiplus::RectF inner = Inside(state.borderWidth + 1, width, height);
    const OwnedGdipPath innerPath = BackgroundPath(inner, 0, false);
    if (innerPath) Outline(canvas, innerPath.get(), RGB(255, 255, 255));
  }
}
