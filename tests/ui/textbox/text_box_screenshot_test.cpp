#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "app/shell/builtin_resources.h"
#include "resource_ids.h"
#include "support/pixels.h"
#include "text_box_fixture.h"
#include "ui/drawing/gdip_owners.h"
#include "ui/drawing/image_encoding.h"
#include "ui/core/ui_library.h"
#include "ui/forms/form_composition.h"

namespace {

class TextBoxScreenshotTest : public test::TextBoxFixture {};

// A spin-mode box and a box with a picture left of its text, as the form shows them.
TEST_F(TextBoxScreenshotTest, SpinModeAndImage) {
  ArrowDownImage = LoadBuiltinResource(IDR_ARROW_DOWN_IMAGE);
  ArrowRightImage = LoadBuiltinResource(IDR_ARROW_RIGHT_IMAGE);
  ASSERT_TRUE(CreateForm(true, 240, 130));
  auto spin = MakeBox({.place = {.x = 20, .y = 20, .width = 120, .height = 28}, .text = "50", .backAlpha = 255,
                       .inputMode = kInputDigits});
  spin->SpinMode(1);
  // Drawn in the font's own widths, as the program measures.
  spin->SetMeasurer(nullptr);
  spin->Text("50");
  auto pictured = MakeBox({.place = {.x = 20, .y = 70, .width = 160, .height = 40},
                           .text = "picture",
                           .backAlpha = 255});
  const OwnedGdipBitmap bitmap = NewArgbBitmap(24, 24);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) Gdiplus::DllExports::GdipBitmapSetPixel(bitmap.get(), x, y, x < 12 ? 0xFFE03020 : 0xFF2060E0);
  ASSERT_EQ(pictured->SetImage(EncodeImage(bitmap.get(), kPngFormatText)), 1);
  pictured->SetMeasurer(nullptr);
  pictured->Text("picture");

  const MemoryDc composed = ComposeWindowImage(window);
  ASSERT_TRUE(composed);
  GdiFlush();
  const test::PixelBuffer picture = test::ReadDibPixels(composed.Bitmap());
  test::SaveScreenshot(picture, "text_boxes");

  // The picture sits right of the border, centred on the text, stretched to the text's height.
  const RECT text = pictured->Metrics().textRect;
  const int side = std::min<int>(24, text.bottom - text.top);
  const int top = 70 + text.top + (text.bottom - text.top - side) / 2;
  const int left = 20 + pictured->Frame().borderWidth + 1;
  EXPECT_EQ(picture.RgbAt(left + 2, top + side / 2), 0xE03020u);
  EXPECT_EQ(picture.RgbAt(left + side - 3, top + side / 2), 0x2060E0u);
  EXPECT_EQ(picture.RgbAt(left + side + 2, top + side / 2), 0xFFFFFFu) << "the text's background";
  int dark = 0;
  for (int y = 70 + text.top; y < 70 + text.bottom; ++y)
    for (int x = 20 + text.left; x < 20 + text.right; ++x) dark += (picture.RgbAt(x, y) & 0xFF) < 100 ? 1 : 0;
  EXPECT_GT(dark, 20) << "the text beside the picture";

  // The spin button's arrows show in the area kept right of the text.
  const RECT spinArea{20 + spin->GetSpinButton().Left(), 20 + spin->GetSpinButton().Top(),
                      20 + spin->GetSpinButton().Left() + 16, 20 + spin->GetSpinButton().Top() + 20};
  int marked = 0;
  for (int y = spinArea.top; y < spinArea.bottom; ++y)
    for (int x = spinArea.left; x < spinArea.right; ++x) marked += picture.RgbAt(x, y) != 0xFFFFFF ? 1 : 0;
  EXPECT_GT(marked, 4) << "arrows drawn";
}

// A multi-line box of wrapped Chinese and Latin text with a selection over two paragraphs,
// the caret and its scroll bar enabled, and a time field's centred "05" in its frame.
TEST_F(TextBoxScreenshotTest, EditingAndTimeField) {
  ScrollArrowImage = LoadBuiltinResource(IDR_SCROLL_ARROW_IMAGE);
  ASSERT_TRUE(CreateForm(true, 460, 200));
  auto box = MakeBox({.place = {.x = 10, .y = 10, .width = 240, .height = 120}, .backAlpha = 255,
                      .borderColor = RGB(120, 120, 120), .multiLine = true});
  box->SetMeasurer(nullptr);
  box->SetFont({.colour = RGB(30, 30, 30), .size = 16});
  box->Text(test::Program(L"倒计时 countdown timer: 每一段文字都会在框内换行 and wraps by characters.\r\n"
                          L"第二段 second paragraph 选中的文字是白色的。\r\nThird 第三段\r\n四\r\n五\r\n六"));
  box->SetSelection(TextPoint{1, 20}, TextPoint{2, 8});
  box->SetCaretOffset(2, 8);
  ASSERT_TRUE(box->SetFocus(false));
  box->Redraw();
  ASSERT_NE(box->StartCaretBlink(), 0);
  EXPECT_EQ(box->GetScrollBar().Disabled(), 0) << "more text than room";

  StatePainter frame;
  const ByteSet frameImage = LoadBuiltinResource(IDR_TIME_FIELD_FRAME_IMAGE);
  ASSERT_TRUE(frame.SetNineGridMode(frameImage, frameImage, frameImage, frameImage, 10, 5));
  auto field = MakeBox({.place = {.x = 290, .y = 20, .width = 150, .height = 120}, .text = "05", .backColor = 0x303030,
                        .backAlpha = 0, .borderShown = false, .style = &frame, .inputMode = kInputDigits,
                        .spacing = 12, .alignment = kTextAlignCentre, .maxLength = 2, .leftPadding = 0,
                        .topPadding = -20});
  field->SetMeasurer(nullptr);
  field->SetFont({.colour = RGB(255, 255, 255), .size = 100, .style = 1});
  field->Redraw();

  const MemoryDc composed = ComposeWindowImage(window);
  ASSERT_TRUE(composed);
  GdiFlush();
  const test::PixelBuffer picture = test::ReadDibPixels(composed.Bitmap());
  test::SaveScreenshot(picture, "text_box_editing");

  int band = 0, whiteInBand = 0;
  for (const RECT& row : box->SelectionBand())
    for (int y = 10 + row.top; y < 10 + row.bottom; ++y)
      for (int x = 10 + row.left; x < 10 + row.right; ++x) {
        band += picture.RgbAt(x, y) == 0x0066B2u ? 1 : 0;
        whiteInBand += (picture.RgbAt(x, y) & 0xFF) > 230 && ((picture.RgbAt(x, y) >> 16) & 0xFF) > 200 ? 1 : 0;
      }
  EXPECT_GT(band, 100);
  EXPECT_GT(whiteInBand, 20) << "selected characters in the selected-text colour";

  // The digits stand centred in the field: as much lit on the left half of the text as on the right.
  const RECT text = field->Metrics().textRect;
  const int middle = 290 + (text.left + text.right) / 2;
  int left = 0, right = 0;
  for (int y = 20 + text.top; y < 20 + text.bottom; ++y)
    for (int x = 290 + text.left; x < 290 + text.right; ++x)
      if ((picture.RgbAt(x, y) & 0xFF) > 200 && ((picture.RgbAt(x, y) >> 8) & 0xFF) > 200)
        (x < middle ? left : right) += 1;
  EXPECT_GT(left, 200);
  EXPECT_NEAR(left, right, (left + right) / 5);
}

}  // namespace
