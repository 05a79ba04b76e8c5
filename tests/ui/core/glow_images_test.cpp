#include <gtest/gtest.h>

#include "support/pixels.h"
#include "ui/core/glow_images.h"
#include "ui/core/library_fixture.h"
#include "ui/core/private_messages.h"
#include "ui/drawing/state_painter.h"

namespace {

using GlowTest = test::LibraryTest;

constexpr uint32_t kBlue = 0xFF5384F5;

TEST_F(GlowTest, AGlowImageOfSizeTenIs28SquareWithATransparentMiddle) {
  const test::PixelBuffer glow = test::DecodeImage(RenderGlowImage(kBlue, 10));
  ASSERT_EQ(glow.width, 28);
  ASSERT_EQ(glow.height, 28);
  for (int y = 10; y < 18; ++y)
    for (int x = 10; x < 18; ++x) ASSERT_EQ(glow.AlphaAt(x, y), 0) << x << "," << y;
  EXPECT_GT(glow.AlphaAt(9, 14), 100) << "strong right next to the hole";
  EXPECT_LT(glow.AlphaAt(1, 14), glow.AlphaAt(9, 14)) << "fading towards the edge";
  EXPECT_EQ(glow.RgbAt(9, 14) & 0xFF, 0xF5u) << "the state colour";
  EXPECT_TRUE(RenderGlowImage(kBlue, 0).empty());
  EXPECT_TRUE(RenderGlowImage(kBlue, -3).empty());
}

TEST_F(GlowTest, AnElementOfAnUnregisteredWindowGetsNoGlow) {
  test::TestComponent stray;
  EXPECT_FALSE(stray.SetGlowEffect({.size = 4, .mode = GlowMode::Colour, .normalColour = kBlue}));
}

TEST_F(GlowTest, ImageModeRendersTheGivenStatesOnly) {
  test::TestForm form;
  ASSERT_TRUE(form.Create());
  test::TestComponent button;
  const int index = button.Register(form);
  const GlowEffect& glow = form.entry()->Component(index)->glow;

  ASSERT_TRUE(button.SetGlowEffect(
      {.size = 10, .mode = GlowMode::Image, .normalColour = kBlue, .hoverColour = 0xFF00FF00, .pressedColour = 0xFFFF0000, .disabledColour = 0xFF808080}));
  EXPECT_EQ(glow.mode, GlowMode::Image);
  EXPECT_EQ(glow.marginLeft, 11);
  EXPECT_EQ(glow.marginBottom, 11);
  const ByteSet hover = glow.hoverImage;
  const ByteSet normal = glow.normalImage;
  EXPECT_EQ(test::DecodeImage(hover).width, 28);

  ASSERT_TRUE(button.SetGlowEffect({.normalColour = 0xFFFFFF00}));
  EXPECT_NE(glow.normalImage, normal);
  EXPECT_EQ(glow.hoverImage, hover) << "a state without a colour keeps its image";
  EXPECT_FALSE(form.ApplyShadow()) << "a component's glow leaves the form's shadow alone";
}

TEST_F(GlowTest, AFormGlowsThroughItsShadowStyle) {
  test::TestForm form;
  ASSERT_TRUE(form.Create());
  ASSERT_TRUE(form.SetGlowEffect({.size = 6, .mode = GlowMode::Colour, .normalColour = kBlue, .dashStyle = 1}));
  StatePainter style;
  EXPECT_TRUE(form.ApplyShadow(&style));
  EXPECT_TRUE(style.IsColorMode());
  EXPECT_EQ(style.GetBorderWidth(), 6);
  EXPECT_EQ(style.GetCornerRadius(), 6);
  EXPECT_TRUE(form.entry()->glow.IsActive());

  ASSERT_TRUE(form.SetGlowEffect({.size = 8, .mode = GlowMode::Image, .normalColour = kBlue}));
  form.ApplyShadow(&style);
  EXPECT_TRUE(style.IsImageMode());
  EXPECT_EQ(style.GetBorderWidth(), 8);

  ASSERT_TRUE(form.SetGlowEffect({.size = 3, .mode = static_cast<GlowMode>(2)}));
  StatePainter after;
  form.ApplyShadow(&after);
  EXPECT_TRUE(after.IsImageMode()) << "a mode without a name stores mode and size only";
  EXPECT_EQ(after.GetBorderWidth(), 8);
  EXPECT_EQ(form.entry()->glow.size, 3);

  form.messages.clear();
  form.SetGlowEffect({.repaint = 1});
  EXPECT_EQ(form.hostCalls, std::vector{test::TestForm::HostCall::kRefresh});
  EXPECT_TRUE(form.messages.empty()) << "the form's procedure is not asked";
}

}  // namespace
