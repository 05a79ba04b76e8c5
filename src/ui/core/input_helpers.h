#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>

#include "ui/core/cursor_files.h"

// Mouse capture, cursors and small input helpers for forms and controls; cursors from files
// and their bytes come with them.

// System cursors by kind: 1 cross, 2 help, 3 I-beam, 4 no, 5 size-all, 6 size NE-SW,
// 7 size N-S, 8 size NW-SE, 9 size W-E, 10 up arrow, 11 wait, 12 hand, else the arrow.
HCURSOR LoadStockCursor(int kind);

// Captures the mouse for the window (releases it for window 0), with the calling thread's
// input attached to the window's thread for the call. With a cursor kind, first puts the
// arrow back as the class window's cursor, or, without a class window, shows the kind's
// cursor.
void SetMouseCapture(HWND window, std::optional<int> cursorKind = std::nullopt, HWND classWindow = nullptr);

// The cursor position relative to the window's client area (screen position for window 0).
POINT GetMouseInClient(HWND window);
// The screen position of the client area's origin; window 0 stands for the focus window.
POINT GetClientOriginOnScreen(HWND window);
// The point a mouse message packs into lParam, less the offsets, both coordinates signed;
// with lParam 0 the cursor position less the origin and offsets.
POINT GetPointFromParam(int originX, int originY, int offsetX, int offsetY, LPARAM lParam);

// The low 16 bits, unsigned.
inline uint32_t LowWord(intptr_t value) { return static_cast<uint32_t>(value) & 0xFFFF; }
// The high 16 bits of the low 32, sign kept.
inline int32_t HighWord(intptr_t value) { return static_cast<int16_t>(static_cast<uint32_t>(value) >> 16); }
// A packed mouse position's coordinates, both signed (left of or above the window is negative).
inline int MouseX(LPARAM packed) { return static_cast<int16_t>(static_cast<uint32_t>(packed) & 0xFFFF); }
inline int MouseY(LPARAM packed) { return HighWord(packed); }

// Whether a key (or mouse button) is down: the asynchronous state, or with the flag the
// state as of the current message.
bool IsKeyDown(int virtualKey, bool useKeyState = false);
// The modifier mask mouse and key events carry (KeyFlags), as of the current message.
int CurrentKeyFlags();
