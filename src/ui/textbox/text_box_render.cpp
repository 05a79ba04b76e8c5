// Drawing of the text box: one frame into the component surface (background, frame style or
// border, selection band, the visible lines, the image beside the text), kept as the back
// buffer the caret is drawn over. Only visible lines are drawn, of each only the characters
// that reach the text rectangle, in one driver-string call whose gradient brush colours the
// selected ones.

#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <cmath>

#include "ui/core/component_registry.h"
#include "ui/core/component_rendering.h"
#include "ui/drawing/argb_color.h"
#include "ui/drawing/dc_canvas.h"
#include "ui/drawing/float_truncation.h"
#include "ui/drawing/gdip_owners.h"
#include "ui/drawing/glow_text.h"
#include "ui/drawing/rounded_rect_path.h"
#include "ui/textbox/text_box.h"

using namespace Gdiplus::DllExports;

namespace {

constexpr uint8_t kTextAlpha = 254;
constexpr uint8_t kBorderAlpha = 200;
constexpr double kTolerance = 1e-7;
constexpr int kDefaultGlowRadius = 4;
constexpr float kDefaultGlowFontSize = 12.0f;

// A clip for a frame whose scroll bar stands at the right: the two left corners cut by r/2,
// the right side straight.
void AddOpenBorderPath(Gdiplus::GpPath* path, int x, int y, int w, int h, int r) {
  GdipAddPathLineI(path, x + w, y, x + r / 2, y);
  GdipAddPathLineI(path, x, y + r / 2, x, y + h - r / 2);
  GdipAddPathLineI(path, x + r / 2, y + h, x + w, y + h);
}

void SetTextRenderingForFont(Gdiplus::GpGraphics* graphics, const std::string& fontName) {
  if (fontName == "仿宋") {
    GdipSetTextRenderingHint(graphics, Gdiplus::TextRenderingHintAntiAlias);
    GdipSetSmoothingMode(graphics, Gdiplus::SmoothingModeAntiAlias);
    GdipSetPixelOffsetMode(graphics, Gdiplus::PixelOffsetModeHighQuality);
    GdipSetCompositingQuality(graphics, Gdiplus::CompositingQualityAssumeLinear);
    GdipSetInterpolationMode(graphics, Gdiplus::InterpolationModeHighQuality);
    return;
  }
  GdipSetTextRenderingHint(graphics, Gdiplus::TextRenderingHintAntiAliasGridFit);
  if (fontName == LibraryFontName) GdipSetSmoothingMode(graphics, Gdiplus::SmoothingModeAntiAlias);
}

void SetHaloQuality(Gdiplus::GpGraphics* graphics) {
  GdipSetSmoothingMode(graphics, Gdiplus::SmoothingModeAntiAlias);
  GdipSetInterpolationMode(graphics, Gdiplus::InterpolationModeHighQualityBicubic);
  GdipSetCompositingQuality(graphics, Gdiplus::CompositingQualityAssumeLinear);
  GdipSetPixelOffsetMode(graphics, Gdiplus::PixelOffsetModeHalf);
}

struct GlowLine {
  std::wstring_view text;
  const PointList* points = nullptr;
  COLORREF textColor = 0;
  COLORREF glowColor = 0;
  int radius = kDefaultGlowRadius;
  std::string fontName;
  int fontStyle = 0;
  float fontSize = kDefaultGlowFontSize;
};

// The line's characters in the glow colour, shrunk by the radius and stretched back over the
// whole control into a soft halo, then the text sharp on top. A radius below 1 has no halo to
// spread: the text is drawn sharp only.
void DrawTextWithEffect(GdipCanvas& canvas, int width, int height, const GlowLine& line) {
  const std::string& family = line.fontName.empty() ? LibraryFontName : line.fontName;
  const OwnedGdipFont font = CreateGdipFont(family, line.fontSize, line.fontStyle, Gdiplus::UnitPixel);
  if (!font || width < 1 || height < 1) return;
  const int k = line.radius;
  if (k >= 1 && width / k >= 1 && height / k >= 1) {
    const OwnedGdipBitmap glyphs = NewArgbBitmap(width, height);
    const OwnedGdipBitmap shrunk = NewArgbBitmap(width / k, height / k);
    const OwnedGdipBrush glow = NewSolidBrush(ColorToArgb(line.glowColor, kTextAlpha));
    if (glyphs && shrunk && glow) {
      GdipCanvas big;
      if (big.FromImage(glyphs.get())) {
        GdipSetTextRenderingHint(big.GetGraphics(), Gdiplus::TextRenderingHintAntiAliasGridFit);
        big.DrawDriverStringW(line.text, font.get(), glow.get(), *line.points);
        GdipCanvas small;
        if (small.FromImage(shrunk.get())) {
          SetHaloQuality(small.GetGraphics());
          GdipDrawImageRectI(small.GetGraphics(), glyphs.get(), 0, 0, width / k, height / k);
          small.Release();
        }
        SetHaloQuality(big.GetGraphics());
        GdipDrawImageRectI(big.GetGraphics(), shrunk.get(), 1, 1, width, height);
        big.Release();
      }
      GdipSetTextRenderingHint(canvas.GetGraphics(), Gdiplus::TextRenderingHintAntiAliasGridFit);
      GdipDrawImageRectI(canvas.GetGraphics(), glyphs.get(), 0, 0, width, height);
    }
  }
  GdipSetTextRenderingHint(canvas.GetGraphics(), Gdiplus::TextRenderingHintAntiAliasGridFit);
  const OwnedGdipBrush sharp = NewSolidBrush(ColorToArgb(line.textColor, kTextAlpha));
  if (sharp) canvas.DrawDriverStringW(line.text, font.get(), sharp.get(), *line.points);
}

// The surface's own pixels as a GDI+ bitmap: drawing goes straight into its memory, far
// cheaper than through its device context. Nothing when the surface is clipped (an
// invalidation draws through the device context, which honours the clip).
OwnedGdipBitmap WrapSurface(HDC surface) {
  HRGN clip = CreateRectRgn(0, 0, 0, 0);
  const int clipped = GetClipRgn(surface, clip);
  DeleteObject(clip);
  DIBSECTION dib{};
  const auto bitmap = static_cast<HBITMAP>(GetCurrentObject(surface, OBJ_BITMAP));
  if (clipped != 0 || GetObjectW(bitmap, sizeof(dib), &dib) != sizeof(dib) || !dib.dsBm.bmBits ||
      dib.dsBm.bmBitsPixel != 32)
    return OwnedGdipBitmap(nullptr);
  GdiFlush();
  const int w = dib.dsBm.bmWidth, h = dib.dsBm.bmHeight;
  auto* bits = static_cast<BYTE*>(dib.dsBm.bmBits);
  const bool bottomUp = dib.dsBmih.biHeight > 0;
  BYTE* top = bottomUp ? bits + static_cast<std::size_t>(h - 1) * w * 4 : bits;
  Gdiplus::GpBitmap* made = nullptr;
  if (GdipCreateBitmapFromScan0(w, h, bottomUp ? -4 * w : 4 * w, PixelFormat32bppPARGB, top, &made) != Gdiplus::Ok)
    return OwnedGdipBitmap(nullptr);
  return OwnedGdipBitmap(made);
}

}  // namespace

