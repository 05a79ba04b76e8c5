// Finding a text in the text box and selecting it.

#include "ui/textbox/text_box.h"
#include "ui/textbox/text_find.h"
#include "ui/textbox/text_input.h"

bool TextBox::FindText(std::string_view find, bool ignoreCase, TextRange* range, std::optional<std::string> within,
                       std::optional<int> at) {
  const TextDocument& document = text_.document;
  const std::wstring wanted = ProgramTextToWide(find);
  if (document.IsEmpty() || wanted.empty()) return false;
  std::wstring text;
  if (within && !within->empty()) {
    text = ProgramTextToWide(*within);
  } else {
    // The paragraphs as they show: a password box is searched in its mask, never its secret.
    for (int p = 1; p <= document.Count(); ++p) {
      if (p > 1) text += L"\r\n";
      text += document.At(p).text;
    }
  }
  std::optional<std::size_t> index;
  if (at && *at > 0) {
    if (static_cast<std::size_t>(*at - 1) + wanted.size() <= text.size()) index = static_cast<std::size_t>(*at - 1);
  } else {
    index = FindTextUnits(text, wanted, ignoreCase);
  }
  if (!index) return false;
  const std::optional<TextPoint> from = PointAtTextIndex(document, *index);
  const std::optional<TextPoint> to = PointAtTextIndex(document, *index + wanted.size());
  if (!from || !to) return false;
  SetSelection(*from, *to);
  if (range) *range = {StartPositionOf(*from), document.PositionOf(*to)};
  return true;
}
