#pragma once

#include <windows.h>

// The state a component shows, as its draw hook receives it last.
enum VisualState : int { kVisualNormal = 0, kVisualHot = 1, kVisualPressed = 2, kVisualReleased = 3, kVisualDisabled = 4 };

// The frame a state painter draws: 0 normal, 1 hover, 2 pressed, 3 disabled.
enum PaintState : int { kPaintNormal = 0, kPaintHover = 1, kPaintPressed = 2, kPaintDisabled = 3 };

// The window property that overrides the paint state of colour and image skins bound to a
// window, and the values it takes.
inline constexpr wchar_t kPaintStateProperty[] = L"CK_yyzt";
enum PaintStateOverride : int {
  kOverrideNormal = 110,    // focus gained, glow enabled
  kOverrideHover = 111,     // focus lost
  kOverrideDisabled = 112,  // glow disabled
};

// The state the property of a window (of this process) asks for, else the given state.
int OverriddenPaintState(HWND window, int state);
