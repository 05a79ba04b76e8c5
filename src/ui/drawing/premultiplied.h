#pragma once

// A colour as four premultiplied channels of 0..255 in floating point, for pictures painted
// pixel by pixel from the share of each pixel a figure covers: shares scale every channel
// alike, and colours lie one over another by the plain "over" rule.

#include <algorithm>
#include <cmath>
#include <cstdint>

struct Premultiplied {
  float a = 0, r = 0, g = 0, b = 0;
};

// From a 0xAARRGGBB colour.
inline Premultiplied Premultiply(uint32_t argb) {
  const float a = static_cast<float>(argb >> 24), share = a / 255;
  return {a, static_cast<float>(argb >> 16 & 0xFF) * share, static_cast<float>(argb >> 8 & 0xFF) * share,
          static_cast<float>(argb & 0xFF) * share};
}

// `top` over `under`.
inline Premultiplied Over(const Premultiplied& top, const Premultiplied& under) {
  const float rest = 1 - top.a / 255;
  return {top.a + under.a * rest, top.r + under.r * rest, top.g + under.g * rest, top.b + under.b * rest};
}

// As a premultiplied 0xAARRGGBB pixel, each channel rounded and held to 0..255.
inline uint32_t PackPremultiplied(const Premultiplied& c) {
  auto level = [](float v) { return static_cast<uint32_t>(std::clamp(std::lround(v), 0L, 255L)); };
  return level(c.a) << 24 | level(c.r) << 16 | level(c.g) << 8 | level(c.b);
}
