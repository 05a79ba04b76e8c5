#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "menus_pictures_fixture.h"
#include "ui/core/ui_library.h"
#include "ui/drawing/image_strip.h"
#include "ui/forms/form_composition.h"
#include "ui/menus_pictures/image_layout.h"
#include "ui/menus_pictures/picture_box.h"
#include "ui/menus_pictures/popup_menu.h"
#include "ui/menus_pictures/shape.h"

namespace {

using test::PixelBuffer;

class MenusPicturesScreenshotTest : public test::MenusPicturesTest {};

int Green(uint32_t p) { return static_cast<int>(p >> 8 & 0xFF); }
int Red(uint32_t p) { return static_cast<int>(p >> 16 & 0xFF); }
int Blue(uint32_t p) { return static_cast<int>(p & 0xFF); }

// The shapes, a picture box and an open menu as a person sees them: the form composed, the
// menu's own picture beside it over a grey ground.
TEST_F(MenusPicturesScreenshotTest, Screenshot) {
  ASSERT_TRUE(CreateForm(true, 430, 260));
  Shape gradient, ellipse, dashed, shadowed;
  ASSERT_GE(gradient.Create(window, {.place = {.x = 20,
                                               .y = 20,
                                               .width = 120,
                                               .height = 80}, .kind = kShapeRoundedRectangle,
                                     .borderColor = RGB(255, 255, 255), .cornerRadius = 14}),
            1);
  gradient.SetGradient({.direction = 1, .color1 = RGB(83, 132, 245), .alpha1 = 255, .color2 = RGB(250, 120, 60),
                        .alpha2 = 255});
  ASSERT_GE(ellipse.Create(window, {.place = {.x = 160, .y = 20, .width = 100, .height = 80}, .kind = kShapeEllipse,
                                    .borderColor = RGB(20, 20, 20), .penWidth = 2, .fillColor = RGB(60, 200, 120),
                                    .fillAlpha = 230}),
            1);
  ASSERT_GE(dashed.Create(window, {.place = {.x = 20,
                                             .y = 120,
                                             .width = 240,
                                             .height = 6}, .kind = kShapeHorizontalLine,
                                   .borderColor = RGB(255, 255, 255), .style = kShapeDashed, .penWidth = 2}),
            1);
  ASSERT_GE(shadowed.Create(window, {.place = {.x = 280, .y = 10, .width = 130, .height = 110}, .kind = kShapeRectangle,
                                     .borderColor = RGB(240, 240, 240), .style = kShapeShadowOutside,
                                     .fillColor = RGB(245, 245, 245), .fillAlpha = 255, .shadowColor = RGB(0, 0, 0)}),
            1);
  PictureBox picture;
  ASSERT_GE(picture.Create(window, {.place = {.x = 20, .y = 140, .width = 160, .height = 100},
                                    .image = test::HalvesPng(96, 64, 0xFFE8B020, 0xFF2060D0),
                                    .imageMode = kImageCentred, .backColor = RGB(255, 255, 255), .backAlpha = 40}),
            1);

  ImageStrip icons;
  icons.AddImage(ArrowRightImage);
  PopupMenu sub;
  ASSERT_NE(sub.Create(window), nullptr);
  PopupMenu menu;
  ASSERT_NE(menu.Create(window, {.iconStrip = &icons}), nullptr);
  menu.SetStyle({.borderColor = RGB(83, 132, 245), .hoverColor = RGB(83, 132, 245), .backColor = 0xFFFFFF,
                 .hoverTextColor = 0xFFFFFF, .backAlpha = 250, .iconColumnShown = true,
                 .iconColumnColor = 0xFFFFFF, .iconColumnAlpha = 0, .hoverAlpha = 255, .borderAlpha = 255,
                 .textIndent = 0, .separatorColor = RGB(236, 236, 236), .separatorAlpha = 255});
  menu.InsertItem({.text = "置顶窗口(&T)", .checked = true});
  menu.InsertItem({.text = "铃声", .radio = true, .checked = true});
  menu.InsertItem({.text = "人声", .radio = true});
  menu.InsertItem({.separator = true});
  menu.InsertItem({.text = "设置(&S)", .iconIndex = 1});
  menu.InsertItem({.text = "更多", .submenu = sub.GetWindow()});
  menu.InsertItem({.text = "关于", .disabled = true});
  ShowWindow(menu.GetWindow(), SW_SHOWNA);
  SendMessageW(menu.GetWindow(), WM_MOUSEMOVE, 0, MAKELPARAM(60, (menu.GetItemRect(5).top + menu.GetItemRect(5).bottom) / 2));
  ShowWindow(sub.GetWindow(), SW_HIDE);
  ASSERT_EQ(menu.HotItem(), 5);

  const MemoryDc composed = ComposeWindowImage(window);
  ASSERT_TRUE(composed);
  GdiFlush();
  const PixelBuffer formPixels = test::ReadDibPixels(composed.Bitmap());
  const PixelBuffer drawn = test::ReadDibPixels(menu.BackBuffer().Bitmap());
  ASSERT_FALSE(drawn.empty());

  PixelBuffer shot;
  shot.width = formPixels.width + 20 + drawn.width + 20;
  shot.height = std::max(formPixels.height, drawn.height + 40);
  shot.pixels.assign(static_cast<size_t>(shot.width) * shot.height, 0xFF909090);
  for (int y = 0; y < formPixels.height; ++y)
    for (int x = 0; x < formPixels.width; ++x) shot.pixels[static_cast<size_t>(y) * shot.width + x] = formPixels.At(x, y) | 0xFF000000;
  const int mx = formPixels.width + 20, my = 20;
  for (int y = 0; y < drawn.height; ++y)
    for (int x = 0; x < drawn.width; ++x) {
      // Premultiplied over the grey ground.
      const uint32_t p = drawn.At(x, y);
      const uint32_t a = p >> 24;
      uint32_t out = 0xFF000000;
      for (int c = 0; c < 24; c += 8)
        out |= (((p >> c) & 0xFF) + 0x90 * (255 - a) / 255) << c;
      shot.pixels[static_cast<size_t>(my + y) * shot.width + mx + x] = out;
    }
  test::SaveScreenshot(shot, "menus_pictures");

  // The gradient runs blue to orange down the rounded panel.
  EXPECT_GT(Blue(formPixels.At(80, 26)), Red(formPixels.At(80, 26)));
  EXPECT_GT(Red(formPixels.At(80, 94)), Blue(formPixels.At(80, 94)));
  // The ellipse fills its middle and leaves its corners to the background.
  EXPECT_GT(Green(formPixels.At(210, 60)), 150);
  EXPECT_EQ(formPixels.RgbAt(161, 21), formPixels.RgbAt(5, 5));
  // The dashed line has gaps.
  int lit = 0, dark = 0;
  for (int x = 20; x < 260; ++x) (Red(formPixels.At(x, 120)) > 150 ? lit : dark)++;
  EXPECT_GT(lit, 40);
  EXPECT_GT(dark, 20);
  // The shadow shows outside the inset box, not inside.
  EXPECT_NE(formPixels.RgbAt(282, 60), formPixels.RgbAt(5, 5));
  EXPECT_GT(Red(formPixels.At(345, 65)), 230);
  // The picture's two halves in the middle of the box.
  EXPECT_GT(Red(formPixels.At(80, 190)), Blue(formPixels.At(80, 190)));
  EXPECT_GT(Blue(formPixels.At(120, 190)), Red(formPixels.At(120, 190)));

  const RECT checked = menu.GetItemRect(1), radio = menu.GetItemRect(2), separator = menu.GetItemRect(4),
             hot = menu.GetItemRect(5), more = menu.GetItemRect(6);
  auto anyIn = [&](const RECT& r, const std::function<bool(uint32_t)>& test) {
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if (test(drawn.At(x, y))) return true;
    return false;
  };
  auto greenMark = [](uint32_t p) { return (p >> 24) > 200 && Green(p) > Red(p) + 60; };
  EXPECT_TRUE(anyIn({checked.left, checked.top, checked.left + 30, checked.bottom}, greenMark)) << "the check";
  EXPECT_TRUE(anyIn({radio.left, radio.top, radio.left + 30, radio.bottom}, greenMark)) << "the radio dot";
  EXPECT_FALSE(anyIn({radio.left, menu.GetItemRect(3).top, radio.left + 30, menu.GetItemRect(3).bottom}, greenMark));
  const int ym = separator.top + (separator.bottom - separator.top) / 2 - 1;
  EXPECT_LT(Red(drawn.At(100, ym)), Red(drawn.At(100, separator.top + 1))) << "the separator line";
  EXPECT_EQ(drawn.RgbAt(hot.right - 4, hot.top + 3) & 0xFFFFFF, 0x5384F5u) << "the hot row";
  EXPECT_TRUE(anyIn({more.right - 14, more.top, more.right, more.bottom},
                    [](uint32_t p) { return (p >> 24) > 200 && Red(p) < 120; }))
      << "the submenu arrow";
}

}  // namespace
