#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstdint>

#include "app/shell/event_args.h"
#include "ui/drawing/memory_dc.h"

// The drawing services the form shares with the controls: the glow frame and draw hook run
// at the end of every paint, and the window and device-context geometry of rendering.

// Gives a component's surface its glow frame and calls its draw hook once (hook mode 0).
// 0 when the hook answered non-zero, else 1; drawing does not depend on it.
int DrawComponentAndHook(HWND window, const UserRoutine& hook, int hookMode, intptr_t componentIndex,
                         Gdiplus::GpGraphics* graphics, HDC dc);

// The window's screen rectangle less the reference window's top-left corner.
RECT GetWindowRectRelativeTo(HWND window, HWND reference);
// The part of the window that lies inside the ancestor (its parent when none is given), in
// the ancestor's window coordinates; right below left when it lies wholly outside.
RECT VisibleRectInAncestor(HWND window, HWND ancestor = nullptr);
// The background caches of the window's ancestors, outermost first, blended under it into dc.
void DrawHostBackgrounds(HWND window, HDC dc);
