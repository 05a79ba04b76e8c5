#include <windows.h>

#include <gtest/gtest.h>

#include <memory>

#include "app/shell/builtin_resources.h"
#include "resource_ids.h"
#include "support/pixels.h"
#include "ui/controls/control_fixture.h"
#include "ui/core/ui_library.h"
#include "ui/forms/form_composition.h"
#include "ui/value_controls/scroll_bar.h"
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
  rounded.Create(window, {.x = 20, .y = 20, .height = 120, .position = 30, .baseColor = RGB(0, 120, 215)});
  square.Create(window, {.x = 50, .y = 20, .height = 120, .position = 60, .baseColor = RGB(0, 120, 215),
                         .style = kScrollBarSquare});
  SpinButton filled, arrowsOnly;
  ASSERT_GE(filled.Create(window, {.x = 100, .y = 30, .width = 60, .height = 25}), 1);
  ASSERT_GE(arrowsOnly.Create(window, {.x = 100, .y = 80, .width = 60, .height = 25}), 1);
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

}  // namespace
