#pragma once

#include <windows.h>

// Helpers of the take-overs, which make a window the library did not create into a form.

// A framed or boxed top-level style becomes a plain clipped one with a minimise box
// (0x06020000); any other style stays.
void StripFrameStyle(HWND window);
// Makes the window a child of the parent; a popup loses WS_POPUP and WS_CLIPCHILDREN first.
void AttachAsChildWindow(HWND window, HWND parent);
