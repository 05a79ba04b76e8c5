#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include "ui/drawing/gdip_canvas.h"

// The whole image at its own size, centred in the box (x, y, width, height) without rounding.
// Highlighted, each pixel's red rises by its alpha, so a grey mark shows light red. Whether
// the drawing succeeded.
bool DrawImageCentred(GdipCanvas& canvas, Gdiplus::GpImage* image, float x, float y, float width, float height,
                      bool highlighted);
