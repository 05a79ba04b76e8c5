#pragma once

// The system clipboard's text, opened for one owner window at a time. Text is written in two
// forms: UTF-16 as it is and code page 936 for readers of plain text; it is read back as
// UTF-16, from the plain form through code page 936 when no UTF-16 form is there.

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

// Replaces the clipboard's contents with the text; false when the clipboard could not be
// opened or refused the data (nothing is left half-written: blocks it did not take are freed).
bool WriteClipboardText(HWND owner, std::wstring_view text);
// The clipboard's text up to its terminator or the end of its block; nothing when the
// clipboard cannot be opened or holds no text.
std::optional<std::wstring> ReadClipboardText(HWND owner);
