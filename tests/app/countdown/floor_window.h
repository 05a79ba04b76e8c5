#pragma once

#include <windows.h>

#include <functional>

// The floor window under a class name of its own: GDI+ started, the 900 x 600 picture drawn
// and presented layered, then afterFirstPicture (when given), then the message loop until
// WM_QUIT. 0, or 1 when GDI+ does not start.
int RunFloorWindow(HINSTANCE instance, const wchar_t* className, const std::function<void()>& afterFirstPicture);
