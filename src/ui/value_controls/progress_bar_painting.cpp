// The progress bar's picture: outline, track, fill in the bar's shape, and its text. The bar
// object calls in here; nothing here calls the bar.

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "ui/core/ui_library.h"
#include "ui/drawing/argb_color.h"
#include "ui/drawing/gdip_owners.h"
#include "ui/drawing/glow_text.h"
#include "ui/drawing/rounded_rect_path.h"
#include "ui/value_controls/progress_bar.h"

namespace flat = Gdiplus::DllExports;

COLORREF ProgressBarColor = kProgressBarDefaultColor;

namespace {

constexpr int kDefaultTextSize = 12;

Gdiplus::ARGB Argb(COLORREF color, int alpha) { return ColorToArgb(color, static_cast<uint8_t>(alpha)); }

OwnedGdipBrush NewGradient(float x1, float y1, Gdiplus::ARGB from, float x2, float y2, Gdiplus::ARGB to) {
  const Gdiplus::PointF start(x1, y1), end(x2, y2);
  Gdiplus::GpLineGradient* gradient = nullptr;
  flat::GdipCreateLineBrush(&start, &end, from, to, Gdiplus::WrapModeTile, &gradient);
  return OwnedGdipBrush(gradient);
}

void FillWith(GdipCanvas& canvas, const OwnedGdipBrush& brush, Gdiplus::GpPath* path) {
  if (brush) canvas.FillPath(brush.get(), path);
}

void Outline(GdipCanvas& canvas, Gdiplus::GpPath* path, Gdiplus::ARGB color, float penWidth) {
  Gdiplus::GpPen* pen = nullptr;
  if (flat::GdipCreatePen1(color, penWidth, Gdiplus::UnitWorld, &pen) != Gdiplus::Ok) return;
  const OwnedGdipPen owned(pen);
  canvas.DrawPath(pen, path);
}

void DrawPercentText(GdipCanvas& canvas, int x, int y, int w, int h, const ProgressBarLook& look) {
  const std::string text = ProgressBarText(look.textFormat, ProgressBarPercent(look.position, look.maximum));
  const FontRecord& font = look.font;
  const std::string name = font.name.empty() ? LibraryFontName : font.name;
  const float size = static_cast<float>(font.size >= 1 ? font.size : kDefaultTextSize);
  Gdiplus::GpStringFormat* made = nullptr;
  if (flat::GdipCreateStringFormat(0, LANG_NEUTRAL, &made) != Gdiplus::Ok) return;
  const OwnedGdipStringFormat format(made);
  flat::GdipSetStringFormatAlign(made, Gdiplus::StringAlignmentCenter);
  flat::GdipSetStringFormatLineAlign(made, Gdiplus::StringAlignmentCenter);
  const Gdiplus::RectF layout(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w),
                              static_cast<float>(h));
  if (font.glowOn) {
    GlowTextOptions options;
    options.blur = font.glowRadius;
    options.fontName = name;
    options.fontStyle = font.style;
    options.fontSize = size;
    options.format = made;
    options.useFormat = true;
    DrawGlowText(canvas, text, layout, font.colour, font.glowColour, options);
    return;
  }
  const OwnedGdipFont gdipFont = CreateGdipFont(name, size, font.style);
  const OwnedGdipBrush brush = NewSolidBrush(Argb(font.colour, 254));
  if (gdipFont && brush) canvas.DrawString(text, gdipFont.get(), brush.get(), layout, made);
}

}  // namespace

int ProgressBarFillWidth(int position, int maximum, int width) {
  if (maximum <= 0 || width <= 0) return 0;
  const int64_t scaled = static_cast<int64_t>(std::clamp(position, 0, maximum)) * width;
  return static_cast<int>((2 * scaled + maximum) / (2 * static_cast<int64_t>(maximum)));
}

int ProgressBarPercent(int position, int maximum) { return ProgressBarFillWidth(position, maximum, 100); }

std::string ProgressBarText(const std::string& format, int percent) {
  const std::string number = std::to_string(percent);
  if (format.empty()) return number + "%";
  std::string text;
  for (const char c : format) {
    if (c == '$')
      text += number;
    else
      text += c;
  }
  return text;
}

