#pragma once

#include <cmath>
#include <cstdint>

// A float (width, angle, coordinate) as the whole number a hook or a GDI+ integer argument
// takes: truncated toward zero, NaN as 0, out-of-range values held at the int32 limits.
inline int32_t TruncateToInt(double value) {
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(INT32_MAX)) return INT32_MAX;
  if (value <= static_cast<double>(INT32_MIN)) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// A float size as a pixel side: truncated toward zero, 0 for NaN and anything not above 0.
inline int32_t TruncateSide(double value) { return value > 0 ? TruncateToInt(value) : 0; }
