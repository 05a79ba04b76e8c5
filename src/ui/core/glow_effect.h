#pragma once

#include <cstdint>
#include <vector>

// The glow settings of one component or of a form.
struct GlowEffect {
  int mode = 0;  // 0 colour, 1 image
  // Colour mode: the normal, hover, pressed and disabled colours and the outline's dash style.
  int32_t value1 = 0;
  int32_t value2 = 0;
  int32_t value3 = 0;
  int32_t value4 = 0;
  int32_t value5 = 0;
  // Image mode: PNG bytes per state.
  std::vector<uint8_t> normalImage;
  std::vector<uint8_t> hoverImage;
  std::vector<uint8_t> pressedImage;
  std::vector<uint8_t> disabledImage;
  int size = 0;  // active while above 0
  // Nine-grid margins of the glow images: left, top, right, bottom.
  int marginLeft = 0;
  int marginTop = 0;
  int marginRight = 0;
  int marginBottom = 0;

  bool IsActive() const;
};
