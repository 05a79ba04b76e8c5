#include "ui/value_controls/color_picker.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "app/shell/builtin_resources.h"
#include "resource_ids.h"
#include "support/pixels.h"
#include "support/test_windows.h"
#include "ui/controls/control_fixture.h"
#include "ui/core/component_registry.h"
#include "ui/core/ui_library.h"

namespace {

using test::PixelBuffer;

std::vector<LONG> Edges(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

class ColorPickerTest : public test::ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    ArrowRightImage = LoadBuiltinResource(IDR_ARROW_RIGHT_IMAGE);
    ASSERT_TRUE(CreateForm(true, 300, 200));
    MoveFormAwayFromPointer();
    // The dialog answers with the colour of the test, or cancels when it has none.
    SetColorDialogForTesting([this](CHOOSECOLORA& dialog) -> BOOL {
      asked.push_back(dialog);
      if (!answer) return FALSE;
      dialog.rgbResult = *answer;
      return TRUE;
    });
  }
  void TearDown() override {
    SetColorDialogForTesting({});
    ControlTest::TearDown();
  }

  void Mouse(UINT message, const ColorPicker& picker, int x, int y, WPARAM keys = 0) {
    SendMessageW(window, message, keys, MAKELPARAM(picker.GetHostX() + x, picker.GetHostY() + y));
  }
  PixelBuffer Surface(const ColorPicker& picker) {
    GdiFlush();
    return test::ReadDibPixels(entry()->Component(picker.GetComponentIndex())->surface.Bitmap());
  }
  // The most red that stands above green anywhere in the drop part: the highlighted arrow.
  int RedTint(const ColorPicker& picker) {
    const PixelBuffer pixels = Surface(picker);
    const RECT d = picker.DropRect();
    int most = 0;
    for (int y = d.top; y < d.bottom; ++y)
      for (int x = d.left; x < d.right; ++x) {
        const uint32_t p = pixels.At(x, y);
        most = std::max(most, static_cast<int>((p >> 16) & 0xFF) - static_cast<int>((p >> 8) & 0xFF));
      }
    return most;
  }

  std::vector<CHOOSECOLORA> asked;
  std::optional<COLORREF> answer;
};

TEST_F(ColorPickerTest, LayoutPutsTheSwatchAndTheDropPartInsideTheBorder) {
  ColorPicker framed, bare, wide;
  ASSERT_GE(framed.Create(window, {.place = {.x = 10, .y = 10}}), 1);
  ASSERT_GE(bare.Create(window, {.place = {.x = 10, .y = 50}, .frame = false}), 1);
  ASSERT_GE(wide.Create(window, {.place = {.x = 10, .y = 90, .width = 150, .height = 30}}), 1);
  EXPECT_EQ(GetComponentKind(window, framed.GetComponentIndex()), kKindColorPicker);
  EXPECT_EQ(framed.Create(window, {.place = {.x = 99}}), framed.GetComponentIndex()) << "created once";
  const struct {
    const ColorPicker* picker;
    std::vector<LONG> swatch, drop;
  } cases[] = {{&framed, {3, 3, 59, 22}, {61, 3, 77, 22}},
               {&bare, {1, 1, 61, 24}, {63, 1, 79, 24}},
               {&wide, {3, 3, 129, 27}, {131, 3, 147, 27}}};
  for (const auto& c : cases) {
    EXPECT_EQ(Edges(c.picker->SwatchRect()), c.swatch);
    EXPECT_EQ(Edges(c.picker->DropRect()), c.drop);
  }
  wide.Width(100);
  EXPECT_EQ(Edges(wide.DropRect()), (std::vector<LONG>{81, 3, 97, 27})) << "laid out again at a new size";

  const struct {
    int x, y, part;
  } points[] = {{3, 3, kPickerSwatch},  {59, 22, kPickerSwatch}, {61, 3, kPickerDrop},  {77, 22, kPickerDrop},
                {60, 10, kPickerOutside}, {2, 10, kPickerOutside}, {78, 10, kPickerOutside}, {30, 23, kPickerOutside}};
  for (const auto& p : points) EXPECT_EQ(framed.HitTest(p.x, p.y), p.part) << p.x << ", " << p.y;

  ColorPicker orphan;
  const test::TestWindow ordinary;
  EXPECT_EQ(orphan.Create(ordinary.hwnd()), 0);
}

