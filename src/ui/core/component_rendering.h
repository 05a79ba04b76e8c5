#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>

#include "app/shell/event_args.h"
#include "ui/drawing/memory_dc.h"

// The drawing services the form shares with the controls: the glow frame and draw hook run
// at the end of every paint, and the window and device-context geometry of rendering.

// Gives a component's surface its glow frame and calls its draw hook once (hook mode 0).
// componentIndex is a component of the window, or, for the form itself, its window handle
// (no glow, visual state 0). When the glow replaced the surface, dc is gone afterwards and
// the hook gets the new surface with a graphics object made on it for the call.
// 0 when the hook answered non-zero, else 1; drawing does not depend on it.
int DrawComponentAndHook(HWND window, const UserRoutine& hook, int hookMode, intptr_t componentIndex,
                         Gdiplus::GpGraphics* graphics, HDC dc);

// A component's glow frame: a transparent picture of the component's size grown by the glow
// size on every side, the frame of its current visual state drawn on it.
struct GlowFrame {
  MemoryDc picture;  // empty: the component has no frame to show
  int size = 0;      // the glow size in pixels
};
// The frame of a component of the window (or of the registry entry of that index); an empty
// picture without a glow, for a state without a colour in colour mode, or an index that names
// no component.
GlowFrame RenderGlowFrame(const RECT& componentRect, HWND window, int componentIndex);
GlowFrame RenderGlowFrame(const RECT& componentRect, int registryIndex, int componentIndex);

// Puts the surface inside the component's glow frame and makes the framed picture the
// component's surface (the record's old surface is released). Answers the surface to draw on
// from now on: the given one when there is no frame.
HDC ApplyGlowToSurface(const RECT& componentRect, HWND window, int componentIndex, HDC surface);

// StretchBlt with CAPTUREBLT (rasterOp 0 is SRCCOPY); on failure LastGdipStatus becomes 1.
bool StretchBltCapture(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                       int sourceWidth, int sourceHeight, DWORD rasterOp = 0);

// The window's screen rectangle less the reference window's top-left corner.
RECT GetWindowRectRelativeTo(HWND window, HWND reference);
// The part of the window inside the ancestor (its parent when none is given), relative to
// the ancestor's top-left corner; a window sticking out left or above starts at 0. For a
// window wholly outside, right is left of left (or bottom above top).
RECT VisibleRectInAncestor(HWND window, HWND ancestor = nullptr);

struct BitmapDeleter {
  void operator()(HBITMAP bitmap) const { DeleteObject(bitmap); }
};
using OwnedBitmap = std::unique_ptr<std::remove_pointer_t<HBITMAP>, BitmapDeleter>;
// A new 32-bit DIB section holding the DC's top-left width x height pixels; empty on failure.
OwnedBitmap CopyDCToBitmap(HDC dc, int width, int height);
// The same from a picture, which is released afterwards unless deleteSource is given false.
OwnedBitmap CopyDCToBitmap(MemoryDc& source, int width, int height, std::optional<bool> deleteSource = std::nullopt);

// The cursor relative to the component's top-left corner; (0, 0) when the window is not
// registered or the index names no component.
POINT CursorPosInComponent(HWND window, int componentIndex);
