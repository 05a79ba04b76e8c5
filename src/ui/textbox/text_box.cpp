// The text box's own small pieces that its other files share; they call none of them.

#include "ui/textbox/text_box.h"

#include <windows.h>

#include <utility>

void TextBox::SetMeasurer(CharacterMeasurer* measurer) { measurer_ = measurer; }

void TextBox::ReplaceHiddenText(std::wstring next) {
  if (!text_.hidden.empty()) SecureZeroMemory(text_.hidden.data(), text_.hidden.size() * sizeof(wchar_t));
  text_.hidden = std::move(next);
}

void TextBox::RaiseTextChanged() {
  if (!events_.textChanged) return;
  const UserRoutine routine = events_.textChanged;
  CallRoutineWithArgs(routine, EventArgs{reinterpret_cast<intptr_t>(GetHostWindow()), GetComponentIndex()});
}
