#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "control_fixture.h"
#include "support/pixels.h"
#include "ui/forms/form_composition.h"

namespace {

using test::ControlTest;

uint8_t Channel(uint32_t argb, int shift) { return static_cast<uint8_t>(argb >> shift); }

// The picture over a grey checker pattern, as a person would see it over a desktop.
test::PixelBuffer OverChecker(const test::PixelBuffer& picture) {
  test::PixelBuffer shown = picture;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      const uint32_t pixel = picture.At(x, y);
      const uint32_t alpha = pixel >> 24;
      const uint32_t back = ((x / 10 + y / 10) % 2) ? 0xC0 : 0x80;
      uint32_t out = 0xFF000000u;
      for (int shift : {0, 8, 16}) {
        const uint32_t premultiplied = (pixel >> shift) & 0xFF;
        out |= std::min(255u, premultiplied + back * (255 - alpha) / 255) << shift;
      }
      shown.pixels[static_cast<size_t>(y) * picture.width + x] = out;
    }
  return shown;
}

TEST_F(ControlTest, TranslucentControlsComposeInZOrderWithHiddenAndClippedOnes) {
  ASSERT_TRUE(CreateForm(true, 300, 200));
  auto red = MakeControl({.place = {.x = 30, .y = 30, .width = 140, .height = 90}}, RGB(255, 0, 0), 160);
  auto green = MakeControl({.place = {.x = 100, .y = 70, .width = 140, .height = 90}}, RGB(0, 255, 0), 160);
  auto hidden = MakeControl({.place = {.x = 60, .y = 100, .width = 140, .height = 80},
                             .visible = false}, RGB(0, 0, 255), 160);
  auto child = MakeControl({.place = {.parent = green->index(), .x = 100, .y = 60, .width = 80, .height = 50}},
                           RGB(255, 255, 0), 200);
  ASSERT_TRUE(red->IsCreated() && green->IsCreated() && hidden->IsCreated() && child->IsCreated());

  form->Redraw(false, true);
  const MemoryDc composed = ComposeWindowImage(window);
  ASSERT_TRUE(composed);
  GdiFlush();
  const test::PixelBuffer picture = test::ReadDibPixels(composed.Bitmap());
  test::SaveScreenshot(OverChecker(picture), "controls_translucent_overlap");

  const uint32_t background = picture.At(5, 5);
  const uint32_t redOnly = picture.At(40, 40);
  EXPECT_GT(Channel(redOnly, 16), Channel(background, 16) + 100);
  EXPECT_NEAR(Channel(redOnly, 8), Channel(background, 8) * 95 / 255, 2) << "the background shows through";
  const uint32_t overlap = picture.At(120, 100);
  EXPECT_GT(Channel(overlap, 8), Channel(overlap, 16)) << "green lies above red";
  EXPECT_GT(Channel(overlap, 16), 0) << "and red shows through it";
  EXPECT_EQ(picture.At(70, 150), background) << "the hidden control is not drawn";
  const uint32_t childInside = picture.At(220, 150);
  EXPECT_GT(Channel(childInside, 16), 150);
  EXPECT_GT(Channel(childInside, 8), 150);
  EXPECT_EQ(picture.At(260, 170), background) << "the child is clipped to its parent";
  EXPECT_EQ(picture.At(239, 159), childInside) << "up to the parent's last pixel";
}

}  // namespace
