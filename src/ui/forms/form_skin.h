#pragma once

#include <windows.h>

// Geometry helpers of the skin, shared with the controls.

inline RECT BuildRect(int left, int top, int right, int bottom) { return RECT{left, top, right, bottom}; }
