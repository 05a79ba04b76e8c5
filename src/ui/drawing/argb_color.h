#pragma once

#include <windows.h>

#include <cstdint>

// A colour as GDI+ takes it: 0xAARRGGBB.
using ArgbColor = uint32_t;

// A COLORREF (0x00BBGGRR) with an alpha (opaque when not given) as GDI+ takes it.
constexpr ArgbColor ColorToArgb(COLORREF colour, uint8_t alpha = 255) {
  const uint32_t red = colour & 0xFF;
  const uint32_t green = (colour >> 8) & 0xFF;
  const uint32_t blue = (colour >> 16) & 0xFF;
  return (static_cast<uint32_t>(alpha) << 24) | (red << 16) | (green << 8) | blue;
}
