#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <array>
#include <cstdint>
#include <vector>

// Geometry records: four floats, or four integers, (x, y, w, h); left-out sizes are 0. A line
// keeps (x1, y1, x2, y2) in one, a Bézier half two points.
Gdiplus::RectF MakeRect(float x, float y, float width = 0, float height = 0);
Gdiplus::Rect MakeRectI(int32_t x, int32_t y, int32_t width = 0, int32_t height = 0);

using PointList = std::vector<Gdiplus::PointF>;
using PointListI = std::vector<Gdiplus::Point>;
using RectList = std::vector<Gdiplus::RectF>;
using RectListI = std::vector<Gdiplus::Rect>;

// A record's or list's address as a hook value: how geometry is handed out to be read or changed.
template <class T>
intptr_t AddressOfVariable(const T& variable) {
  return reinterpret_cast<intptr_t>(&variable);
}

// x in the low 16 bits, y in the high 16 bits.
int32_t PackPoint16(int32_t x, int32_t y);

// The triangular arrow head at (x + dx, y + dy) for a shaft coming from (x, y): tip, wing 1,
// wing 2, the wings `length` away at 30 degrees either side, rounded to whole pixels.
PointList ComputeArrowHead(int32_t x, int32_t y, int32_t dx, int32_t dy, float length = 10);
double ArcSine(double x);
double ArcCosine(double x);
// The dart head at `end` for a shaft from `start`: wing 1, notch, wing 2. halfAngle in
// degrees; the wings lie wingLength from the end, the notch notchDistance back along the shaft.
std::array<Gdiplus::PointF, 3> ComputeDartArrowPoints(const Gdiplus::PointF& start, const Gdiplus::PointF& end,
                                                      double halfAngle, double wingLength, double notchDistance);