void TextBox::Paint(PaintReason reason, intptr_t, intptr_t) { Render(reason); }

void TextBox::Render(PaintReason reason) {
  if (reason != PaintReason::Render && reason != PaintReason::Redraw) return;
  if (CaptureRequested()) {
    // The control base encodes DrawContent: no image, no draw hook, nothing presented, and
    // the back buffer stays the last frame's.
    UiControl::Paint(reason);
    return;
  }
  HDC surface = BeginPaint(reason);
  drawing_.caretPixels = {};
  if (!surface) return;
  GdipCanvas canvas;
  const OwnedGdipBitmap pixels = WrapSurface(surface);
  if (pixels && canvas.FromImage(pixels.get())) {
    const HWND host = GetHostWindow();
    canvas.SetTarget(surface, host, GetRegistryIndex(), GetComponentIndex());
  } else {
    canvas.FromHdc(surface, nullptr, GetComponentIndex(), GetHostWindow());
  }
  if (!canvas.GetGraphics()) return;
  DrawFrame(canvas);

  if (const int imageWidth = image_.GetWidth(); imageWidth > 0) {
    int w = imageWidth, h = image_.GetHeight();
    const int textHeight = metrics_.TextHeight();
    if (h > textHeight + kTolerance) w = h = textHeight;
    const int y = static_cast<int>(std::floor(metrics_.textRect.top + (textHeight - h) / 2.0));
    GdipFlush(canvas.GetGraphics(), Gdiplus::FlushIntentionSync);
    DcCanvas target;
    target.SetDc(surface);
    target.DrawImageStretched(image_, frame_.borderWidth + 1, y, w, h);
    target.SetDc(nullptr);
  }

  const ComponentRecord* record = RegistryEntryOf(GetHostWindow())
                                      ? RegistryEntryOf(GetHostWindow())->Component(GetComponentIndex())
                                      : nullptr;
  if (record && record->glow.size > 0) {
    // The glow frame replaces the surface, and with it the DC this canvas draws on.
    canvas.Release();
    DrawComponentAndHook(GetHostWindow(), GetDrawHook(), GetDrawHookEnabled() ? 1 : 0, GetComponentIndex(), nullptr,
                         surface);
    surface = SurfaceDc();
  } else {
    DrawComponentAndHook(GetHostWindow(), GetDrawHook(), GetDrawHookEnabled() ? 1 : 0, GetComponentIndex(),
                         canvas.GetGraphics(), surface);
    canvas.Release();
  }
  if (!surface) return;
  // Only a box whose caret shows, or that has the focus, keeps its frame for the caret.
  if (drawing_.backBuffer || drawing_.caretShown) KeepFrame(surface);
  // A frame drawn while the caret blinks keeps it: typing and hover repaints never hide it
  // until the next tick.
  if (drawing_.caretShown && drawing_.caretTimer != 0) drawing_.caretPixels = PaintCaretLine(surface);
  if (reason == PaintReason::Redraw) Present();
}

