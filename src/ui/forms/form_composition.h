#pragma once

#include <windows.h>

#include <optional>

#include "ui/core/component_host.h"
#include "ui/drawing/memory_dc.h"

// The second stage of painting a form: the background cache, the control surfaces in
// z-order, the top layer and the embedded windows, composed into one picture.

struct ComposeOptions {
  HDC crossFadeSource = nullptr;  // the previous background while a cross-fade runs
  std::optional<int> alpha;       // of the background cache; 255 when not given
  int componentIndex = 0;         // compose only that component's drawn area
  std::optional<RECT> rect;       // compose only that rectangle (window coordinates)
};

// The composition of a form's picture while its background cross-fades: read from the form
// when it is one of this library's, else from the properties its window shows to others.
ComposeOptions CrossFadeOptions(const CrossFadeView& fade);
ComposeOptions CrossFadeOptionsOf(HWND window);

// The size of the bitmap selected into the DC; 0 x 0 when there is none.
SIZE PictureSize(HDC dc);

// An embedded window's backdrop: the background caches of its ancestors, outermost first,
// each blended where the window lies over it (a running cross-fade of the embedding parent
// included).
void DrawHostBackgrounds(HWND window, HDC dc);

// Renews the window's stored composite ("Fcsx_gycj") in place, whole or only the area asked
// for, and answers it; the form keeps it, so presenting it allocates nothing. Null for a
// window without a form object, which keeps no composite.
HDC ComposeIntoComposite(HWND window, const ComposeOptions& options = {});
// The same picture as a copy the caller owns.
MemoryDc ComposeWindowImage(HWND window, const ComposeOptions& options = {});
