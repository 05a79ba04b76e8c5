#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace test {

// Pixels top-down, each 0xAARRGGBB.
struct PixelBuffer {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;

  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  uint32_t RgbAt(int x, int y) const { return At(x, y) & 0xFFFFFF; }
  uint8_t AlphaAt(int x, int y) const { return static_cast<uint8_t>(At(x, y) >> 24); }
  bool empty() const { return pixels.empty(); }
};

// A part of a picture, as a picture of its own.
PixelBuffer PartOf(const PixelBuffer& whole, const RECT& area);

// A 32-bit DIB section's pixels as stored (bottom-up rows turned top-down), alpha kept.
PixelBuffer ReadDibPixels(HBITMAP bitmap);
// A window's client area as it is drawn now (alpha forced opaque).
PixelBuffer ReadWindowPixels(HWND window);
// A part of the screen (alpha forced opaque).
PixelBuffer ReadScreenPixels(const RECT& area);
PixelBuffer ReadScreenPixels();

// Decodes encoded image bytes (PNG, GIF, ...) the way the controls do, through GDI+ over a
// stream on a memory block; 32-bit ARGB pixels, empty when the bytes do not decode.
PixelBuffer DecodeImage(const std::vector<uint8_t>& bytes);

// The class id of GDI+'s PNG encoder; false when there is none.
bool PngEncoderClsid(CLSID* clsid);

// Saves a PNG to build/screenshots/<name>.png for people to look at; answers its path.
std::wstring SaveScreenshot(const PixelBuffer& pixels, const std::string& name);
std::wstring SaveWindowScreenshot(HWND window, const std::string& name);
std::wstring SaveScreenScreenshot(const std::string& name);

}  // namespace test
