// The caret: a one-pixel line over the last finished frame, blinking every 500 ms while the
// box has the focus. A blink restores and presents only the caret's own pixels. The copy of
// the frame is made when the caret first shows and goes with the focus: the boxes of a window
// that nobody types into hold no second picture of themselves.

#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <cmath>

#include "ui/core/component_registry.h"
#include "ui/drawing/argb_color.h"
#include "ui/drawing/gdip_owners.h"
#include "ui/drawing/glow_text.h"
#include "ui/textbox/text_box.h"

using namespace Gdiplus::DllExports;

namespace {

constexpr int kBlinkInterval = 500;

}  // namespace

RECT TextBox::PaintCaretLine(HDC surface) {
  const float x = caret_.x, y = caret_.y;
  // A glowing font's halo reaches one pixel further down.
  const float length = static_cast<float>(caret_.height + (GetFont().glowOn ? 2 : 1));
  GdipCanvas canvas;
  if (!canvas.FromHdc(surface)) return {};
  Gdiplus::GpGraphics* graphics = canvas.GetGraphics();
  GdipSetTextRenderingHint(graphics, Gdiplus::TextRenderingHintAntiAliasGridFit);
  Gdiplus::GpPen* made = nullptr;
  GdipCreatePen1(ColorToArgb(look_.caretColor, static_cast<uint8_t>(look_.caretAlpha)), 1, Gdiplus::UnitPixel, &made);
  const OwnedGdipPen pen(made);
  if (pen) canvas.DrawLine(pen.get(), x, y, x, y + length);
  canvas.Release();
  // Every pixel the line can touch, with a margin for smoothing.
  const int left = static_cast<int>(std::floor(x)) - 1, top = static_cast<int>(std::floor(y)) - 1;
  RECT pixels{left, top, static_cast<int>(std::ceil(x)) + 2, static_cast<int>(std::ceil(y + length)) + 2};
  const RECT whole{0, 0, Width(), Height()};
  IntersectRect(&pixels, &pixels, &whole);
  return pixels;
}

void TextBox::KeepFrame(HDC surface) {
  if (!drawing_.backBuffer || drawing_.backBuffer.Width() != Width() || drawing_.backBuffer.Height() != Height())
    drawing_.backBuffer = CreateSurfaceDc();
  if (drawing_.backBuffer) BitBlt(drawing_.backBuffer.Dc(), 0, 0, Width(), Height(), surface, 0, 0, SRCCOPY);
}

void TextBox::ReleaseKeptFrame() {
  if (IsRectEmpty(&drawing_.caretPixels)) drawing_.backBuffer = {};
}

void TextBox::DrawCaret() {
  HDC surface = SurfaceDc();
  if (!surface) return;
  // A surface without a caret on it is the finished frame itself.
  if (!drawing_.backBuffer && drawing_.caretShown && IsRectEmpty(&drawing_.caretPixels)) KeepFrame(surface);
  if (!drawing_.backBuffer) return;
  SelectClipRgn(surface, nullptr);
  RECT changed = drawing_.caretPixels;
  if (!IsRectEmpty(&changed))
    BitBlt(surface, changed.left, changed.top, changed.right - changed.left, changed.bottom - changed.top,
           drawing_.backBuffer.Dc(), changed.left, changed.top, SRCCOPY);
  drawing_.caretPixels = {};
  if (drawing_.caretShown && caret_.height > 0) {
    drawing_.caretPixels = PaintCaretLine(surface);
    UnionRect(&changed, &changed, &drawing_.caretPixels);
  }
  if (!IsRectEmpty(&changed)) PresentPart(changed);
}

int TextBox::StartCaretBlink() {
  drawing_.caretShown = true;
  if (drawing_.caretTimer != 0) StopTimer(drawing_.caretTimer);
  drawing_.caretTimer = 0;
  DrawCaret();
  if (!RegistryEntryOf(GetHostWindow())) return 0;
  if (!IsFocused()) {
    StopCaretBlink();
    return 0;
  }
  drawing_.caretTimer = StartTimer(kBlinkInterval);
  return static_cast<int>(drawing_.caretTimer);
}

void TextBox::StopCaretBlink() {
  if (drawing_.caretTimer != 0) StopTimer(drawing_.caretTimer);
  drawing_.caretTimer = 0;
  drawing_.caretShown = false;
  DrawCaret();
  if (!IsFocused()) ReleaseKeptFrame();
}

void TextBox::StopDrawing() {
  if (drawing_.caretTimer != 0) StopTimer(drawing_.caretTimer);
  drawing_ = {};
}

// ---- The font ----

void TextBox::SetFont(const FontSettings& settings) {
  const FontRecord now = GetFont();
  const FontSettings full{.name = LibraryFontName,
                          .colour = settings.colour.value_or(now.colour),
                          .size = settings.size.value_or(now.size),
                          .style = settings.style.value_or(now.style),
                          .glowOn = settings.glowOn.value_or(now.glowOn),
                          .glowColour = settings.glowColour.value_or(now.glowColour),
                          .glowRadius = settings.glowRadius.value_or(now.glowRadius)};
  // The font notice measures the text again when the font changed and lays it out again.
  SetFontAttributes(full);
}