void TextBox::DrawContent(GdipCanvas& canvas) { DrawFrame(canvas); }

void TextBox::DrawFrame(GdipCanvas& canvas) {
  Gdiplus::GpGraphics* graphics = canvas.GetGraphics();
  if (!graphics) return;
  const int w = Width(), h = Height();
  StatePainter painter;
  ApplyShadow(&painter);
  GdipSetTextRenderingHint(graphics, Gdiplus::TextRenderingHintAntiAliasGridFit);
  GdipSetSmoothingMode(graphics, Gdiplus::SmoothingModeHighQuality);
  Gdiplus::GpPath* made = nullptr;
  GdipCreatePath(Gdiplus::FillModeAlternate, &made);
  const OwnedGdipPath path(made);

  int radius = 0;
  if (painter.IsConfigured()) {
    frame_.borderWidth = painter.GetBorderWidth();
    radius = painter.GetCornerRadius();
    const int border = frame_.borderWidth;
    if (path) {
      AddRoundedRectPathI(path.get(), static_cast<float>(border), static_cast<float>(border), static_cast<float>(w - 2 * border),
                          static_cast<float>(h - 2 * border), radius);
      GdipSetClipPath(graphics, path.get(), Gdiplus::CombineModeReplace);
    }
  }
  frame_.cornerRadius = radius;

  const int32_t back = BackColor();
  // A fully transparent fill blends to nothing, and costs a pass over the whole box.
  if (back != kNoBackColor && GetBackAlpha() > 0) {
    const OwnedGdipBrush fill =
        NewSolidBrush(ColorToArgb(static_cast<COLORREF>(back), static_cast<uint8_t>(std::clamp(GetBackAlpha(), 0, 255))));
    if (fill) GdipFillRectangleI(graphics, fill.get(), 0, 0, w, h);
  }
  GdipResetClip(graphics);

  if (frame_.borderWidth > 0) {
    if (painter.IsConfigured()) {
      painter.SetTargetRect(0, 0, w, h);
      if (Disabled() != 0) painter.PaintDisabled(canvas);
      else if (IsFocused()) painter.PaintPressed(canvas);
      else if (IsHot()) painter.PaintHover(canvas);
      else painter.PaintNormal(canvas);
    } else {
      Gdiplus::GpPen* outer = nullptr;
      Gdiplus::GpPen* inner = nullptr;
      GdipCreatePen1(ColorToArgb(frame_.borderColor, kBorderAlpha), 1, Gdiplus::UnitPixel, &outer);
      GdipCreatePen1(ColorToArgb(look_.selectedTextColor, static_cast<uint8_t>(look_.selectedTextAlpha)), 1,
                     Gdiplus::UnitPixel, &inner);
      const OwnedGdipPen outerPen(outer), innerPen(inner);
      if (outerPen) GdipDrawRectangleI(graphics, outerPen.get(), 0, 0, w - 1, h - 1);
      if (innerPen) GdipDrawRectangleI(graphics, innerPen.get(), 1, 1, w - 3, h - 3);
    }
  }

  const RECT& text = metrics_.textRect;
  if (radius > 0 && path) {
    GdipResetPath(path.get());
    if (frame_.scrollBarShown)
      AddOpenBorderPath(path.get(), text.left, text.top, text.right - text.left, text.bottom - text.top, radius - 1);
    else
      AddRoundedRectPathI(path.get(), static_cast<float>(text.left), static_cast<float>(text.top),
                          static_cast<float>(text.right - text.left), static_cast<float>(text.bottom - text.top),
                          radius - 1);
    GdipSetClipPath(graphics, path.get(), Gdiplus::CombineModeReplace);
  } else {
    GdipSetClipRectI(graphics, text.left, text.top, text.right - text.left, text.bottom - text.top,
                     Gdiplus::CombineModeReplace);
  }

  if (const std::vector<RECT> band = SelectionBand(); !band.empty()) {
    Gdiplus::GpRegion* region = nullptr;
    GdipCreateRegion(&region);
    const OwnedGdipRegion owned(region);
    const OwnedGdipBrush fill =
        NewSolidBrush(ColorToArgb(look_.selectionColor, static_cast<uint8_t>(look_.selectionAlpha)));
    if (owned && fill) {
      GdipSetEmpty(owned.get());
      // One region: rows that overlap by the border's extra two pixels are not blended twice.
      for (const RECT& r : band) {
        const Gdiplus::Rect piece(r.left, r.top, r.right - r.left, r.bottom - r.top);
        GdipCombineRegionRectI(owned.get(), &piece, Gdiplus::CombineModeUnion);
      }
      GdipSetPixelOffsetMode(graphics, Gdiplus::PixelOffsetModeHighQuality);
      GdipFillRegion(graphics, fill.get(), owned.get());
      GdipSetPixelOffsetMode(graphics, Gdiplus::PixelOffsetModeDefault);
    }
  }

  if (!text_.document.IsEmpty() && visible_.firstParagraph >= 1) {
    const FontRecord font = GetFont();
    const OwnedGdipFont gdipFont = CreateGdipFont(font.name, static_cast<float>(font.size), font.style,
                                                  Gdiplus::UnitPixel);
    const int lastParagraph = std::min(visible_.lastParagraph, text_.document.Count());
    for (int p = visible_.firstParagraph; p <= lastParagraph; ++p) {
      const TextParagraph& paragraph = text_.document.At(p);
      const int firstLine = p == visible_.firstParagraph ? visible_.firstLine : 1;
      for (int l = std::max(1, firstLine); l <= paragraph.LineCount(); ++l) {
        // Lines further down only lie further below the text rectangle.
        if (GetLineRect(p, l).top > text.bottom) break;
        DrawLine(canvas, p, l, font, gdipFont.get());
      }
    }
  }
  GdipResetClip(graphics);
}

