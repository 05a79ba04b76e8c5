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

// A spin-mode box and a box with a picture left of its text, as the form shows them (the
// text itself is not drawn yet).
TEST_F(TextBoxScreenshotTest, SpinModeAndImage) {
  ArrowDownImage = LoadBuiltinResource(IDR_ARROW_DOWN_IMAGE);
  ArrowRightImage = LoadBuiltinResource(IDR_ARROW_RIGHT_IMAGE);
  ASSERT_TRUE(CreateForm(true, 240, 130));
  auto spin = MakeBox({.x = 20, .y = 20, .width = 120, .height = 28, .text = "50", .backAlpha = 255,
                       .inputMode = kInputDigits});
  spin->SpinMode(1);
  auto pictured = MakeBox({.x = 20, .y = 70, .width = 160, .height = 40, .text = "picture", .backAlpha = 255});
  const OwnedGdipBitmap bitmap = NewArgbBitmap(24, 24);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) Gdiplus::DllExports::GdipBitmapSetPixel(bitmap.get(), x, y, x < 12 ? 0xFFE03020 : 0xFF2060E0);
  ASSERT_EQ(pictured->SetImage(EncodeImage(bitmap.get(), kPngFormatText)), 1);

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
  EXPECT_EQ(picture.RgbAt(left + side + 4, top + side / 2), 0xFFFFFFu) << "the text's background";

  // The spin button's arrows show in the area kept right of the text.
  const RECT spinArea{20 + spin->GetSpinButton().Left(), 20 + spin->GetSpinButton().Top(),
                      20 + spin->GetSpinButton().Left() + 16, 20 + spin->GetSpinButton().Top() + 20};
  int marked = 0;
  for (int y = spinArea.top; y < spinArea.bottom; ++y)
    for (int x = spinArea.left; x < spinArea.right; ++x) marked += picture.RgbAt(x, y) != 0xFFFFFF ? 1 : 0;
  EXPECT_GT(marked, 4) << "arrows drawn";
}

}  // namespace
