#pragma once

#include <windows.h>

#include <string>

// The one window procedure of every window class the library registers. A window is bound to
// its registry entry once, at its creation by CreateLibraryWindow: at that call's WM_NCCREATE
// the procedure stores the index in the window property "Fc_lbID" and the window handle in the
// entry, then hands every message to the entry's form object. A WM_NCCREATE or WM_CREATE that
// does not belong to that creation (another process can send both, with create parameters of
// its choosing) binds nothing and never reaches the form. Messages that only the in-process
// paths may carry are dropped here too. When the window goes, its entry is released.
LRESULT CALLBACK LibraryWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// CreateWindowExW for the registry entry `index`, with a class whose procedure is
// LibraryWindowProcedure: the only road by which a window is bound to an entry.
HWND CreateLibraryWindow(int index, DWORD exStyle, const wchar_t* className, const wchar_t* title, DWORD style,
                         int x, int y, int width, int height, HWND parent);

// Registers a window class of the library (double clicks, redraw on resize, the library
// icon, the arrow cursor, the button-face background). When the name is taken by a class
// with another procedure, the name followed by the procedure's address in decimal is used.
// A class of that name with the same procedure is reused. usedName receives the name.
bool RegisterWindowClass(const std::string& name, WNDPROC procedure, std::string* usedName = nullptr);
