#include <gtest/gtest.h>

#include "support/pixels.h"
#include "ui/core/library_fixture.h"
#include "ui/core/library_window.h"
#include "ui/core/ui_library.h"

namespace {

using UiLibraryTest = test::LibraryTest;

TEST_F(UiLibraryTest, StartFillsTheImagesIconCursorFontAndDefaultFont) {
  // Left-overs that start-up replaces.
  LibraryFontName.clear();
  *DefaultFont = FontRecord{"Stale", 30, 1, RGB(1, 2, 3), true, RGB(4, 5, 6), 9};
  ForwardedMessages = {WM_KEYDOWN};
  DrawFinishedText.clear();

  EXPECT_EQ(StartUiLibrary(), 0);
  struct Image {
    const std::vector<uint8_t>* bytes;
    const char* name;
    int width, height;
  } images[] = {
      {&ArrowDownImage, "ArrowDownImage", 7, 5},
      {&CheckTickImage, "CheckTickImage", 13, 12},
      {&ArrowRightImage, "ArrowRightImage", 10, 10},
      {&MenuRadioImage, "MenuRadioImage", 14, 14},
      {&MenuCheckImage, "MenuCheckImage", 14, 14},
      {&ScrollArrowImage, "ScrollArrowImage", 14, 14},
      {&ProgressLightImage1, "ProgressLightImage1", 90, 24},
      {&ProgressLightImage2, "ProgressLightImage2", 161, 28},
      {&ProgressLightImage3, "ProgressLightImage3", 126, 23},
      {&CaptionButtonsImage0, "CaptionButtonsImage0", 925, 20},
      {&CaptionButtonsImage1, "CaptionButtonsImage1", 554, 20},
      {&SwitchOffLineImage, "SwitchOffLineImage", 481, 7},
      {&CheckMarkStripImage, "CheckMarkStripImage", 131, 20},
  };
  for (const Image& image : images) {
    const test::PixelBuffer pixels = test::DecodeImage(*image.bytes);
    EXPECT_EQ(pixels.width, image.width) << image.name;
    EXPECT_EQ(pixels.height, image.height) << image.name;
  }
  ICONINFO icon{};
  ASSERT_TRUE(GetIconInfo(LibraryIcon, &icon));
  BITMAP colour{};
  GetObjectW(icon.hbmColor, sizeof colour, &colour);
  DeleteObject(icon.hbmColor);
  DeleteObject(icon.hbmMask);
  EXPECT_EQ(colour.bmWidth, 16);
  EXPECT_EQ(colour.bmHeight, 16);
  EXPECT_EQ(SizingCursor, LoadCursorA(nullptr, IDC_SIZEWE)) << "the system's horizontal sizing cursor";
  EXPECT_TRUE(ForwardedMessages.empty());
  EXPECT_EQ(DrawFinishedText, "绘画完毕");

  // The first family of the three that is installed; the test prefix has all of them.
  EXPECT_EQ(LibraryFontName, "微软雅黑");
  EXPECT_EQ(DefaultFont->name, "微软雅黑");
  EXPECT_EQ(DefaultFont->size, 12);
  EXPECT_EQ(DefaultFont->style, 0) << "regular";
  EXPECT_EQ(DefaultFont->colour, RGB(0, 0, 0)) << "black text";
  EXPECT_FALSE(DefaultFont->glowOn);
  EXPECT_EQ(DefaultFont->glowColour, RGB(255, 255, 255)) << "a white glow once it is turned on";
  EXPECT_EQ(DefaultFont->glowRadius, 4);
}

TEST(StartGdiplus, ASecondStartKeepsTheToken) {
  ASSERT_TRUE(StartGdiplus());
  const ULONG_PTR token = GdiplusToken;
  EXPECT_TRUE(StartGdiplus());
  EXPECT_EQ(GdiplusToken, token);
}

LRESULT CALLBACK OtherProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

TEST(RegisterWindowClass, ReusesItsOwnClassAndFallsBackToANameWithTheProcedureAddress) {
  std::string first, again, other;
  ASSERT_TRUE(RegisterWindowClass("toviWindow_test", LibraryWindowProcedure, &first));
  ASSERT_TRUE(RegisterWindowClass("toviWindow_test", LibraryWindowProcedure, &again));
  ASSERT_TRUE(RegisterWindowClass("toviWindow_test", OtherProcedure, &other));
  EXPECT_EQ(first, "toviWindow_test");
  EXPECT_EQ(again, "toviWindow_test") << "a form made again at the same index gets its class back";
  EXPECT_EQ(other, "toviWindow_test" + std::to_string(reinterpret_cast<uintptr_t>(&OtherProcedure)));
}

}  // namespace