void DrawProgressBar(GdipCanvas& canvas, int x, int y, int w, int h, const ProgressBarLook& look) {
  Gdiplus::GpGraphics* graphics = canvas.GetGraphics();
  if (!graphics || w < 1 || h < 1) return;
  Gdiplus::GraphicsState saved = 0;
  flat::GdipSaveGraphics(graphics, &saved);
  flat::GdipSetClipRectI(graphics, x, y, w + 1, h + 1, Gdiplus::CombineModeIntersect);

  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  const int fill = ProgressBarFillWidth(look.position, look.maximum, w);
  const bool twoColours = look.gradientStart && look.gradientEnd;

  const OwnedGdipPath shape = NewPath();
  if (!shape) {
    flat::GdipRestoreGraphics(graphics, saved);
    return;
  }
  if (look.shape == kProgressRectangle)
    flat::GdipAddPathRectangle(shape.get(), fx, fy, fw - 1, fh - 1);
  else if (look.shape == kProgressPill)
    AddPillPath(shape.get(), fx, fy, fw - 1, fh - 1, fh - 1);
  else
    AddRoundedRectPathI(shape.get(), fx, fy, fw - 1, fh - 1, h - 1);

  Outline(canvas, shape.get(), Argb(look.borderColor, 100), 1.0f);
  flat::GdipSetClipPath(graphics, shape.get(), Gdiplus::CombineModeIntersect);

  if (look.shape != kProgressRectangle) {
    const Gdiplus::ARGB bottom = look.solidStyle ? Argb(look.trackColor, 255) : Argb(0xFFFFFF, 80);
    FillWith(canvas, NewGradient(fx, fy, Argb(look.trackColor, look.trackAlpha), fx, fy + fh, bottom), shape.get());
  }

  if (fill > 0) {
    const float ff = static_cast<float>(fill);
    if (look.shape == kProgressRectangle) {
      const OwnedGdipBrush brush = NewSolidBrush(Argb(look.barColor, look.barAlpha));
      if (brush) canvas.FillRectangle(brush.get(), fx, fy + 1, ff, fh - 2);
    } else if (look.shape == kProgressPill) {
      const OwnedGdipPath part = NewPath();
      if (part) {
        AddPillPath(part.get(), fx, fy, ff, fh - 1, fh - 1);
        if (twoColours) {
          FillWith(canvas,
                   NewGradient(fx, fy + fh, Argb(ProgressBarColor, 255), fx + fw, fy + fh,
                               Argb(*look.gradientEnd, 180)),
                   part.get());
          FillWith(canvas, NewSolidBrush(Argb(look.barColor, 60)), part.get());
          FillWith(canvas,
                   NewGradient(fx, fy + fh, Argb(*look.gradientStart, look.barAlpha), fx + fw, fy + fh,
                               Argb(*look.gradientEnd, look.barAlpha)),
                   part.get());
        } else {
          FillWith(canvas, NewGradient(fx, fy, Argb(ProgressBarColor, 255), fx, fy + fh, Argb(0xFFFFFF, 180)),
                   part.get());
          FillWith(canvas, NewSolidBrush(Argb(look.barColor, 60)), part.get());
          FillWith(canvas, NewGradient(fx, fy, Argb(0xFFFFFF, 20), fx, fy + fh, Argb(look.barColor, look.barAlpha)),
                   part.get());
        }
        Outline(canvas, part.get(), Argb(0, 40), 1.0f);
      }
    } else {
      const OwnedGdipBrush brush =
          twoColours ? NewGradient(fx, fy + fh + 1, Argb(*look.gradientStart, look.barAlpha), fx + fw, fy + fh + 1,
                                   Argb(*look.gradientEnd, look.barAlpha))
                     : NewGradient(fx, fy, Argb(0xFFFFFF, 220), fx, fy + fh, Argb(look.barColor, look.barAlpha));
      if (brush) canvas.FillRectangle(brush.get(), fx, fy + 1, ff, fh - 2);
    }
  }

  if (look.finalOutline > 0) {
    if (look.solidStyle)
      Outline(canvas, shape.get(), Argb(look.borderColor, 255), 2.0f);
    else
      Outline(canvas, shape.get(), Argb(look.borderColor, 100), 1.0f);
  }

  if (look.showText) DrawPercentText(canvas, x, y, w, h, look);
  flat::GdipRestoreGraphics(graphics, saved);
}
