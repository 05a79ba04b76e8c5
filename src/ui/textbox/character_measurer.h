#pragma once

// How a text box learns the widths of its characters. A width is measured when a character
// enters the text and kept with it; wrapping, hit tests and drawing read the kept widths.

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The font a text box measures in.
struct TextFont {
  std::string family;  // program text
  float size = 0;      // em size in pixels
  int style = 0;       // GDI+ FontStyle bits
  bool operator==(const TextFont&) const = default;
};

class CharacterMeasurer {
 public:
  virtual ~CharacterMeasurer() = default;
  // One advance width per UTF-16 unit of the text, in pixels, into widths.
  virtual void MeasureCharacters(std::wstring_view text, const TextFont& font, float* widths) = 0;
  // The width of the text drawn in one piece, trailing blanks included.
  virtual float MeasureTextWidth(std::wstring_view text, const TextFont& font) = 0;
};

// The width a text box gives a character of a family other than the library's: the font size
// for code units from 0x100 up, half of it below.
float EstimatedCharacterWidth(wchar_t unit, float fontSize);

// The product's measurer. In the library's font family GDI+ measures each character once per
// font (family, size and style) and the width is kept for every later text; other families take
// the estimate and make no GDI+ call. A family GDI+ cannot make takes the estimate as well.
class GdipCharacterMeasurer final : public CharacterMeasurer {
 public:
  void MeasureCharacters(std::wstring_view text, const TextFont& font, float* widths) override;
  float MeasureTextWidth(std::wstring_view text, const TextFont& font) override;
  // Characters GDI+ has measured so far.
  int GdipMeasurements() const { return gdipMeasurements_; }
  // The kept widths go (for example when the library's font family changes).
  void Forget() { fonts_.clear(); }

 private:
  // The widths measured in one font, by code unit: a page of 256 units is made when the first
  // of them is measured, so that a look-up is two index steps (a text of millions of characters
  // is measured at every font change) and a font costs only the pages its texts use.
  struct KeptWidths {
    static constexpr std::size_t kPageSize = 256;
    using Page = std::array<float, kPageSize>;  // a negative width: not measured yet
    TextFont font;
    std::vector<std::unique_ptr<Page>> pages = std::vector<std::unique_ptr<Page>>(0x10000 / kPageSize);

    const float* Find(wchar_t unit) const;
    void Keep(wchar_t unit, float width);
  };
  KeptWidths& WidthsOf(const TextFont& font);

  std::vector<KeptWidths> fonts_;  // few: one per font a box has used
  int gdipMeasurements_ = 0;
};

// The measurer every text box uses unless it is given another.
GdipCharacterMeasurer& SharedCharacterMeasurer();
