#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstdint>

#include "ui/drawing/gdip_canvas.h"
#include "ui/drawing/state_painter.h"

// How an image of its natural size fills a rectangle.
enum ImageDrawMode : int {
  kImageTopLeft = 0,   // natural size at the top-left corner
  kImageTopRight = 1,  // natural size against the right edge
  kImageCentred = 2,   // natural size in the middle
  kImageStretched = 3,
  kImageTiled = 4,     // repeated from the top-left corner
  // Any other value lays out no image.
};

// Where DrawBackgroundImage puts an image of the size in the box: its top-left corner and
// size; nothing (an empty rectangle) for the tiled mode and the modes that draw nothing.
Gdiplus::RectF PlaceImage(const Gdiplus::RectF& box, float imageWidth, float imageHeight, int mode);

// Lays the image into the box (x, y, width, height) by the mode, then covers the box with the
// overlay colour (COLORREF, -1 none) at its alpha when that is 1 or more. A configured frame
// painter keeps the picture inside its rounded border and paints its normal look over it.
// With wholePixels the image lands on whole pixels, crisp; otherwise where the halves fall.
// The canvas's clip is reset at the end.
void DrawBackgroundImage(GdipCanvas& canvas, const Gdiplus::RectF& box, int32_t overlayColor, int overlayAlpha,
                         Gdiplus::GpImage* image, int mode, StatePainter* painter, bool wholePixels = false);
