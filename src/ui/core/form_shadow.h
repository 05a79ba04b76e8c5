#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <optional>

#include "ui/drawing/memory_dc.h"

class StatePainter;

// The soft shadow of a form that is not a layered window: a click-through layered tool
// window of the class "FCckyy", owned by the form and a shadow size larger on every side,
// showing the form's shadow style everywhere except over the form itself. Its geometry
// travels in window properties; the style it paints is the owner element's own, which the
// shadow looks up in a table of this process kept by shadow window.

inline constexpr char kFormShadowClass[] = "FCckyy";
inline constexpr wchar_t kShadowOwnerProperty[] = L"Yyck_yyfck";   // on a shadow: its owner
inline constexpr wchar_t kShadowRadiusProperty[] = L"Yyck_yyysd";  // on a shadow: the owner's corner radius

// Registers the shadow's window class (once; later calls reuse it). False when it cannot.
bool RegisterFormShadowClass();

// The owner's shadow window, created (visible only when asked) when the owner has none.
// A configured style links the two: the shadow takes its size and radius from the style
// and paints the style itself, which has to outlive the link (elements forget theirs when
// they go). 0 when no window could be made.
HWND CreateFormShadow(HWND owner, StatePainter& style, bool visible);
// Relinks the owner's shadow to the style and its size and radius; repaints when asked.
void UpdateFormShadow(HWND owner, StatePainter& style, bool repaint);
// Unlinks a style that is going away from every shadow that paints it.
void ForgetShadowStyle(const StatePainter* style);

LRESULT CALLBACK FormShadowClassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT FormShadowWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Puts the shadow its size up and left of its owner's corner, at the bottom of the z-order.
void PlaceFormShadow(HWND shadow);
// Renders the shadow and presents it on its layered window.
void PaintFormShadow(HWND shadow);
// The shadow's picture: the shadow's client size holding the style's normal state with the
// owner's area left transparent. Empty when no configured style is linked.
MemoryDc RenderFormShadow(HWND shadow);

// Updates a layered window from the DC with per-pixel alpha; what is not given is the
// window's own position and size and a constant alpha of 255.
void PresentLayeredWindow(HWND window, HDC source, std::optional<int> alpha = std::nullopt,
                          std::optional<int> x = std::nullopt, std::optional<int> y = std::nullopt,
                          std::optional<int> width = std::nullopt, std::optional<int> height = std::nullopt,
                          int sourceX = 0, int sourceY = 0);
