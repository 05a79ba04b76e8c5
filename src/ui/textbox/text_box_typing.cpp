// The least of typing that the countdown's fields need until the box's key table comes:
// characters and Backspace at the caret through the one insertion road.

#include "ui/textbox/text_box.h"

void TextBox::OnCharacter(wchar_t character) {
  if (Disabled() != 0) return;
  if (character == L'\b') {
    if (text_.selection.IsEmpty()) {
      const TextPoint caret = text_.document.PointOf(text_.caret);
      if (caret.offset == 0) return;
      SetSelection(TextPoint{caret.paragraph, caret.offset - 1}, caret);
    }
    DeleteSelection(1);
    return;
  }
  if (character < L' ') return;
  if (InsertWideText(std::wstring_view(&character, 1)) != 0) Paint(kPaintRedraw);
}
