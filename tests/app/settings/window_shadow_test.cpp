#include "app/settings/window_shadow.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/pixels.h"
#include "support/test_windows.h"
#include "ui/core/ui_library.h"

namespace {

// The alpha of a picture's pixel, rows counted from the top.
int AlphaAt(const MemoryDc& picture, int x, int y) {
  return static_cast<int>(picture.Bits()[(picture.Height() - 1 - y) * picture.Width() + x] >> 24);
}

// The alphas of the band along the middle of the left edge, outermost first.
std::vector<int> LeftBand(const MemoryDc& picture, int size) {
  std::vector<int> alphas;
  for (int x = 0; x < size; ++x) alphas.push_back(AlphaAt(picture, x, picture.Height() / 2));
  return alphas;
}

std::vector<LONG> WindowEdges(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return {r.left, r.top, r.right, r.bottom};
}

class WindowShadowTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(StartGdiplus());
    SetWindowPos(target.hwnd(), nullptr, 100, 100, 485, 555, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // The settings window's size.
  test::TestWindow target{485, 555};
};

// The settings window's shadow: 5 pixels of 0x606060 at strength 50 around it.
TEST_F(WindowShadowTest, AShadowWindowLiesAroundItsTargetAndDrawsItsOutlines) {
  const WNDPROC own = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(target.hwnd(), GWLP_WNDPROC));
  ASSERT_TRUE(SetWindowShadow(target.hwnd(), 0x606060, 5, 50, 5));
  HWND shadow = GetWindowShadow(target.hwnd());
  ASSERT_TRUE(shadow);
  wchar_t className[64] = {};
  GetClassNameW(shadow, className, 64);
  EXPECT_EQ(std::wstring(className), L"Velum.Shadow");
  EXPECT_EQ(GetWindow(shadow, GW_OWNER), target.hwnd());
  const LONG_PTR exStyle = GetWindowLongPtrW(shadow, GWL_EXSTYLE);
  EXPECT_EQ(exStyle & (WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_NOACTIVATE),
            WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_NOACTIVATE);
  EXPECT_TRUE(IsWindowVisible(shadow));
  EXPECT_EQ(WindowEdges(shadow), (std::vector<LONG>{95, 95, 590, 660})) << "495 x 565";
  EXPECT_EQ(GetPropA(target.hwnd(), "Velum.WndShadow"), shadow);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(GetPropA(shadow, "Velum.WndShadow.Color")), 0x606060u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(GetPropA(shadow, "Velum.WndShadow.Size")), 5u);

  const ShadowSettings settings = *GetShadowSettings(shadow);
  EXPECT_EQ(settings.strength, 50);
  EXPECT_EQ(settings.cornerRadius, 5);
  const MemoryDc picture = PaintShadowPicture(settings, 495, 565);
  ASSERT_TRUE(picture);
  EXPECT_EQ(LeftBand(picture, 6), (std::vector<int>{10, 20, 30, 40, 50, 0}));
  EXPECT_EQ(AlphaAt(picture, 247, 2), 30) << "the top edge alike";
  EXPECT_EQ(AlphaAt(picture, 247, 280), 0) << "the window shows through";
  // Premultiplied 0x60 at alpha 50.
  const uint32_t inner = picture.Bits()[(565 - 1 - 280) * 495 + 4];
  EXPECT_NEAR(static_cast<int>(inner & 0xFF), 0x60 * 50 / 255, 1);

  // A second call updates the same shadow and subclasses nothing again; size 0 removes it.
  const HANDLE saved = GetPropA(target.hwnd(), "Velum.WndShadow.Proc");
  ASSERT_TRUE(SetWindowShadow(target.hwnd(), 0x202020, 8));
  EXPECT_EQ(GetWindowShadow(target.hwnd()), shadow);
  EXPECT_EQ(GetPropA(target.hwnd(), "Velum.WndShadow.Proc"), saved);
  EXPECT_EQ(WindowEdges(shadow), (std::vector<LONG>{92, 92, 593, 663}));
  EXPECT_FALSE(SetWindowShadow(target.hwnd(), 0x202020, 0));
  EXPECT_FALSE(IsWindow(shadow));
  EXPECT_EQ(GetWindowShadow(target.hwnd()), nullptr);
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(target.hwnd(), GWLP_WNDPROC)), own);
  EXPECT_EQ(GetPropA(target.hwnd(), "Velum.WndShadow.Proc"), nullptr);
  EXPECT_FALSE(SetWindowShadow(target.hwnd(), 0x202020, 0)) << "nothing to remove";
  EXPECT_FALSE(SetWindowShadow(nullptr, 0x202020));
}

