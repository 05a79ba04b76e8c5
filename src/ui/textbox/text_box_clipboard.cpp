// Copy, cut and paste of the text box through the system clipboard, with the form's window as
// the clipboard's owner.

#include "ui/textbox/clipboard.h"
#include "ui/textbox/text_box.h"

bool TextBox::Copy() {
  // A password is never handed out, not even as its mask.
  if (text_.selection.IsEmpty() || text_.inputMode == kInputPassword) return false;
  return WriteClipboardText(GetHostWindow(), text_.document.Slice(text_.selection.start, text_.selection.end));
}

bool TextBox::Cut() {
  if (text_.inputMode == kInputReadOnly || Disabled() != 0) return false;
  // What is removed is exactly what went onto the clipboard, and only once it is there.
  if (!Copy()) return false;
  const bool outerHold = HoldTextChanged();
  DeleteSelection(0);
  Paint(PaintReason::Redraw);
  ReleaseTextChanged(outerHold);
  return true;
}

bool TextBox::Paste() {
  if (text_.inputMode == kInputReadOnly || Disabled() != 0 || text_.caret.paragraph < 1 || text_.caret.line < 1)
    return false;
  const std::optional<std::wstring> text = ReadClipboardText(GetHostWindow());
  if (!text || text->empty()) return false;
  const bool outerHold = HoldTextChanged();
  // The one road in replaces the selection, filters by the mode and cuts to the room left.
  if (InsertWideText(*text) == 0) {
    ReleaseTextChanged(outerHold);
    return false;
  }
  UpdateVisibleLines(false);
  PlaceCaret(text_.caret);
  Paint(PaintReason::Redraw);
  ReleaseTextChanged(outerHold);
  return true;
}
