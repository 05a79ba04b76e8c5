// The search in a text box's text and the mapping of its indexes onto paragraphs.

#include "ui/textbox/text_find.h"

namespace {

wchar_t FoldLatin(wchar_t unit) { return unit >= L'A' && unit <= L'Z' ? static_cast<wchar_t>(unit + (L'a' - L'A')) : unit; }

}  // namespace

std::optional<std::size_t> FindTextUnits(std::wstring_view text, std::wstring_view find, bool ignoreCase) {
  if (find.empty() || find.size() > text.size()) return std::nullopt;
  if (!ignoreCase) {
    const std::size_t at = text.find(find);
    return at == std::wstring_view::npos ? std::nullopt : std::optional<std::size_t>(at);
  }
  for (std::size_t at = 0; at + find.size() <= text.size(); ++at) {
    std::size_t k = 0;
    while (k < find.size() && FoldLatin(text[at + k]) == FoldLatin(find[k])) ++k;
    if (k == find.size()) return at;
  }
  return std::nullopt;
}

std::optional<TextPoint> PointAtTextIndex(const TextDocument& document, std::size_t index) {
  std::size_t start = 0;
  for (int p = 1; p <= document.Count(); ++p) {
    const std::size_t length = document.At(p).text.size();
    if (index <= start + length) return TextPoint{p, static_cast<int>(index - start)};
    start += length + 2;  // CR LF
    if (index < start) return std::nullopt;
  }
  return std::nullopt;
}
