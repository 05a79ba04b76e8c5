#include "ui/drawing/glow_text.h"


#include "app/shell/text.h"
#include "ui/drawing/float_truncation.h"
#include "ui/drawing/gdip_status.h"
#include "ui/drawing/argb_color.h"
#include "ui/drawing/string_formats.h"

std::string LibraryFontName;

namespace {

namespace flat = Gdiplus::DllExports;

constexpr uint8_t kTextAlpha = 254;
constexpr uint8_t kHaloAlpha = 254;
constexpr uint8_t kStrokeAlpha = 100;

OwnedGdipStringFormat BuildFormat(const GlowTextOptions& options) {
  OwnedGdipStringFormat format = NewTypographicFormat();
  if (!format) return nullptr;
  if (options.ellipsis) flat::GdipSetStringFormatTrimming(format.get(), Gdiplus::StringTrimmingEllipsisCharacter);
  if (!options.wordWrap) {
    INT flags = 0;
    flat::GdipGetStringFormatFlags(format.get(), &flags);
    flat::GdipSetStringFormatFlags(format.get(), flags | Gdiplus::StringFormatFlagsNoWrap);
  }
  Gdiplus::StringAlignment alignment = Gdiplus::StringAlignmentNear;
  Gdiplus::StringAlignment lineAlignment = Gdiplus::StringAlignmentNear;
  if (options.useFormat && options.format) {
    flat::GdipGetStringFormatAlign(options.format, &alignment);
    flat::GdipGetStringFormatLineAlign(options.format, &lineAlignment);
  }
  flat::GdipSetStringFormatAlign(format.get(), options.alignment.value_or(alignment));
  flat::GdipSetStringFormatLineAlign(format.get(), options.lineAlignment.value_or(lineAlignment));
  return format;
}

// A graphics for drawing on a bitmap of our own, owned by the canvas.
bool Open(GdipCanvas& canvas, Gdiplus::GpBitmap* bitmap, Gdiplus::TextRenderingHint hint) {
  if (!bitmap || !canvas.FromImage(bitmap)) return false;
  flat::GdipSetTextRenderingHint(canvas.GetGraphics(), hint);
  return true;
}

// The blurred halo at the layout's size, the text in it one pixel right and down as the text
// itself will be drawn; empty when it cannot be made.
OwnedGdipBitmap RenderHalo(const std::string& text, const GlowHaloPlan& plan, const std::string& family,
                           const GlowTextOptions& options, Gdiplus::GpStringFormat* format, COLORREF glowColor,
                           Gdiplus::TextRenderingHint hint) {
  OwnedGdipBitmap source = NewArgbBitmap(plan.width, plan.height);
  {
    GdipCanvas canvas;
    if (!Open(canvas, source.get(), hint)) return nullptr;
    const OwnedGdipFont font = CreateGdipFont(family, options.fontSize, options.fontStyle, Gdiplus::UnitPixel);
    const OwnedGdipBrush brush = NewSolidBrush(ColorToArgb(glowColor, kHaloAlpha));
    if (!font || !brush) return nullptr;
    const Gdiplus::RectF box(0, 0, static_cast<float>(plan.width), static_cast<float>(plan.height));
    canvas.DrawString(text, font.get(), brush.get(), box, format);
    canvas.Release();
  }

  OwnedGdipBitmap shrunk = NewArgbBitmap(TruncateSide(plan.shrunkWidth), TruncateSide(plan.shrunkHeight));
  {
    GdipCanvas canvas;
    if (!Open(canvas, shrunk.get(), hint)) return nullptr;
    Gdiplus::GpGraphics* graphics = canvas.GetGraphics();
    flat::GdipSetSmoothingMode(graphics, Gdiplus::SmoothingModeAntiAlias);
    flat::GdipSetInterpolationMode(graphics, Gdiplus::InterpolationModeHighQualityBicubic);
    flat::GdipSetCompositingQuality(graphics, Gdiplus::CompositingQualityHighSpeed);
    flat::GdipSetPixelOffsetMode(graphics, Gdiplus::PixelOffsetModeNone);
    canvas.DrawImageSized(source.get(), 0, 0, plan.shrunkWidth, plan.shrunkHeight);
    canvas.Release();
  }
  source.reset();

  OwnedGdipBitmap halo = NewArgbBitmap(plan.width, plan.height);
  {
    GdipCanvas canvas;
    if (!Open(canvas, halo.get(), hint)) return nullptr;
    Gdiplus::GpGraphics* graphics = canvas.GetGraphics();
    flat::GdipSetInterpolationMode(graphics, Gdiplus::InterpolationModeHighQualityBicubic);
    flat::GdipSetPixelOffsetMode(graphics, Gdiplus::PixelOffsetModeNone);
    canvas.DrawImageSized(shrunk.get(), 1, 1, static_cast<float>(plan.width), static_cast<float>(plan.height));
    canvas.Release();
  }
  return halo;
}

}  // namespace