// Strength and radius belong to each shadow: a second window's shadow changes nothing of the
// first's, also when the first is drawn again after it.
TEST_F(WindowShadowTest, TwoShadowedWindowsKeepTheirOwnStrengthAndRadius) {
  test::TestWindow about(300, 200);
  SetWindowPos(about.hwnd(), nullptr, 700, 100, 300, 200, SWP_NOZORDER | SWP_NOACTIVATE);
  ASSERT_TRUE(SetWindowShadow(target.hwnd(), 0x606060, 5, 50, 5));
  ASSERT_TRUE(SetWindowShadow(about.hwnd(), 0x606060, 6, 20));
  SetWindowPos(target.hwnd(), nullptr, 120, 110, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);

  const ShadowSettings first = *GetShadowSettings(GetWindowShadow(target.hwnd()));
  const ShadowSettings second = *GetShadowSettings(GetWindowShadow(about.hwnd()));
  EXPECT_EQ(first.strength, 50);
  EXPECT_EQ(first.cornerRadius, 5);
  EXPECT_EQ(second.strength, 20);
  EXPECT_EQ(second.cornerRadius, 4);
  EXPECT_EQ(LeftBand(PaintShadowPicture(first, 495, 565), 5), (std::vector<int>{10, 20, 30, 40, 50}));
  EXPECT_EQ(LeftBand(PaintShadowPicture(second, 312, 212), 6), (std::vector<int>{3, 6, 9, 12, 15, 18}));
  // The default strength 100 over 6 pixels steps by 16: the truncation loses the rest.
  EXPECT_EQ(LeftBand(PaintShadowPicture({.color = 0x606060, .size = 6}, 312, 212), 6),
            (std::vector<int>{16, 32, 48, 64, 80, 96}));
}

// Black shadows of size 5 and 10 are the built-in pictures; black of any other size, and any
// other colour of size 5, are outlines.
TEST_F(WindowShadowTest, BlackShadowsOfFiveAndTenAreTheBuiltInPictures) {
  const struct {
    ShadowSettings settings;
    std::vector<int> band;
  } cases[] = {
      {{.color = 0, .size = 5}, {15, 31, 53, 79, 111}},
      {{.color = 0, .size = 10}, {11, 19, 28, 40, 53, 68, 85, 105, 122, 137}},
      {{.color = 0, .size = 4}, {25, 50, 75, 100}},
      {{.color = 0x010101, .size = 5}, {20, 40, 60, 80, 100}},
  };
  for (const auto& c : cases) {
    const MemoryDc picture = PaintShadowPicture(c.settings, 300, 240);
    const std::vector<int> band = LeftBand(picture, c.settings.size);
    ASSERT_EQ(band.size(), c.band.size());
    for (size_t i = 0; i < band.size(); ++i) EXPECT_NEAR(band[i], c.band[i], 3) << c.settings.size << " at " << i;
    EXPECT_EQ(AlphaAt(picture, 150, 120), 0);
    EXPECT_LT(AlphaAt(picture, 0, 0), AlphaAt(picture, 0, 120)) << "rounded corners fade";
  }
}

TEST_F(WindowShadowTest, TheShadowFollowsMovesAndHidesWithTheWindow) {
  ASSERT_TRUE(SetWindowShadow(target.hwnd(), 0, 10));
  HWND shadow = GetWindowShadow(target.hwnd());
  SetWindowPos(target.hwnd(), nullptr, 300, 50, 200, 100, SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(WindowEdges(shadow), (std::vector<LONG>{290, 40, 510, 160}));
  ShowWindow(target.hwnd(), SW_HIDE);
  EXPECT_FALSE(IsWindowVisible(shadow));
  ShowWindow(target.hwnd(), SW_SHOWNA);
  EXPECT_TRUE(IsWindowVisible(shadow));
  ShowWindow(target.hwnd(), SW_MAXIMIZE);
  EXPECT_FALSE(IsWindowVisible(shadow)) << "a maximised window has none";
  ShowWindow(target.hwnd(), SW_RESTORE);
  EXPECT_TRUE(IsWindowVisible(shadow));
  EXPECT_EQ(WindowEdges(shadow), (std::vector<LONG>{290, 40, 510, 160}));
}

TEST_F(WindowShadowTest, ATargetDestroyedFirstTakesItsShadowWithIt) {
  HWND shadow = nullptr;
  {
    test::TestWindow doomed(200, 100);
    ASSERT_TRUE(SetWindowShadow(doomed.hwnd(), 0x606060, 5, 50));
    shadow = GetWindowShadow(doomed.hwnd());
    ASSERT_TRUE(IsWindow(shadow));
  }
  EXPECT_FALSE(IsWindow(shadow));
  EXPECT_FALSE(GetShadowSettings(shadow).has_value());
}

}  // namespace
