#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstdint>
#include <optional>

// Rounded rectangles as closed path figures. Both take a radius of 0 or -1 as a plain
// rectangle and hold any other radius to 1..100 (the width of a corner arc's box). The GDI+
// status of the last call.

// What a radius means to both: a plain rectangle (0 or -1), or an arc box's width held to
// 1..100.
bool MeansPlainRectangle(float radius);
float HeldRadius(float radius);

// On whole pixels, the way skins and state painters outline their areas.
Gdiplus::GpStatus AddRoundedRectPathI(Gdiplus::GpPath* path, float x, float y, float width, float height,
                                      int32_t radius);

// On fractional coordinates, the way the form shadow cuts its owner's area out; its
// bottom-right arc box is one unit larger, and one further up and left, than the others.
Gdiplus::GpStatus AddRoundedRectPath(Gdiplus::GpPath* path, float x, float y, float width, float height,
                                     float radius);

// A pill: half circles of the diameter (the height when not given, truncated to whole
// pixels) at both ends of the box, joined along the bottom and, by the closing line, the
// top. A diameter larger than the height keeps its arcs of that size at the two ends.
Gdiplus::GpStatus AddPillPath(Gdiplus::GpPath* path, float x, float y, float width, float height,
                              std::optional<float> diameter = std::nullopt);
