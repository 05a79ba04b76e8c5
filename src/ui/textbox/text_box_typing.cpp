// The least of drawing that the countdown's fields need until the box's full rendering comes:
// each visible line's characters where the layout puts them.
#include <objidl.h>
#include <gdiplus.h>

#include "ui/drawing/argb_color.h"
#include "ui/drawing/gdip_owners.h"
#include "ui/drawing/glow_text.h"
#include "ui/textbox/text_box.h"

using namespace Gdiplus::DllExports;

namespace {

constexpr uint8_t kTextAlpha = 254;

OwnedGdipStringFormat DrawingFormat() {
  Gdiplus::GpStringFormat* generic = nullptr;
  Gdiplus::GpStringFormat* made = nullptr;
  // The format the widths were measured in, so that characters stand where they were counted.
  if (GdipStringFormatGetGenericTypographic(&generic) != Gdiplus::Ok || GdipCloneStringFormat(generic, &made) != Gdiplus::Ok)
    return OwnedGdipStringFormat(nullptr);
  OwnedGdipStringFormat format(made);
  INT flags = 0;
  GdipGetStringFormatFlags(format.get(), &flags);
  GdipSetStringFormatFlags(format.get(), flags | Gdiplus::StringFormatFlagsMeasureTrailingSpaces |
                                             Gdiplus::StringFormatFlagsNoWrap);
  return format;
}

}  // namespace

void TextBox::DrawTextLines(GdipCanvas& canvas) {
  if (text_.document.IsEmpty() || visible_.firstParagraph < 1 || !canvas.GetGraphics()) return;
  const FontRecord font = GetFont();
  const bool disabled = Disabled() != 0;
  const OwnedGdipFont gdipFont = CreateGdipFont(font.name, static_cast<float>(font.size), font.style);
  const OwnedGdipBrush brush = NewSolidBrush(disabled ? ColorToArgb(look_.disabledTextColor, look_.disabledTextAlpha)
                                                      : ColorToArgb(font.colour, kTextAlpha));
  const OwnedGdipStringFormat format = DrawingFormat();
  if (!gdipFont || !brush || !format) return;
  const RECT& area = metrics_.textRect;
  Gdiplus::DllExports::GdipSetClipRectI(canvas.GetGraphics(), area.left, area.top, area.right - area.left,
                                        area.bottom - area.top, Gdiplus::CombineModeReplace);
  for (int p = visible_.firstParagraph; p <= visible_.lastParagraph; ++p) {
    const int firstLine = p == visible_.firstParagraph ? visible_.firstLine : 1;
    const int lastLine = p == visible_.lastParagraph ? visible_.lastLine : GetParagraphLineCount(p);
    for (int l = firstLine; l <= lastLine; ++l) {
      const RECT line = GetLineRect(p, l);
      const std::string text = GetLineText(p, l);
      if (text.empty()) continue;
      // Room beyond the line on every side: a layout box lower than the font's line height
      // draws nothing on the test platform. The clip keeps the text in its rectangle.
      canvas.DrawString(text, gdipFont.get(), brush.get(),
                        Gdiplus::RectF(static_cast<float>(line.left), static_cast<float>(line.top),
                                       static_cast<float>(line.right - line.left) + metrics_.fontSize,
                                       static_cast<float>(line.bottom - line.top) + metrics_.fontSize),
                        format.get());
    }
  }
  Gdiplus::DllExports::GdipResetClip(canvas.GetGraphics());
}
