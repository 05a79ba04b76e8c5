// The text box's own small pieces that its other files share; they call none of them.

#include "ui/textbox/text_box.h"

#include <windows.h>

#include <utility>

void TextBox::SetMeasurer(CharacterMeasurer* measurer) { measurer_ = measurer; }

void TextBox::ReplaceHiddenText(std::wstring next) {
  if (!text_.hidden.empty()) SecureZeroMemory(text_.hidden.data(), text_.hidden.size() * sizeof(wchar_t));
  text_.hidden = std::move(next);
}

bool TextBox::HoldTextChanged() { return std::exchange(input_.holdingChange, true); }

void TextBox::ReleaseTextChanged(bool outerHold) {
  if (outerHold) return;
  input_.holdingChange = false;
  if (std::exchange(input_.changeHeld, false)) RaiseTextChanged();
}

void TextBox::RaiseTextChanged() {
  if (input_.holdingChange) {
    input_.changeHeld = true;
    return;
  }
  if (!events_.textChanged) return;
  const UserRoutine routine = events_.textChanged;
  CallRoutineWithArgs(routine, EventArgs{reinterpret_cast<intptr_t>(GetHostWindow()), GetComponentIndex()});
}
