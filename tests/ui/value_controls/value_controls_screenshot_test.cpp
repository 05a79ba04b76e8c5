#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "app/shell/builtin_resources.h"
#include "resource_ids.h"
#include "support/pixels.h"
#include "ui/controls/control_fixture.h"
#include "ui/core/ui_library.h"
#include "ui/forms/form_composition.h"
#include "ui/value_controls/check_box.h"
#include "ui/value_controls/color_picker.h"
#include "ui/value_controls/scroll_bar.h"
#include "ui/value_controls/slider.h"
#include "ui/value_controls/spin_button.h"

namespace {

class ValueControlsTest : public test::ControlTest {};

// The value controls side by side as a person sees them: a hovered rounded scroll bar, a
// square one, and the spin button in both looks.
TEST_F(ValueControlsTest, Screenshot) {
  ArrowDownImage = LoadBuiltinResource(IDR_ARROW_DOWN_IMAGE);
  ArrowRightImage = LoadBuiltinResource(IDR_ARROW_RIGHT_IMAGE);
  ScrollArrowImage = LoadBuiltinResource(IDR_SCROLL_ARROW_IMAGE);
  ASSERT_TRUE(CreateForm(true, 260, 160));
  MoveFormAwayFromPointer();  // scroll bars live in the top layer

  ScrollBar rounded, square;
  rounded.Create(window, {.place = {.x = 20, .y = 20, .height = 120}, .position = 30, .baseColor = RGB(0, 120, 215)});
  square.Create(window, {.place = {.x = 50, .y = 20, .height = 120}, .position = 60, .baseColor = RGB(0, 120, 215),
                         .style = kScrollBarSquare});
  SpinButton filled, arrowsOnly;
  ASSERT_GE(filled.Create(window, {.place = {.x = 100, .y = 30, .width = 60, .height = 25}}), 1);
  ASSERT_GE(arrowsOnly.Create(window, {.place = {.x = 100, .y = 80, .width = 60, .height = 25}}), 1);
  arrowsOnly.Style(kSpinArrowsOnly);

  const RECT thumb = rounded.GetPartRects()[3];
  SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(20 + 6, 20 + (thumb.top + thumb.bottom) / 2));
  ASSERT_EQ(rounded.HotPart(), kScrollPartThumb);

  const MemoryDc composed = ComposeWindowImage(window);
  ASSERT_TRUE(composed);
  GdiFlush();
  const test::PixelBuffer picture = test::ReadDibPixels(composed.Bitmap());
  test::SaveScreenshot(picture, "value_controls");

  const uint32_t background = picture.RgbAt(5, 5);
  const uint32_t hot = picture.RgbAt(20 + 6, 20 + (thumb.top + thumb.bottom) / 2);
  EXPECT_GT(hot & 0xFF, 0xA0u) << std::hex << hot << ": the hot thumb in the base colour";
  EXPECT_NE(picture.RgbAt(50 + 1, 20 + 1), background) << "the square bar's arrow face";
  EXPECT_NE(picture.RgbAt(103, 33), background) << "the filled spin button's face";
  EXPECT_EQ(picture.RgbAt(103, 83), background) << "arrows only: no face";
}

