#pragma once

#include <windows.h>

// The main window's two layouts: the normal one at its width of exactly 900 pixels, and the
// enlarged one for any other width (in practice the maximised window). Each places and sizes
// the titles, the time display and the control area for the window's size, with digits and
// titles to match; the background goes practically transparent while enlarged when the
// settings ask for it.

// The form's size-changing routine: lays the window out for the new size. Nothing for any
// other window than the main window's.
void OnMainWindowResized(HWND window, int width, int height);

// Maximises the window at its normal width and restores it at any other.
void ToggleMainWindowMaximised();
