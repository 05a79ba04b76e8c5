#include "ui/drawing/text_measure.h"

#include <cmath>

#include "ui/drawing/gdip_canvas.h"
#include "ui/drawing/glow_text.h"
#include "ui/drawing/memory_dc.h"

int MeasureText(const std::string& text, const std::string& fontName, float size, int style,
                Gdiplus::GpStringFormat* format, int* height, Gdiplus::RectF* box) {
  Gdiplus::RectF bounds(0, 0, 0, 0);
  MemoryDc dc = CreateBareMemoryDc();
  if (dc) {
    GdipCanvas canvas;
    if (canvas.FromHdc(dc.Dc())) {
      Gdiplus::DllExports::GdipSetTextRenderingHint(canvas.GetGraphics(), Gdiplus::TextRenderingHintAntiAliasGridFit);
      if (const OwnedGdipFont font = CreateGdipFont(fontName, size, style, Gdiplus::UnitWorld))
        // An empty layout rectangle leaves the line unbounded.
        canvas.MeasureString(text, font.get(), Gdiplus::RectF(0, 0, 0, 0), format, bounds);
      canvas.Release();
    }
  }
  if (height) *height = static_cast<int>(std::floor(bounds.Height)) + 1;
  if (box) *box = bounds;
  return static_cast<int>(std::floor(bounds.Width)) + 1;
}
