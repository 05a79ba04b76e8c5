#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "support/pixels.h"
#include "support/test_windows.h"
#include "ui/core/form_shadow.h"
#include "ui/core/form_test_doubles.h"
#include "ui/core/ui_library.h"
#include "ui/core/window_support.h"

namespace {

using FormShadowTest = test::LibraryTest;
using namespace Gdiplus::DllExports;

RECT WindowRect(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

HWND ShadowOf(HWND owner) { return static_cast<HWND>(GetPropW(owner, kShadowWindowProperty)); }
intptr_t PropertyOf(HWND window, const wchar_t* name) { return reinterpret_cast<intptr_t>(GetPropW(window, name)); }

StatePainter SoftShadowStyle(int size, int radius = 0) {
  StatePainter style;
  EXPECT_TRUE(style.SetNineGridMode(test::SoftShadowImage(size), std::nullopt, std::nullopt, std::nullopt, radius,
                                    size));
  return style;
}

// The shadow's picture as it would be presented.
test::PixelBuffer ShadowPixels(HWND shadow) {
  const MemoryDc picture = RenderFormShadow(shadow);
  if (!picture) return {};
  return test::ReadDibPixels(picture.Bitmap());
}

TEST_F(FormShadowTest, AShadowOfSize8AroundA300By200Form) {
  test::SkinFormDouble form;
  ASSERT_TRUE(form.Create(300, 200));
  const StatePainter style = SoftShadowStyle(8);
  form.Created(&style);
  form.ApplyShadow(nullptr, 1);
  HWND shadow = ShadowOf(form.window());
  ASSERT_NE(shadow, nullptr);
  EXPECT_EQ(GetWindow(shadow, GW_OWNER), form.window());
  EXPECT_EQ(PropertyOf(shadow, kShadowOwnerProperty), reinterpret_cast<intptr_t>(form.window()));
  EXPECT_EQ(PropertyOf(shadow, kShadowSizeProperty), 8);
  EXPECT_EQ(PropertyOf(shadow, kShadowRadiusProperty), 0);
  const auto exStyle = GetWindowLongPtrW(shadow, GWL_EXSTYLE);
  const LONG_PTR wanted = WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT;
  EXPECT_EQ(exStyle & wanted, wanted) << "click-through, no taskbar button";
  EXPECT_TRUE(GetWindowLongPtrW(shadow, GWL_STYLE) & WS_DISABLED);

  // The owner moves: the shadow takes its place and size around it.
  form.Left(100);
  form.Top(120);
  const RECT placed = WindowRect(shadow);
  EXPECT_EQ(placed.left, 92);
  EXPECT_EQ(placed.top, 112);
  EXPECT_EQ(placed.right - placed.left, 316);
  EXPECT_EQ(placed.bottom - placed.top, 216);
  StatePainter copy;
  form.ApplyShadow(&copy);
  EXPECT_EQ(copy.StateFrameRect(kPaintNormal).Width, 300.0f) << "the element's style follows the size in place";
  EXPECT_EQ(copy.StateFrameRect(kPaintNormal).Height, 200.0f);

  const test::PixelBuffer pixels = ShadowPixels(shadow);
  ASSERT_EQ(pixels.width, 316);
  ASSERT_EQ(pixels.height, 216);
  int covered = 0;
  for (int y = 8; y < 208; ++y)
    for (int x = 8; x < 308; ++x) covered += pixels.AlphaAt(x, y) != 0;
  EXPECT_EQ(covered, 0) << "the form's own 300 x 200 area stays transparent";
  for (POINT edge : {POINT{3, 100}, POINT{312, 100}, POINT{150, 3}, POINT{150, 212}, POINT{7, 7}})
    EXPECT_GT(pixels.AlphaAt(edge.x, edge.y), 20) << edge.x << "," << edge.y;
  EXPECT_GT(pixels.AlphaAt(7, 100), pixels.AlphaAt(1, 100)) << "darker towards the form";
  EXPECT_EQ(pixels.AlphaAt(0, 0), 0) << "the corner fades out";
}

TEST_F(FormShadowTest, ARoundedOwnerLeavesItsRoundedAreaClear) {
  test::SkinFormDouble form;
  ASSERT_TRUE(form.Create(100, 80));
  const StatePainter style = SoftShadowStyle(8, 30);
  form.Created(&style);
  form.ApplyShadow(nullptr, 1);
  HWND shadow = ShadowOf(form.window());
  ASSERT_NE(shadow, nullptr);
  EXPECT_EQ(PropertyOf(shadow, kShadowRadiusProperty), 30);
  FollowOwnerWithShadow(form.window(), 0, 0);
  const test::PixelBuffer pixels = ShadowPixels(shadow);
  ASSERT_EQ(pixels.width, 116);
  EXPECT_EQ(pixels.AlphaAt(50, 40), 0);
  EXPECT_GT(pixels.AlphaAt(9, 9), 0) << "just inside the owner's square corner, outside its rounding";
}

TEST_F(FormShadowTest, ShownHiddenAndMovedWithItsOwner) {
  test::SkinFormDouble form;
  ASSERT_TRUE(form.Create(120, 90));
  const StatePainter style = SoftShadowStyle(6);
  form.Created(&style);
  form.ApplyShadow(nullptr, 1);
  HWND shadow = ShadowOf(form.window());
  ASSERT_NE(shadow, nullptr);

  form.Visible(1);
  EXPECT_TRUE(IsWindowVisible(shadow));
  form.Visible(0);
  EXPECT_FALSE(IsWindowVisible(shadow));
  form.Visible(1);
  EXPECT_TRUE(IsWindowVisible(shadow));

  form.Left(300);
  form.Width(200);
  const RECT owner = WindowRect(form.window());
  const RECT placed = WindowRect(shadow);
  EXPECT_EQ(placed.left, owner.left - 6);
  EXPECT_EQ(placed.top, owner.top - 6);
  EXPECT_EQ(placed.right, owner.right + 6);
  EXPECT_EQ(placed.bottom, owner.bottom + 6);
  form.Visible(0);
}

TEST_F(FormShadowTest, LayeredFormsAndOtherStylesGetNone) {
  test::SkinFormDouble layered;
  ASSERT_TRUE(layered.Create());
  const StatePainter style = SoftShadowStyle(8);
  layered.Created(&style);
  SetWindowLongPtrW(layered.window(), GWL_EXSTYLE, GetWindowLongPtrW(layered.window(), GWL_EXSTYLE) | WS_EX_LAYERED);
  EXPECT_TRUE(layered.ApplyShadow(nullptr, 1)) << "the flag is still answered";
  EXPECT_EQ(ShadowOf(layered.window()), nullptr);

  test::SkinFormDouble styled;
  ASSERT_TRUE(styled.Create());
  styled.Created(&style);
  styled.StyleName("1");
  styled.ApplyShadow(nullptr, 1);
  EXPECT_EQ(ShadowOf(styled.window()), nullptr);
}

TEST_F(FormShadowTest, OneShadowPerOwnerLinkedOnlyToAConfiguredStyle) {
  test::TestWindow owner(100, 60, WS_POPUP);
  StatePainter unconfigured;
  HWND shadow = CreateFormShadow(owner.hwnd(), unconfigured, false);
  ASSERT_NE(shadow, nullptr);
  EXPECT_EQ(ShadowOf(owner.hwnd()), nullptr) << "an unconfigured style links nothing";
  EXPECT_FALSE(RenderFormShadow(shadow));
  DestroyWindow(shadow);

  StatePainter style = SoftShadowStyle(5);
  shadow = CreateFormShadow(owner.hwnd(), style, false);
  EXPECT_FALSE(IsWindowVisible(shadow));
  EXPECT_EQ(ShadowOf(owner.hwnd()), shadow);
  StatePainter wider = SoftShadowStyle(9);
  EXPECT_EQ(CreateFormShadow(owner.hwnd(), wider, false), shadow) << "relinked, not made again";
  EXPECT_EQ(PropertyOf(shadow, kShadowSizeProperty), 9);
  UpdateFormShadow(owner.hwnd(), style, false);
  EXPECT_EQ(PropertyOf(shadow, kShadowSizeProperty), 5);

  DestroyWindow(shadow);
  EXPECT_EQ(ShadowOf(owner.hwnd()), nullptr) << "a destroyed shadow leaves no handle on its owner";
  UpdateFormShadow(owner.hwnd(), style, true);  // no shadow any more: nothing happens
}

TEST_F(FormShadowTest, AnElementThatGoesTakesItsStyleOutOfThePicture) {
  test::TestWindow owner(100, 60, WS_POPUP);
  HWND shadow = nullptr;
  {
    auto element = std::make_unique<UiElement>();
    element->SetHostWindow(owner.hwnd());
    const StatePainter style = SoftShadowStyle(8);
    element->SetGeometry({.shadowOn = true, .shadowStyle = &style});
    element->StyleName("0");
    element->ApplyShadow(nullptr, 1);
    shadow = ShadowOf(owner.hwnd());
    ASSERT_NE(shadow, nullptr);
    EXPECT_TRUE(RenderFormShadow(shadow));
  }
  EXPECT_FALSE(RenderFormShadow(shadow)) << "nothing is painted from a style that is gone";
  SendMessageW(shadow, WM_SIZE, 0, MAKELPARAM(120, 80));
  PaintFormShadow(shadow);
  DestroyWindow(shadow);
}

TEST_F(FormShadowTest, TheLibraryRegistersTheShadowClass) {
  EXPECT_EQ(StartUiLibrary(), 0);
  WNDCLASSEXW info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetClassInfoExW(GetModuleHandleW(nullptr), L"FCckyy", &info));
  EXPECT_EQ(info.lpfnWndProc, FormShadowClassProc);
}

TEST(FormShadowRoutines, PresentingWithoutOptionsKeepsTheWindowsPlaceAndSize) {
  test::TestWindow window(80, 40, WS_POPUP | WS_VISIBLE, WS_EX_LAYERED);
  SetWindowPos(window.hwnd(), nullptr, 40, 50, 80, 40, SWP_NOZORDER | SWP_NOACTIVATE);
  const MemoryDc picture = CreateMemoryDc(RECT{0, 0, 80, 40});
  PresentLayeredWindow(window.hwnd(), picture.Dc());
  const RECT rect = WindowRect(window.hwnd());
  EXPECT_EQ(rect.left, 40);
  EXPECT_EQ(rect.top, 50);
  EXPECT_EQ(rect.right - rect.left, 80);
  PresentLayeredWindow(window.hwnd(), picture.Dc(), 128, 60, 70, 40, 20);
  const RECT moved = WindowRect(window.hwnd());
  EXPECT_EQ(moved.left, 60);
  EXPECT_EQ(moved.right - moved.left, 40);
}

}  // namespace
