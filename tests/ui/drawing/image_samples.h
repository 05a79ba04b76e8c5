#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace test {

// Starts GDI+ for the test process, as the library's start-up does.
void StartGdiplusForTest();

// A PNG file of width x height whose pixel (x, y) is pixel(x, y) as 0xAARRGGBB, made by
// GDI+'s own classes, independently of the drawing kit.
std::vector<uint8_t> MakePng(int width, int height, const std::function<uint32_t(int x, int y)>& pixel);
// A PNG file of one colour, cheap also for a side of tens of thousands of pixels.
std::vector<uint8_t> MakeSolidPng(int width, int height, uint32_t colour);

// Palette pictures written byte by byte, so that the format is exactly the one asked for:
// pixel (x, y) is palette entry index(x, y). A bitmap file of 4 or 8 bits whose header gives
// `colours` entries (0: as many as the depth has) of the palette (0xRRGGBB each), which may
// be fewer than the indexes reach; a PNG file of 4 or 8 bits with the whole palette.
std::vector<uint8_t> MakePaletteBmp(int width, int height, int bits, const std::vector<uint32_t>& palette,
                                    uint32_t colours, const std::function<uint8_t(int x, int y)>& index);
std::vector<uint8_t> MakePalettePng(int width, int height, int bits, const std::vector<uint32_t>& palette,
                                    const std::function<uint8_t(int x, int y)>& index);

}  // namespace test