void TextBox::DrawLine(GdipCanvas& canvas, int paragraph, int line, const FontRecord& font, Gdiplus::GpFont* gdipFont) {
  const TextParagraph* held = text_.document.Find(paragraph);
  const TextLine* row = held ? held->Line(line) : nullptr;
  // An empty line has nothing to draw, and a width of 0 to divide by.
  if (!row || row->count < 1) return;
  const RECT r = GetLineRect(paragraph, line);
  const RECT& text = metrics_.textRect;
  if (text.bottom < r.top || text.right < r.left || r.right < text.left || r.bottom < text.top) return;
  // Only the characters that can reach the text rectangle are handed on: the platform draws a
  // run through buffers as wide as the run, so a long line drawn whole costs its whole length
  // in time and memory at every paint. A glyph may overhang its advance by up to an em, and a
  // halo spreads a few radii further.
  const int reach = TruncateToInt(std::ceil(metrics_.fontSize)) + (font.glowOn ? 4 * std::max(0, font.glowRadius) : 0);
  const auto [first, last] = CharactersWithin(text_.document, metrics_, paragraph, line, text.left - reach,
                                              text.right + reach);
  if (first > last) return;
  SetDrawHookInfo(paragraph, line, 0, 0, "段索引|行索引");

  const std::wstring_view characters = std::wstring_view(held->text).substr(
      static_cast<std::size_t>(row->first - 1 + first - 1), static_cast<std::size_t>(last - first + 1));
  std::vector<TextPointF> at;
  GetCharacterPoints(paragraph, line, at, first, last);
  PointList points;
  points.reserve(at.size());
  for (const TextPointF& p : at) points.emplace_back(p.x, p.y);

  const bool isDisabled = Disabled() != 0;
  const Gdiplus::ARGB textColor = isDisabled ? ColorToArgb(look_.disabledTextColor, static_cast<uint8_t>(look_.disabledTextAlpha))
                                           : ColorToArgb(font.colour, kTextAlpha);
  SetTextRenderingForFont(canvas.GetGraphics(), font.name);

  if (font.glowOn) {
    DrawTextWithEffect(canvas, Width(), Height(),
                       GlowLine{.text = characters,
                                .points = &points,
                                .textColor = isDisabled ? look_.disabledTextColor : font.colour,
                                .glowColor = font.glowColour,
                                .radius = font.glowRadius,
                                .fontName = font.name,
                                .fontStyle = font.style,
                                .fontSize = static_cast<float>(font.size)});
  } else if (gdipFont) {
    // The gradient runs over the characters drawn: over the whole line when all of them are,
    // and never so long that its fractions lose the selection's pixels.
    const int runLeft = GetCharacterX(paragraph, line, first, false);
    const int runRight = GetCharacterX(paragraph, line, last, true);
    float selectionStart = -1, selectionEnd = -1;
    SelectionStops(paragraph, line, runLeft, runRight, selectionStart, selectionEnd);
    OwnedGdipBrush brush;
    if (selectionStart >= -kTolerance && selectionEnd >= -kTolerance) {
      // Hard steps at the span's edges: one stroke colours selected and unselected characters.
      const Gdiplus::PointF from(static_cast<float>(runLeft - 1), static_cast<float>(r.top));
      const Gdiplus::PointF to(static_cast<float>(runRight), static_cast<float>(r.top));
      const Gdiplus::ARGB plain = ColorToArgb(font.colour, kTextAlpha);
      const Gdiplus::ARGB selected = ColorToArgb(look_.selectedTextColor, static_cast<uint8_t>(look_.selectedTextAlpha));
      Gdiplus::GpLineGradient* gradient = nullptr;
      if (GdipCreateLineBrush(&from, &to, plain, plain, Gdiplus::WrapModeTile, &gradient) == Gdiplus::Ok) {
        brush.reset(gradient);
        const Gdiplus::ARGB colours[6] = {plain, plain, selected, selected, plain, plain};
        const Gdiplus::REAL positions[6] = {0.0f, selectionStart, selectionStart, selectionEnd, selectionEnd, 1.0f};
        GdipSetLinePresetBlend(gradient, colours, positions, 6);
      }
    } else {
      brush = NewSolidBrush(textColor);
    }
    if (brush) canvas.DrawDriverStringW(characters, gdipFont, brush.get(), points);
  }
  SetDrawHookInfo(0, 0, 0, 0, {});
}

