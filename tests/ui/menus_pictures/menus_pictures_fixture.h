#pragma once

#include <windows.h>

#include <cstdint>

#include "app/shell/text.h"
#include "support/pixels.h"
#include "ui/controls/control_fixture.h"

namespace test {

// A form for the controls of this module, with the library's built-in images loaded.
class MenusPicturesTest : public ControlTest {
 protected:
  void SetUp() override;
};

// The control's surface as it stands, premultiplied; empty without one.
PixelBuffer SurfaceOf(const UiControl& control);
// A PNG of one colour (0xAARRGGBB).
ByteSet SolidPng(int width, int height, uint32_t argb);
// A PNG whose left half is one colour and right half another.
ByteSet HalvesPng(int width, int height, uint32_t left, uint32_t right);

}  // namespace test
