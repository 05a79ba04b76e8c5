#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <optional>

#include "ui/drawing/gdip_owners.h"
#include "ui/drawing/memory_dc.h"

// A soft drop shadow for any top-level window: a layered, click-through window of the class
// "Velum.Shadow", owned by its target (so it stays above it and goes with it), that lies
// around the target and is drawn again whenever the target moves, changes size or is shown.
// It hides while the target is hidden, minimised or maximised. It works on plain window
// handles, apart from the control library's own form shadow.
//
// Black shadows of size 5 and 10 are the built-in pictures stretched by nine slices; any
// other colour or size is drawn as concentric rounded outlines whose alpha grows towards the
// window in steps of strength / size. Each shadow keeps its own colour, size, strength and
// corner radius: two shadowed windows never share them.
//
// The target is subclassed (the system's subclass chain) while it has a shadow; the window
// properties "Velum.WndShadow" (its shadow window) and "Velum.WndShadow.Proc" (the procedure
// it had before) sit on the target, "Velum.WndShadow.Color" and "Velum.WndShadow.Size" on
// the shadow, for others to read. User-interface thread only.

inline constexpr char kShadowClassName[] = "Velum.Shadow";

struct ShadowSettings {
  COLORREF color = 0;
  int size = 5;           // the band's width around the window, in pixels
  int strength = 100;     // the alpha of the outline next to the window
  int cornerRadius = 4;   // of the outlines; held to 100, 0 or below: square
  bool operator==(const ShadowSettings&) const = default;
};

// Attaches the shadow, or updates the one the window has (same shadow window, no second
// subclassing). A size below 1 removes it and gives the window its procedure back. True when
// a shadow is attached or updated; false for a handle that is no window, for a removal, and
// when the shadow window cannot be made (the window is then left alone).
bool SetWindowShadow(HWND window, COLORREF color, std::optional<int> size = std::nullopt,
                     std::optional<int> strength = std::nullopt, std::optional<int> cornerRadius = std::nullopt);
// The window's shadow window; 0 when it has none.
HWND GetWindowShadow(HWND window);
// What a shadow window draws with; nothing for a window that is no shadow of ours.
std::optional<ShadowSettings> GetShadowSettings(HWND shadow);

// Puts the shadow around the window (its rectangle grown by the size on every side) and
// draws it, or hides it while the window is hidden (shown not given: as the system says),
// maximised or minimised. A window of no width or height keeps its shadow's last picture.
// A move that keeps the size and the settings only moves the shadow: its picture stays.
void PlaceShadowWindow(HWND window, std::optional<bool> shown = std::nullopt);
// The shadow's picture at the size: transparent in the middle, where the window lies.
MemoryDc PaintShadowPicture(const ShadowSettings& settings, int width, int height);

// Draws the image stretched into the rectangle by nine slices: corners at their size, edges
// stretched along, the centre both ways. Margins (left width, top height, x where the right
// slice starts, y where the bottom one starts) are derived from the image when not given:
// 20 for an image larger than 80 both ways, else 10 above 50, else 5.
struct NineSliceMargins {
  int left = 0, top = 0, right = 0, bottom = 0;
};
void DrawNineSliceImage(Gdiplus::GpGraphics* graphics, Gdiplus::GpImage* image, float x, float y, float width,
                        float height, std::optional<NineSliceMargins> margins = std::nullopt);
// A closed rounded rectangle: arcs in boxes of twice the radius (held to 100) at the corners;
// a plain rectangle for a radius of 0 or below.
OwnedGdipPath CreateRoundedRectPath(float x, float y, float width, float height, int radius);
