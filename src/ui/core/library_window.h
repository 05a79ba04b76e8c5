#pragma once

#include <windows.h>

#include <string>

// The one window procedure of every window class the library registers. The window's
// registry index arrives as its creation parameter; at WM_NCCREATE the procedure stores it
// in the window property "Fc_lbID" and the window handle in the entry, then hands every
// message to the entry's form object. Messages that only the in-process paths may carry are
// dropped here, so another process cannot reach them. When the window goes, its entry is
// released.
LRESULT CALLBACK LibraryWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Registers a window class of the library (double clicks, redraw on resize, the library
// icon, the arrow cursor, the button-face background). When the name is taken by a class
// with another procedure, the name followed by the procedure's address in decimal is used.
// A class of that name with the same procedure is reused. usedName receives the name.
bool RegisterWindowClass(const std::string& name, WNDPROC procedure, std::string* usedName = nullptr);