namespace {

// The family the system writes its own messages in: installed wherever the system runs.
std::wstring MessageFontFamily() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return {};
  return metrics.lfMessageFont.lfFaceName;
}

// A family the program names may be missing (a system without "微软雅黑"): its text is then
// written in the message font, or in GDI+'s sans serif, rather than not at all.
Gdiplus::GpStatus FindFontFamily(const std::wstring& name, Gdiplus::GpFontFamily** family) {
  const Gdiplus::GpStatus status = flat::GdipCreateFontFamilyFromName(name.c_str(), nullptr, family);
  if (status != Gdiplus::FontFamilyNotFound) return status;
  const std::wstring fallback = MessageFontFamily();
  if (!fallback.empty() && flat::GdipCreateFontFamilyFromName(fallback.c_str(), nullptr, family) == Gdiplus::Ok)
    return Gdiplus::Ok;
  // The generic family is shared: the caller deletes a copy of it.
  Gdiplus::GpFontFamily* generic = nullptr;
  if (flat::GdipGetGenericFontFamilySansSerif(&generic) != Gdiplus::Ok || !generic) return status;
  return flat::GdipCloneFontFamily(generic, family);
}

}  // namespace

OwnedGdipFont CreateGdipFont(const std::string& family, float emSize, int style, Gdiplus::Unit unit) {
  const std::wstring name = ToWide(family);
  Gdiplus::GpFontFamily* fontFamily = nullptr;
  if (!RecordGdipStatus(FindFontFamily(name, &fontFamily))) return nullptr;
  Gdiplus::GpFont* font = nullptr;
  RecordGdipStatus(flat::GdipCreateFont(fontFamily, emSize, style, unit, &font));
  flat::GdipDeleteFontFamily(fontFamily);
  return OwnedGdipFont(font);
}

GlowHaloPlan PlanGlowHalo(const Gdiplus::RectF& layout, int32_t blur) {
  GlowHaloPlan plan;
  plan.width = TruncateSide(layout.Width);
  plan.height = TruncateSide(layout.Height);
  // A blur factor below 1 would divide by zero or give negative sizes: no halo then.
  if (blur < 1) return plan;
  plan.shrunkWidth = static_cast<float>(plan.width) / static_cast<float>(blur);
  plan.shrunkHeight = static_cast<float>(plan.height) / static_cast<float>(blur);
  plan.drawn = TruncateSide(plan.shrunkWidth) >= 1 && TruncateSide(plan.shrunkHeight) >= 1;
  return plan;
}

void DrawGlowText(GdipCanvas& canvas, const std::string& text, const Gdiplus::RectF& layout, COLORREF textColor,
                  COLORREF glowColor, const GlowTextOptions& options) {
  Gdiplus::GpGraphics* target = canvas.GetGraphics();
  if (!target) return;
  const Gdiplus::TextRenderingHint hint =
      options.clearType ? Gdiplus::TextRenderingHintClearTypeGridFit : Gdiplus::TextRenderingHintAntiAliasGridFit;
  flat::GdipSetTextRenderingHint(target, hint);
  const std::string& family = options.fontName.empty() ? LibraryFontName : options.fontName;
  const OwnedGdipFont font = CreateGdipFont(family, options.fontSize, options.fontStyle, Gdiplus::UnitPixel);
  if (!font) return;
  const OwnedGdipStringFormat ownFormat = BuildFormat(options);
  // The halo is laid out exactly as the text it lies under.
  Gdiplus::GpStringFormat* format = options.useFormat && options.format ? options.format : ownFormat.get();

  const GlowHaloPlan plan = PlanGlowHalo(layout, options.blur);
  if (plan.drawn) {
    const OwnedGdipBitmap halo = RenderHalo(text, plan, family, options, format, glowColor, hint);
    if (halo) canvas.DrawImageAt(halo.get(), layout.X, layout.Y);
  }

  const OwnedGdipBrush stroke = NewSolidBrush(ColorToArgb(glowColor, kStrokeAlpha));
  const OwnedGdipBrush fill = NewSolidBrush(ColorToArgb(textColor, kTextAlpha));
  const float x = layout.X, y = layout.Y, w = layout.Width, h = layout.Height;
  const Gdiplus::RectF strokes[] = {{x, y + 1, w, h}, {x + 2, y + 1, w, h}, {x + 1, y, w, h}, {x + 1, y + 2, w, h}};
  for (const Gdiplus::RectF& box : strokes) canvas.DrawString(text, font.get(), stroke.get(), box, format);
  canvas.DrawString(text, font.get(), fill.get(), Gdiplus::RectF(x + 1, y + 1, w, h), format);
}