// ---- The selection in a line ----

bool TextBox::SelectedInLine(int paragraph, int line, int& first, int& last) const {
  const TextParagraph* held = text_.document.Find(paragraph);
  const TextLine* row = held ? held->Line(line) : nullptr;
  if (!row || row->count < 1) return false;
  const auto [from, to] = text_.selection.RangeIn(paragraph, held->Length());
  // Offsets [from, to) select characters from + 1 .. to of the paragraph.
  const int firstSelected = std::max(from + 1, row->first), lastSelected = std::min(to, row->last);
  if (firstSelected > lastSelected) return false;
  first = firstSelected - row->first + 1;
  last = lastSelected - row->first + 1;
  return true;
}

// Fractions along a gradient that runs from one pixel left of `left` to `right`.
bool TextBox::SelectionStops(int paragraph, int line, int left, int right, float& start, float& end) const {
  int first = 0, last = 0;
  if (!SelectedInLine(paragraph, line, first, last)) return false;
  const float span = static_cast<float>(right - left + 1);
  start = std::clamp((GetCharacterX(paragraph, line, first, false) - (left - 1)) / span, 0.0f, 1.0f);
  end = std::clamp((GetCharacterX(paragraph, line, last, true) - (left - 1)) / span, 0.0f, 1.0f);
  return true;
}

