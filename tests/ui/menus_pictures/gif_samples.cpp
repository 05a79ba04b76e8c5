#include "gif_samples.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace test {

namespace {

void Word(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

// LZW codes of 9 bits, every pixel a literal: a clear code comes before the table would
// need a tenth bit, so no code ever grows.
std::vector<uint8_t> LiteralCodes(int pixels, uint8_t colour) {
  constexpr uint32_t kClear = 256, kEnd = 257, kBits = 9;
  constexpr int kLiteralsPerClear = 250;
  std::vector<uint8_t> bytes;
  uint32_t buffer = 0;
  uint32_t held = 0;
  auto put = [&](uint32_t code) {
    buffer |= code << held;
    held += kBits;
    while (held >= 8) {
      bytes.push_back(static_cast<uint8_t>(buffer));
      buffer >>= 8;
      held -= 8;
    }
  };
  for (int done = 0; done < pixels;) {
    put(kClear);
    for (int n = 0; n < kLiteralsPerClear && done < pixels; ++n, ++done) put(colour);
  }
  put(kEnd);
  if (held > 0) bytes.push_back(static_cast<uint8_t>(buffer));
  return bytes;
}

}  // namespace

std::vector<uint8_t> MakeGif(int width, int height, const std::vector<GifFrame>& frames) {
  std::vector<uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
  Word(out, static_cast<uint16_t>(width));
  Word(out, static_cast<uint16_t>(height));
  out.push_back(0xF7);  // a global palette of 256 entries, 8 bits per colour
  out.push_back(0);     // background colour
  out.push_back(0);     // no aspect ratio
  for (int i = 0; i < 256; ++i) {
    const uint32_t rgb = GifPaletteColour(static_cast<uint8_t>(i));
    out.push_back(static_cast<uint8_t>(rgb >> 16));
    out.push_back(static_cast<uint8_t>(rgb >> 8));
    out.push_back(static_cast<uint8_t>(rgb));
  }
  static constexpr uint8_t kLoopForever[] = {0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P',
                                              'E',  '2',  '.',  '0', 0x03, 0x01, 0x00, 0x00, 0x00};
  out.insert(out.end(), std::begin(kLoopForever), std::end(kLoopForever));
  for (const GifFrame& frame : frames) {
    if (frame.delay) {
      for (uint8_t b : {0x21, 0xF9, 0x04, 0x04}) out.push_back(b);  // disposal: leave the frame
      Word(out, *frame.delay);
      out.push_back(0);  // no transparent colour
      out.push_back(0);
    }
    out.push_back(0x2C);
    Word(out, 0);
    Word(out, 0);
    Word(out, static_cast<uint16_t>(width));
    Word(out, static_cast<uint16_t>(height));
    out.push_back(0);  // no local palette, not interlaced
    out.push_back(8);  // LZW minimum code size
    const std::vector<uint8_t> data = LiteralCodes(width * height, frame.colour);
    for (size_t at = 0; at < data.size(); at += 255) {
      const size_t length = std::min<size_t>(255, data.size() - at);
      out.push_back(static_cast<uint8_t>(length));
      out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                 data.begin() + static_cast<std::ptrdiff_t>(at + length));
    }
    out.push_back(0);
  }
  out.push_back(0x3B);
  return out;
}

}  // namespace test
