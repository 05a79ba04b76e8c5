#pragma once

#include <cstddef>
#include <cstdint>

// What a plain ellipse is painted with: 0xAARRGGBB colours, none at alpha 0.
struct SmoothEllipseLook {
  uint32_t back = 0;     // fills the figure
  uint32_t fill = 0;     // fills it again, over the back colour
  uint32_t outline = 0;  // the pen, centred on the figure's edge
  float penWidth = 0;
};

// Paints the ellipse inscribed in (0, 0)-(width - 1, height - 1) into premultiplied rows of
// width pixels, `stride` bytes apart, every pixel written. Each pixel gets the share of it
// that the fill and the pen cover, four rows of samples a pixel deep and exact across, so
// the rim is smooth without drawing the figure at many times its size.
void PaintSmoothEllipse(uint32_t* rows, ptrdiff_t stride, int width, int height, const SmoothEllipseLook& look);
