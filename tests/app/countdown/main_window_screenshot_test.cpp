#include <gtest/gtest.h>

#include "app/countdown/countdown_controller.h"
#include "app/countdown/main_window_settings.h"
#include "app/shell/settings_file.h"
#include "countdown_window_fixture.h"
#include "ui/forms/form_painting.h"

namespace {

class MainWindowScreenshotTest : public test::CountdownWindowTest {
 protected:
  void SetUp() override {
    CountdownWindowTest::SetUp();
    LoadMainWindowSettings();
    OnMainWindowMouseEnter(window());
    w().form.Redraw(true, true);
  }

  // The back buffer is premultiplied: a colour at alpha a reads as colour * a / 255.
  static int Channel(uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); }

  // Pixels of the field that are much lighter than the theme ground: the digits' strokes.
  static int BrightPixels(const test::PixelBuffer& pixels, RECT area, bool red) {
    int count = 0;
    for (int y = area.top; y < area.bottom; ++y)
      for (int x = area.left; x < area.right; ++x) {
        const uint32_t p = pixels.At(x, y);
        const int r = Channel(p, 16), g = Channel(p, 8), b = Channel(p, 0);
        if (red ? (r > 180 && g < 110 && b < 110) : (r > 200 && g > 200 && b > 200)) ++count;
      }
    return count;
  }
};

TEST_F(MainWindowScreenshotTest, TheWindowIdleCountingAndInTheOvertime) {
  const RECT hours{180, 240, 330, 360}, minutes{375, 240, 525, 360};
  test::PixelBuffer pixels = BackBuffer();
  ASSERT_EQ(pixels.width, 900);
  ASSERT_EQ(pixels.height, 600);
  // The theme colour at alpha 200 where nothing stands.
  const uint32_t ground = pixels.At(20, 580);
  EXPECT_EQ(ground >> 24, 200u);
  EXPECT_NEAR(Channel(ground, 16), 83 * 200 / 255, 2);
  EXPECT_NEAR(Channel(ground, 8), 132 * 200 / 255, 2);
  EXPECT_NEAR(Channel(ground, 0), 245 * 200 / 255, 2);
  EXPECT_GT(BrightPixels(pixels, hours, false), 200) << "the digits are drawn";
  EXPECT_GT(BrightPixels(pixels, minutes, false), 200);
  EXPECT_GT(BrightPixels(pixels, RECT{50, 70, 850, 130}, false), 100) << "the title";
  EXPECT_GT(BrightPixels(pixels, RECT{538, 270, 558, 290}, false), 100) << "a dot";
  // The last character of each short text is drawn, not cut off or replaced by an ellipsis
  // (a few dots at most): "时" of the product name, "置" and "醒" of the links.
  const struct {
    const char* text;
    RECT lastCharacter;
    int atLeast;
  } wholeTexts[] = {
      {"product name", {73, 0, 87, 40}, 15},
      {"reset link", {381, 450, 407, 510}, 50},
      {"alert link", {527, 450, 553, 510}, 50},
  };
  for (const auto& t : wholeTexts) EXPECT_GT(BrightPixels(pixels, t.lastCharacter, false), t.atLeast) << t.text;
  test::SaveScreenshot(pixels, "main_window");

  WriteSetting("yszsjm", "75");
  Press(w().startButton.GetComponentIndex());
  Tick(1000);
  w().form.Redraw(true, true);
  pixels = BackBuffer();
  EXPECT_EQ(w().seconds.Text(), "14");
  test::SaveScreenshot(pixels, "main_window_counting");

  Press(w().resetLink.GetComponentIndex());
  WriteSetting("yszsjm", "01");
  Press(w().startButton.GetComponentIndex());
  Tick(1000);
  for (int i = 0; i < 3; ++i) OvertimeTick(1000);
  w().form.Redraw(true, true);
  pixels = BackBuffer();
  EXPECT_EQ(w().seconds.Text(), "03");
  EXPECT_GT(BrightPixels(pixels, RECT{570, 240, 720, 360}, true), 200) << "red digits";
  EXPECT_EQ(BrightPixels(pixels, RECT{570, 240, 720, 360}, false), 0);
  test::SaveScreenshot(pixels, "main_window_overtime");
}

// The finished look reaches every field and dot, also those whose text stays "00"; a reset
// brings each back to the font colour. Only the changes themselves repaint here, as the
// program's loop presents them, with no full redraw.
TEST_F(MainWindowScreenshotTest, TheFinishedLookColoursEveryFieldAndAResetBringsEachBack) {
  const struct {
    const char* name;
    RECT area;
    int atLeast;
  } marks[] = {
      {"hours", {180, 240, 330, 360}, 200},   {"minutes", {375, 240, 525, 360}, 200},
      {"seconds", {570, 240, 720, 360}, 200}, {"dot 1", {538, 270, 558, 290}, 100},
      {"dot 3", {343, 270, 363, 290}, 100},
  };
  WriteSetting("yszsjm", "01");
  Press(w().startButton.GetComponentIndex());
  Tick(1000);
  ASSERT_TRUE(w().countdown.IsOvertime());
  PresentPendingNow();
  test::PixelBuffer pixels = BackBuffer();
  for (const auto& m : marks) {
    EXPECT_GT(BrightPixels(pixels, m.area, true), m.atLeast) << m.name << " red at zero";
    EXPECT_EQ(BrightPixels(pixels, m.area, false), 0) << m.name;
  }
  test::SaveScreenshot(pixels, "main_window_end");

  Press(w().resetLink.GetComponentIndex());
  PresentPendingNow();
  pixels = BackBuffer();
  for (const auto& m : marks) {
    EXPECT_GT(BrightPixels(pixels, m.area, false), m.atLeast) << m.name << " back in the font colour";
    EXPECT_EQ(BrightPixels(pixels, m.area, true), 0) << m.name;
  }
}

}  // namespace
