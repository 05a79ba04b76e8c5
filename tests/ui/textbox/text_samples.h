#pragma once

#include <initializer_list>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "ui/textbox/character_measurer.h"
#include "ui/textbox/text_layout.h"
#include "ui/textbox/text_model.h"

// How a failing check names places of the text.
inline std::ostream& operator<<(std::ostream& out, const TextPosition& p) {
  return out << "(" << p.paragraph << ", " << p.line << ", " << p.column << ")";
}
inline std::ostream& operator<<(std::ostream& out, const TextPoint& p) {
  return out << "(" << p.paragraph << ", " << p.offset << ")";
}

namespace test {

// A multi-line layout: the text rectangle from (0, 0), lines 12 high with no spacing.
inline TextLayoutMetrics Metrics(int textWidth, bool multiLine = true) {
  TextLayoutMetrics metrics;
  metrics.textRect = RECT{0, 0, textWidth, 200};
  metrics.fontSize = 12;
  metrics.multiLine = multiLine;
  return metrics;
}

// Paragraphs of characters all `width` pixels wide, wrapped and positioned.
inline TextDocument LaidOut(std::initializer_list<std::wstring_view> paragraphs, const TextLayoutMetrics& metrics,
                            float width = 10) {
  TextDocument document;
  for (std::wstring_view text : paragraphs) {
    TextParagraph& added = document.InsertParagraph(document.Count() + 1, std::wstring(text));
    added.widths.assign(text.size(), width);
    WrapParagraph(added, metrics);
  }
  PositionParagraphs(document, metrics);
  return document;
}

// Every character the same width unless listed; counts what it is asked.
class FixedWidthMeasurer final : public CharacterMeasurer {
 public:
  explicit FixedWidthMeasurer(float width = 10) : width_(width) {}
  void MeasureCharacters(std::wstring_view text, const TextFont&, float* widths) override {
    for (std::size_t i = 0; i < text.size(); ++i) {
      const auto listed = special.find(text[i]);
      widths[i] = listed != special.end() ? listed->second : width_;
    }
    measured += static_cast<int>(text.size());
  }
  float MeasureTextWidth(std::wstring_view text, const TextFont& font) override {
    float total = 0;
    std::wstring copy(text);
    std::vector<float> widths(copy.size());
    MeasureCharacters(copy, font, widths.data());
    for (float w : widths) total += w;
    return total;
  }

  std::map<wchar_t, float> special;
  int measured = 0;  // characters measured so far

 private:
  float width_;
};

}  // namespace test
