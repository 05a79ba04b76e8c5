#pragma once

#include <cstdint>
#include <vector>

// How a glow is drawn: an outline in the state's colour, or the state's image as a nine-grid
// frame. Another value draws neither (and counts as on while the size is above 0).
enum class GlowMode : int { Colour = 0, Image = 1 };

// The glow settings of one component or of a form.
struct GlowEffect {
  GlowMode mode = GlowMode::Colour;
  // Colour mode: the state colours (ARGB; the normal one on turns the glow on) and the
  // outline's GDI+ dash style.
  int32_t normalColour = 0;
  int32_t hoverColour = 0;
  int32_t pressedColour = 0;
  int32_t disabledColour = 0;
  int32_t dashStyle = 0;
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
