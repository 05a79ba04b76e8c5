#include "ui/textbox/character_measurer.h"

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <optional>

#include "ui/drawing/gdip_canvas.h"
#include "ui/drawing/gdip_owners.h"
#include "ui/drawing/glow_text.h"
#include "ui/drawing/memory_dc.h"
#include "ui/drawing/string_formats.h"

using namespace Gdiplus::DllExports;

namespace {

// GDI+'s generic typographic format, ours to change, counting trailing blanks: a lone space
// measures as wide as it advances.
OwnedGdipStringFormat MeasuringFormat() {
  OwnedGdipStringFormat format = NewTypographicFormat();
  if (!format)
    return nullptr;
  INT flags = 0;
  GdipGetStringFormatFlags(format.get(), &flags);
  GdipSetStringFormatFlags(format.get(), flags | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
  return format;
}

// What one run of GDI+ measurements shares: made at the first text that needs it.
class GdipMeasuring {
 public:
  explicit GdipMeasuring(const TextFont& font)
      : dc_(CreateBareMemoryDc()),
        font_(CreateGdipFont(font.family, font.size, font.style, Gdiplus::UnitWorld)),
        format_(MeasuringFormat()) {
    ready_ = dc_ && font_ && format_ && canvas_.FromHdc(dc_.Dc());
  }
  ~GdipMeasuring() {
    if (canvas_.GetGraphics()) canvas_.Release();
  }
  GdipMeasuring(const GdipMeasuring&) = delete;
  GdipMeasuring& operator=(const GdipMeasuring&) = delete;

  bool Ready() const { return ready_; }
  float Width(std::wstring_view text) {
    Gdiplus::RectF bounds(0, 0, 0, 0);
    // An empty layout rectangle leaves the line unbounded.
    canvas_.MeasureStringW(text, font_.get(), Gdiplus::RectF(0, 0, 0, 0), format_.get(), bounds);
    return bounds.Width;
  }

 private:
  MemoryDc dc_;
  OwnedGdipFont font_;
  OwnedGdipStringFormat format_;
  GdipCanvas canvas_;
  bool ready_ = false;
};

}  // namespace

float EstimatedCharacterWidth(wchar_t unit, float fontSize) { return unit >= 0x100 ? fontSize : fontSize / 2; }

const float* GdipCharacterMeasurer::KeptWidths::Find(wchar_t unit) const {
  const std::unique_ptr<Page>& page = pages[static_cast<std::size_t>(unit) / kPageSize];
  if (!page) return nullptr;
  const float& width = (*page)[static_cast<std::size_t>(unit) % kPageSize];
  return width >= 0 ? &width : nullptr;
}

void GdipCharacterMeasurer::KeptWidths::Keep(wchar_t unit, float width) {
  std::unique_ptr<Page>& page = pages[static_cast<std::size_t>(unit) / kPageSize];
  if (!page) {
    page = std::make_unique<Page>();
    page->fill(-1.0f);
  }
  // A width GDI+ gives is never below 0; one that were would simply be measured again.
  (*page)[static_cast<std::size_t>(unit) % kPageSize] = width;
}

GdipCharacterMeasurer::KeptWidths& GdipCharacterMeasurer::WidthsOf(const TextFont& font) {
  auto kept = std::find_if(fonts_.begin(), fonts_.end(), [&](const KeptWidths& k) { return k.font == font; });
  if (kept != fonts_.end()) return *kept;
  fonts_.emplace_back();
  fonts_.back().font = font;
  return fonts_.back();
}

void GdipCharacterMeasurer::MeasureCharacters(std::wstring_view text, const TextFont& font, float* widths) {
  if (text.empty()) return;
  if (font.family != LibraryFontName) {
    for (std::size_t i = 0; i < text.size(); ++i) widths[i] = EstimatedCharacterWidth(text[i], font.size);
    return;
  }
  KeptWidths& kept = WidthsOf(font);
  std::optional<GdipMeasuring> measuring;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const wchar_t unit = text[i];
    if (const float* found = kept.Find(unit)) {
      widths[i] = *found;
      continue;
    }
    if (!measuring) measuring.emplace(font);
    if (!measuring->Ready()) {  // not kept: GDI+ may measure it later
      widths[i] = EstimatedCharacterWidth(unit, font.size);
      continue;
    }
    widths[i] = measuring->Width(std::wstring_view(&text[i], 1));
    ++gdipMeasurements_;
    kept.Keep(unit, widths[i]);
  }
}

float GdipCharacterMeasurer::MeasureTextWidth(std::wstring_view text, const TextFont& font) {
  if (text.empty()) return 0;
  GdipMeasuring measuring(font);
  if (measuring.Ready()) return measuring.Width(text);
  float width = 0;
  for (wchar_t unit : text) width += EstimatedCharacterWidth(unit, font.size);
  return width;
}

GdipCharacterMeasurer& SharedCharacterMeasurer() {
  static GdipCharacterMeasurer measurer;
  return measurer;
}
