#include <gtest/gtest.h>

#include "app/settings/window_shadow.h"
#include "settings_window_fixture.h"

namespace {

using test::PixelBuffer;

// Premultiplied source over the picture at (left, top).
void BlendOver(PixelBuffer& picture, const PixelBuffer& source, int left, int top) {
  for (int y = 0; y < source.height; ++y)
    for (int x = 0; x < source.width; ++x) {
      const uint32_t s = source.At(x, y);
      const uint32_t a = s >> 24;
      uint32_t& d = picture.pixels[static_cast<size_t>(top + y) * picture.width + left + x];
      uint32_t out = 0xFF000000;
      for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t channel = ((s >> shift) & 0xFF) + ((d >> shift) & 0xFF) * (255 - a) / 255;
        out |= std::min<uint32_t>(channel, 255) << shift;
      }
      d = out;
    }
}

class SettingsWindowScreenshotTest : public test::SettingsWindowTest {};

// The window as a person sees it: its shadow around it on a light desktop.
TEST_F(SettingsWindowScreenshotTest, TheWindowWithItsShadow) {
  Build();
  ShowSettingsWindow();
  ASSERT_TRUE(IsWindowVisible(settingsWindow()));
  const HWND shadow = GetWindowShadow(settingsWindow());
  ASSERT_TRUE(IsWindowVisible(shadow)) << "the shadow follows the window";
  const std::optional<ShadowSettings> settings = GetShadowSettings(shadow);
  ASSERT_TRUE(settings);
  const MemoryDc shadowPicture = PaintShadowPicture(*settings, 485 + 10, 555 + 10);
  GdiFlush();
  const PixelBuffer band = test::ReadDibPixels(shadowPicture.Bitmap());
  const PixelBuffer window = SettingsBackBuffer();
  ASSERT_EQ(window.width, 485);
  ASSERT_EQ(window.height, 555);

  PixelBuffer picture{.width = 535, .height = 605, .pixels = {}};
  picture.pixels.assign(static_cast<size_t>(picture.width) * picture.height, 0xFFEEF0F3);
  BlendOver(picture, band, 20, 20);
  BlendOver(picture, window, 25, 25);
  test::SaveScreenshot(picture, "settings_window");

  // White inside, a grey band darkening towards the window outside it.
  EXPECT_EQ(window.At(450, 300), 0xFFFFFFFFu);
  EXPECT_LT(picture.RgbAt(24, 300) & 0xFF, picture.RgbAt(21, 300) & 0xFF) << "the shadow darkens towards the window";
  EXPECT_EQ(picture.RgbAt(10, 300), 0xEEF0F3u) << "nothing beyond the shadow";
  // The opacity label, the ticked glass box in the slate of the strip, the theme-blue reset
  // button's frame and caption: drawn, not blank.
  auto darkPixels = [&](RECT area) {
    int count = 0;
    for (int y = area.top; y < area.bottom; ++y)
      for (int x = area.left; x < area.right; ++x)
        if (((window.At(x, y) >> 16) & 0xFF) < 200) ++count;
    return count;
  };
  EXPECT_GT(darkPixels({40, 170, 110, 200}), 30) << "透明度 200";
  EXPECT_GT(darkPixels({40, 210, 62, 240}), 100) << "the ticked box";
  EXPECT_GT(darkPixels({100, 475, 260, 511}), 100) << "the reset button";
  EXPECT_GT(darkPixels({451, 20, 473, 40}), 5) << "the close cross";
}

}  // namespace
