// TEMPORARY: stands in for the renderer's caret and drawing operations until they land; the
// merge deletes this file and the matching lines of text_box.h.

#include "ui/textbox/text_box.h"

void TextBox::Render(int reason) { UiControl::Paint(reason); }

void TextBox::DrawCaret() {}

int TextBox::StartCaretBlink() { return 0; }

void TextBox::StopCaretBlink() {}

void TextBox::SetCaretShown(bool) {}

void TextBox::OnTimer(HWND, UINT, UINT_PTR timerId, DWORD) { OnInputTimer(timerId); }
