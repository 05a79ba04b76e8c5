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

}  // namespace test
