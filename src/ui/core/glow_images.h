#pragma once

#include <objidl.h>
#include <gdiplus.h>

#include <cstdint>
#include <optional>

#include "app/shell/text.h"

// One state's glow image: a (2 size + 8) square PNG whose rounded spot fades from the centre
// colour (ARGB) to transparent at its edge, with a transparent 8 x 8 square in its middle;
// sliced with margins of size + 1, a glow stretched around a control never covers it.
// keptImage, when given, receives the frame bitmap (the caller disposes it). Empty bytes for a
// size below 1.
ByteSet RenderGlowImage(uint32_t centreColour, float size, std::optional<float> arcSize = std::nullopt,
                        float focusScale = 0.1f, Gdiplus::GpBitmap** keptImage = nullptr);

// Adds the rounded outline the glow images use to the path, creating the path (fill mode
// alternate) when there is none. The figure is left open; a path gradient closes it.
Gdiplus::GpStatus AddGlowOutlinePath(Gdiplus::GpPath*& path, float x, float y, float width, float height,
                                     float arcSize);
