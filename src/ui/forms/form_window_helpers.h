#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

// Window, device-context and clipping routines the form's presentation, hit testing and
// take-over share. They keep no state.

inline int RectWidth(const RECT& rect) { return rect.right - rect.left; }
inline int RectHeight(const RECT& rect) { return rect.bottom - rect.top; }
// A window handle as a routine's argument.
inline intptr_t WindowArg(HWND window) { return reinterpret_cast<intptr_t>(window); }

// The window's rectangle less the top-left of its parent's window rectangle.
RECT GetWindowRectInParent(HWND window);
// Adds WS_EX_LAYERED; with mouse transparency WS_EX_TRANSPARENT too, but only on a window
// that has neither, so a window already layered does not turn mouse-transparent.
void MakeWindowLayered(HWND window, bool mouseTransparent);
// The window's text, asked again through WM_GETTEXT when GetWindowText gives none.
std::string GetWindowTextAny(HWND window);
// True with the intersection in out when the two meet in one non-empty rectangle; out is
// left alone otherwise.
bool IntersectRects(const RECT& a, const RECT& b, RECT& out);
// Narrows the DC's clip to rect (when asked), to the inner area of each ancestor container
// of the component, and to the form's rounded client area inside its skin border.
void ClipToComponentAncestors(HWND window, int component, HDC dc, const RECT& rect, bool clipToRect);
// Whether a client point lies inside the clip ClipToComponentAncestors narrows to (its
// rectangle apart), so that the component's picture shows there.
bool IsPointInsideComponentClip(HWND window, int component, POINT point);
