#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace test {

// One frame of a GIF made here: the whole picture in one colour of the palette, shown for
// the delay (hundredths of a second), or with no graphic control block at all.
struct GifFrame {
  uint8_t colour = 0;  // palette index
  std::optional<uint16_t> delay{};
};

// A GIF of the frames, width x height, with a 256-colour palette whose entry i is
// RGB(i, 255 - i, i / 2). Written here, not by any library, so that its frames and delays
// are exactly what the test says.
std::vector<uint8_t> MakeGif(int width, int height, const std::vector<GifFrame>& frames);

// The palette colour of an index as 0xRRGGBB.
inline uint32_t GifPaletteColour(uint8_t index) {
  return static_cast<uint32_t>(index) << 16 | static_cast<uint32_t>(255 - index) << 8 | index / 2u;
}

}  // namespace test
