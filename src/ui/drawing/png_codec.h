#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "app/shell/text.h"

// The library's own PNG reader and writer for the pictures it makes and keeps itself. Under
// Wine, GDI+ reads and writes PNG through the imaging codecs DLL: loading it and each call
// through it cost tens of milliseconds, paid many times before a window's first picture (each
// built-in image, each frame cut from a strip). What this reader does not take (interlaced,
// 16 bits per sample, gamma or colour profile chunks) is left to GDI+.

struct PngPixels {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> argb;  // rows top-down, 0xAARRGGBB, not premultiplied
};

// The picture of a PNG of 8 bits per sample (grey, RGB, palette, grey with alpha, RGBA; a
// palette's or a plain colour's transparency chunk applied), not interlaced, without gamma or
// colour profile chunks. Nothing for any other file, for a damaged one, or for one of more
// than maxPixels.
std::optional<PngPixels> DecodePng(const ByteSet& bytes, uint64_t maxPixels);

// A PNG of 8-bit RGBA of the pixels (rows top-down, stride in pixels), its data stored
// without compression: each is read once or twice and dropped. Empty for an empty size.
ByteSet EncodePng(int width, int height, const uint32_t* argb, int stride);

// Whether the bytes start with the PNG signature.
bool HasPngSignature(const ByteSet& bytes);
