#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstdint>

// Rounded rectangles as closed path figures. Both take a radius of 0 or -1 as a plain
// rectangle and hold any other radius to 1..100 (the width of a corner arc's box). The GDI+
// status of the last call.

// On whole pixels, the way skins and state painters outline their areas.
Gdiplus::GpStatus AddRoundedRectPathI(Gdiplus::GpPath* path, float x, float y, float width, float height,
                                      int32_t radius);

// On fractional coordinates, the way the form shadow cuts its owner's area out; its
// bottom-right arc box is one unit larger, and one further up and left, than the others.
Gdiplus::GpStatus AddRoundedRectPath(Gdiplus::GpPath* path, float x, float y, float width, float height,
                                     float radius);
