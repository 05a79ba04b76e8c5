#pragma once

#include <windows.h>

#include <optional>

#include "ui/drawing/memory_dc.h"

// The second stage of painting a form: the background cache, the control surfaces in
// z-order, the top layer and the embedded windows, composed into one picture.

struct ComposeOptions {
  HDC crossFadeSource = nullptr;  // the previous background while a cross-fade runs
  std::optional<int> alpha;       // of the background cache; 255 when not given
  int componentIndex = 0;         // compose only that component's drawn area
  std::optional<RECT> rect;       // compose only that rectangle (window coordinates)
};

// The window's picture as the user sees it; the stored composite ("Fcsx_gycj") is renewed.
// The caller owns the result.
MemoryDc ComposeWindowImage(HWND window, const ComposeOptions& options = {});