TEST_F(ColorPickerTest, AClickOpensTheDialogWithTheColourAndReportsItsAnswer) {
  ColorPicker picker;
  const int index = picker.Create(window, {.place = {.x = 20, .y = 20}, .color = RGB(245, 132, 83)});
  ASSERT_GE(index, 1);
  std::vector<std::vector<intptr_t>> chosen, cancelled;
  picker.SetColorChosenHandler([&](const EventArgs& args) -> intptr_t {
    chosen.push_back(args.Items());
    return 0;
  });
  picker.SetCancelHandler([&](const EventArgs& args) -> intptr_t {
    cancelled.push_back(args.Items());
    return 0;
  });

  // A release on the swatch opens the dialog as well as one on the drop part.
  answer = RGB(0x12, 0x34, 0x56);
  Mouse(WM_LBUTTONDOWN, picker, 20, 10, MK_LBUTTON);
  Mouse(WM_LBUTTONUP, picker, 20, 10);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].lStructSize, sizeof(CHOOSECOLORA));
  EXPECT_EQ(asked[0].hwndOwner, window);
  EXPECT_EQ(asked[0].Flags, static_cast<DWORD>(CC_RGBINIT)) << "no hook: the system places the dialog";
  EXPECT_EQ(asked[0].rgbResult, RGB(245, 132, 83));
  EXPECT_NE(asked[0].lpCustColors, nullptr);
  EXPECT_EQ(picker.Color(), RGB(0x12, 0x34, 0x56));
  EXPECT_EQ(chosen, (std::vector<std::vector<intptr_t>>{
                        {reinterpret_cast<intptr_t>(window), index, static_cast<intptr_t>(RGB(0x12, 0x34, 0x56))}}));
  EXPECT_EQ(Surface(picker).RgbAt(10, 10), 0x123456u) << "the swatch shows the new colour";

  answer.reset();
  Mouse(WM_LBUTTONDOWN, picker, 68, 10, MK_LBUTTON);
  Mouse(WM_LBUTTONUP, picker, 68, 10);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].rgbResult, RGB(0x12, 0x34, 0x56)) << "opened with the colour held";
  EXPECT_EQ(picker.Color(), RGB(0x12, 0x34, 0x56)) << "a cancel keeps the colour";
  EXPECT_EQ(cancelled, (std::vector<std::vector<intptr_t>>{{reinterpret_cast<intptr_t>(window)}}));
  EXPECT_EQ(chosen.size(), 1u);
  EXPECT_EQ(picker.PickColor(), RGB(0x12, 0x34, 0x56));

  // Without open on click no click opens it; PickColor still does. Setting the colour raises
  // nothing.
  EXPECT_FALSE(picker.OpenOnClick(false));
  Mouse(WM_LBUTTONDOWN, picker, 20, 10, MK_LBUTTON);
  Mouse(WM_LBUTTONUP, picker, 20, 10);
  EXPECT_EQ(asked.size(), 3u);
  EXPECT_EQ(picker.Color(RGB(1, 2, 3)), RGB(1, 2, 3));
  EXPECT_EQ(chosen.size(), 1u);
  answer = RGB(9, 9, 9);
  EXPECT_EQ(picker.PickColor(), RGB(9, 9, 9));
  EXPECT_EQ(chosen.size(), 2u);

  picker.CloseComponent();
  EXPECT_EQ(picker.Color(), 0u) << "a destroy resets the colour";
  EXPECT_FALSE(picker.OpenOnClick()) << "and keeps open on click";
}

// The arrow turns red only while the pointer is on the drop part.
TEST_F(ColorPickerTest, TheDropArrowIsHighlightedUnderThePointer) {
  ColorPicker picker;
  ASSERT_GE(picker.Create(window, {.place = {.x = 20, .y = 20}}), 1);
  const int plain = RedTint(picker);
  EXPECT_LT(plain, 20);
  Mouse(WM_MOUSEMOVE, picker, 20, 10);
  EXPECT_EQ(picker.HoverPart(), kPickerSwatch);
  Mouse(WM_MOUSEMOVE, picker, 68, 12);
  EXPECT_EQ(picker.HoverPart(), kPickerDrop);
  EXPECT_GT(RedTint(picker), 80);
  Mouse(WM_MOUSEMOVE, picker, 200, 150);
  EXPECT_EQ(picker.HoverPart(), kPickerSwatch) << "left from the drop part";
  EXPECT_LT(RedTint(picker), 20);
}

}  // namespace