// Check boxes and switches in each state, for people: the tick box unchecked, checked, under
// the pointer and disabled; the drawn box both ways; a checked icon button; the switch on,
// off and disabled.
TEST_F(ValueControlsTest, CheckBoxesScreenshot) {
  CheckMarkStrip.Create();
  CheckMarkStripImage = LoadBuiltinResource(IDR_CHECK_MARK_STRIP_IMAGE);
  CheckTickImage = LoadBuiltinResource(IDR_CHECK_TICK_IMAGE);
  ArrowRightImage = LoadBuiltinResource(IDR_ARROW_RIGHT_IMAGE);
  ASSERT_TRUE(CreateForm(true, 300, 240));
  MoveFormAwayFromPointer();
  CheckBox boxes[7], toggles[3];
  const char* captions[] = {"未选", "已选", "指向", "禁用", "方框", "方框已选", "图标"};
  for (int i = 0; i < 4; ++i)
    ASSERT_GE(boxes[i].Create(window, {.place = {.x = 10, .y = 10 + 30 * i, .width = 120}, .caption = captions[i],
                                       .checked = i == 1 || i == 3}),
              1);
  for (int i = 4; i < 6; ++i)
    ASSERT_GE(boxes[i].Create(window, {.place = {.x = 150,
                                                 .y = 10 + 30 * (i - 4),
                                                 .width = 120}, .caption = captions[i],
                                       .checked = i == 5, .animated = false}),
              1);
  ASSERT_GE(boxes[6].CreateIconButton(window, {.place = {.x = 150,
                                                         .y = 70,
                                                         .width = 120,
                                                         .height = 26}, .caption = captions[6],
                                               .icon = ArrowRightImage, .checked = true}),
            1);
  boxes[3].Disabled(1);
  SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(15, 75));
  ASSERT_TRUE(boxes[2].IsHovered());
  boxes[2].FinishFades();
  for (int i = 0; i < 3; ++i) ASSERT_GE(toggles[i].CreateSwitch(window, {.place = {.x = 10 + 80 * i, .y = 140}}), 1);
  toggles[0].Checked(true);
  toggles[2].Disabled(1);
  for (CheckBox& box : boxes) box.SetFont({.colour = RGB(255, 255, 255)});

  const MemoryDc composed = ComposeWindowImage(window);
  ASSERT_TRUE(composed);
  GdiFlush();
  const test::PixelBuffer picture = test::ReadDibPixels(composed.Bitmap());
  test::SaveScreenshot(picture, "check_boxes");

  auto dark = [&](int left, int top) {
    int count = 0;
    for (int y = top; y < top + 25; ++y)
      for (int x = left; x < left + 18; ++x)
        if ((picture.At(x, y) & 0xFF) < 100 && ((picture.At(x, y) >> 16) & 0xFF) < 100 &&
            ((picture.At(x, y) >> 8) & 0xFF) < 100)
          ++count;
    return count;
  };
  EXPECT_GT(dark(10, 40), dark(10, 10) + 6) << "the tick of the checked box";
  const uint32_t on = picture.At(10 + 57, 140 + 13), off = picture.At(90 + 8, 140 + 13), grey = picture.At(170 + 8, 140 + 13);
  EXPECT_GT((on >> 8) & 0xFF, ((on >> 16) & 0xFF) + 60) << std::hex << on << ": on is green";
  EXPECT_GT((off >> 16) & 0xFF, ((off >> 8) & 0xFF) + 60) << std::hex << off << ": off is red";
  EXPECT_LT(std::abs(static_cast<int>((grey >> 16) & 0xFF) - static_cast<int>((grey >> 8) & 0xFF)), 12)
      << std::hex << grey << ": disabled is grey";
  CheckMarkStrip.Destroy();
}

// Sliders and colour pickers as a person sees them: a plain slider, one with the settings
// window's sizes, a vertical one with the glossy panel, and two pickers, one with the
// pointer on its drop part.
TEST_F(ValueControlsTest, SlidersAndColourPickersScreenshot) {
  ArrowRightImage = LoadBuiltinResource(IDR_ARROW_RIGHT_IMAGE);
  ASSERT_TRUE(CreateForm(true, 320, 200));
  MoveFormAwayFromPointer();
  Slider plain, opacity, vertical;
  ASSERT_GE(plain.Create(window, {.place = {.x = 20, .y = 20, .width = 160}, .position = 4}), 1);
  ASSERT_GE(opacity.Create(window, {.place = {.x = 20,
                                              .y = 60,
                                              .width = 160,
                                              .height = 20}, .minimum = 1, .maximum = 255,
                                    .position = 200, .hoverThumbDiameter = 18, .endMargin = 0}),
            1);
  ASSERT_GE(vertical.Create(window, {.place = {.x = 230, .y = 30, .width = 24, .height = 120}, .vertical = true,
                                     .position = 7, .panel = true}),
            1);
  ColorPicker theme, font;
  ASSERT_GE(theme.Create(window, {.place = {.x = 20, .y = 110}, .color = 0xF58453}), 1);
  ASSERT_GE(font.Create(window, {.place = {.x = 120, .y = 110}, .color = 0x606060}), 1);
  const RECT drop = font.DropRect();
  SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(120 + drop.left + 8, 110 + 12));
  ASSERT_EQ(font.HoverPart(), kPickerDrop);

  const MemoryDc composed = ComposeWindowImage(window);
  ASSERT_TRUE(composed);
  GdiFlush();
  const test::PixelBuffer picture = test::ReadDibPixels(composed.Bitmap());
  test::SaveScreenshot(picture, "sliders_and_colour_pickers");

  EXPECT_EQ(picture.RgbAt(20 + 10, 110 + 10), 0x5384F5u) << "the theme colour's swatch (COLORREF 0xF58453)";
  EXPECT_EQ(picture.RgbAt(120 + 10, 110 + 10), 0x606060u);
  const uint32_t filled = picture.RgbAt(20 + 10, 20 + 8);
  EXPECT_GT(filled & 0xFF, (filled >> 16) + 60) << std::hex << filled << ": the plain slider's filled part";
  EXPECT_NE(picture.RgbAt(20 + 150, 20 + 8), filled) << "the track past the thumb is not filled";
}

}  // namespace