float TextBox::GetSelectionStartInLine(int paragraph, int line) const {
  const RECT r = GetLineRect(paragraph, line);
  float start = -1, end = -1;
  return SelectionStops(paragraph, line, r.left, r.right, start, end) ? start : -1;
}

float TextBox::GetSelectionEndInLine(int paragraph, int line) const {
  const RECT r = GetLineRect(paragraph, line);
  float start = -1, end = -1;
  return SelectionStops(paragraph, line, r.left, r.right, start, end) ? end : -1;
}

std::vector<RECT> TextBox::SelectionBand() const {
  std::vector<RECT> band;
  const TextSelection& selection = text_.selection;
  if (selection.IsEmpty() || text_.document.IsEmpty() || visible_.firstParagraph < 1) return band;
  const int lastParagraph = std::min(visible_.lastParagraph, text_.document.Count());
  if (selection.start.paragraph > lastParagraph || selection.end.paragraph < visible_.firstParagraph) return band;
  const RECT& text = metrics_.textRect;
  const int extra = frame_.borderWidth >= 1 ? 2 : 0;
  const int from = std::max(visible_.firstParagraph, selection.start.paragraph);
  const int to = std::min(lastParagraph, selection.end.paragraph);
  for (int p = from; p <= to; ++p) {
    const TextParagraph& paragraph = text_.document.At(p);
    const int firstLine = p == visible_.firstParagraph ? std::max(1, visible_.firstLine) : 1;
    for (int l = firstLine; l <= paragraph.LineCount(); ++l) {
      const RECT r = GetLineRect(p, l);
      if (r.top > text.bottom) return band;
      int first = 0, last = 0;
      if (SelectedInLine(p, l, first, last)) {
        band.push_back(RECT{GetCharacterX(p, l, first, false), r.top, GetCharacterX(p, l, last, true), r.bottom + extra});
      } else if (paragraph.Line(l)->count == 0 && selection.Covers(TextPoint{p, paragraph.Length()})) {
        // An empty paragraph whose break is selected shows a band, so that deleting it is no surprise.
        band.push_back(RECT{r.left, r.top, r.left + static_cast<int>(metrics_.fontSize / 2), r.bottom + extra});
      }
    }
  }
  return band;
}
