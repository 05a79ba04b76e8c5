#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "app/countdown/main_window_layout.h"
#include "app/countdown/main_window_settings.h"
#include "app/shell/program_constants.h"
#include "app/shell/settings_file.h"
#include "countdown_window_fixture.h"
#include "support/test_windows.h"

namespace {

using MainWindowLayoutTest = test::CountdownWindowTest;

struct Placed {
  const char* name;
  const UiControl* control;
  RECT normal;    // at 900 x 600
  RECT enlarged;  // at 1600 x 900
};

TEST_F(MainWindowLayoutTest, BothLayoutsPlaceEveryControl) {
  const Placed cases[] = {
      {"caption tab", &w().captionTab, {715, 0, 900, 53}, {1415, 0, 1600, 53}},
      {"title 1", &w().title1, {50, 70, 850, 130}, {50, 70, 1550, 170}},
      {"title 2", &w().title2, {50, 125, 850, 185}, {50, 180, 1550, 280}},
      {"time panel", &w().timePanel, {170, 220, 730, 380}, {300, 365, 1300, 655}},
      {"field panel", &w().fieldPanel, {180, 230, 720, 370}, {310, 375, 1290, 645}},
      {"hours", &w().hours, {180, 240, 330, 360}, {320, 370, 600, 624}},
      {"minutes", &w().minutes, {375, 240, 525, 360}, {660, 370, 940, 624}},
      {"seconds", &w().seconds, {570, 240, 720, 360}, {1000, 370, 1280, 624}},
      {"dot 1", &w().dots[0], {538, 270, 558, 290}, {955, 455, 985, 485}},
      {"dot 2", &w().dots[1], {538, 310, 558, 330}, {955, 535, 985, 565}},
      {"dot 3", &w().dots[2], {343, 270, 363, 290}, {615, 455, 645, 485}},
      {"dot 4", &w().dots[3], {343, 310, 363, 330}, {615, 535, 645, 565}},
      {"control area", &w().controlArea, {300, 430, 600, 530}, {600, 720, 1000, 840}},
      {"control bar", &w().controlBar, {330, 450, 570, 510}, {630, 750, 970, 810}},
      {"start ring", &w().startRing, {413, 443, 487, 517}, {753, 733, 847, 827}},
      {"start disc", &w().startDisc, {417, 447, 483, 513}, {761, 741, 839, 819}},
      // Where the window builds it, at the 66-pixel disc's corner: a restore gives back the
      // picture from before. Centred in the larger disc.
      {"start button", &w().startButton, {417, 447, 485, 515}, {766, 746, 834, 814}},
      {"reset link", &w().resetLink, {355, 450, 407, 510}, {675, 750, 727, 810}},
      {"alert link", &w().alertLink, {501, 450, 553, 510}, {883, 750, 935, 810}},
      {"save button", &w().saveButton, {380, 200, 520, 240}, {660, 345, 940, 385}},
  };
  const auto check = [&](bool enlarged) {
    for (const Placed& c : cases) {
      const RECT r = RectOf(*c.control), e = enlarged ? c.enlarged : c.normal;
      EXPECT_TRUE(r.left == e.left && r.top == e.top && r.right == e.right && r.bottom == e.bottom)
          << c.name << (enlarged ? " enlarged" : " normal") << ": " << r.left << "," << r.top << "," << r.right << ","
          << r.bottom;
    }
  };
  OnMainWindowResized(window(), 1600, 900);
  check(true);
  EXPECT_EQ(w().hours.GetFont().size, 200);
  EXPECT_EQ(w().title1.GetFont().size, 80);
  EXPECT_EQ(w().title2.GetFont().size, 60);
  // Back at exactly 900, the normal layout.
  OnMainWindowResized(window(), 900, 600);
  check(false);
  EXPECT_EQ(w().hours.GetFont().size, 100);
  EXPECT_EQ(w().title1.GetFont().size, 30);
  EXPECT_EQ(w().title2.GetFont().size, 30);
  // Any other width is the enlarged layout, a narrower one too.
  OnMainWindowResized(window(), 899, 600);
  EXPECT_EQ(w().timePanel.Width(), 1000);
  EXPECT_EQ(w().hours.GetFont().size, 200);
  // Another window's size change moves nothing.
  OnMainWindowResized(GetDesktopWindow(), 900, 600);
  EXPECT_EQ(w().timePanel.Width(), 1000);
}

TEST_F(MainWindowLayoutTest, TheBackgroundGoesClearWhileEnlargedOnlyWhenAsked) {
  LoadMainWindowSettings();
  const struct {
    bool clearWhenMaximised;
    int enlargedAlpha, normalAlpha;
  } cases[] = {{true, 1, 180}, {false, 180, 180}};
  for (const auto& c : cases) {
    MainWindowSettings settings;
    settings.opacity = 180;
    settings.transparentWhenMaximised = c.clearWhenMaximised;
    SetStoredSettings(settings);
    BackgroundChange ground;
    ground.color = ThemeColor;
    ground.alpha = 180;
    w().form.SetBackground(ground);
    OnMainWindowResized(window(), 1600, 900);
    EXPECT_EQ(w().form.GetBackgroundAlpha(), c.enlargedAlpha) << c.clearWhenMaximised;
    EXPECT_EQ(w().form.GetBackgroundColor(), static_cast<int>(ThemeColor));
    OnMainWindowResized(window(), 900, 600);
    EXPECT_EQ(w().form.GetBackgroundAlpha(), c.normalAlpha) << c.clearWhenMaximised;
  }
}

TEST_F(MainWindowLayoutTest, TheOvertimeKeepsItsRedDigitsAtEitherSize) {
  LoadMainWindowSettings();
  WriteSetting("yszsjm", "01");
  Press(w().startButton.GetComponentIndex());
  Tick(1000);
  ASSERT_TRUE(w().countdown.IsOvertime());
  for (const int width : {1600, 900}) {
    OnMainWindowResized(window(), width, width == 900 ? 600 : 900);
    EXPECT_EQ(w().minutes.GetFont().colour, 0x0000FFu) << width;
    EXPECT_EQ(w().minutes.GetFont().size, width == 900 ? 100 : 200);
  }
}

TEST_F(MainWindowLayoutTest, MaximisesAtTheNormalWidthAndRestoresAtAnyOther) {
  LoadMainWindowSettings();
  ToggleMainWindowMaximised();
  EXPECT_TRUE(IsZoomed(window()));
  EXPECT_NE(w().form.Width(), 900);
  EXPECT_EQ(w().timePanel.Width(), 1000) << "the enlarged layout";
  EXPECT_EQ(RectOf(w().captionTab).right, w().form.Width());
  ToggleMainWindowMaximised();
  EXPECT_FALSE(IsZoomed(window()));
  EXPECT_EQ(w().form.Width(), 900);
  EXPECT_EQ(w().timePanel.Width(), 560);
  EXPECT_EQ(RectOf(w().captionTab).left, 715);
}

// A taskbar or a window switcher restores the window from another process: the restore
// arrives inside a sent message. The window lays out at its real size again, and its
// caption's close cross is where a click finds it.
TEST_F(MainWindowLayoutTest, ARestoreFromOutsideLaysTheWindowOutAsBefore) {
  LoadMainWindowSettings();
  ShowWindow(window(), SW_SHOWNORMAL);
  OnMainWindowMouseEnter(window());
  // Laid out once as any size change lays it out (the start button one pixel from where the
  // window builds it).
  OnMainWindowResized(window(), 900, 600);
  const RECT tabBefore = RectOf(w().captionTab), panelBefore = RectOf(w().timePanel), areaBefore = RectOf(w().controlArea);
  w().form.Redraw(true, true);
  const test::PixelBuffer before = BackBuffer();
  w().form.Minimize();
  ASSERT_TRUE(IsIconic(window()));
  const HWND restored = window();
  std::atomic<bool> done{false};
  std::thread taskbar([&] {
    ShowWindow(restored, SW_RESTORE);
    done = true;
  });
  ASSERT_TRUE(test::PumpUntil([&] { return done.load(); }, 5000));
  taskbar.join();
  ASSERT_FALSE(IsIconic(window()));
  EXPECT_EQ(w().form.Width(), 900);
  const auto same = [](RECT a, RECT b) { return EqualRect(&a, &b) != 0; };
  EXPECT_TRUE(same(tabBefore, RectOf(w().captionTab)));
  EXPECT_TRUE(same(panelBefore, RectOf(w().timePanel)));
  EXPECT_TRUE(same(areaBefore, RectOf(w().controlArea)));
  EXPECT_EQ(w().hours.GetFont().size, 100);
  w().form.Redraw(true, true);
  const test::PixelBuffer after = BackBuffer();
  test::SaveScreenshot(after, "main_window_restored");
  ASSERT_EQ(after.width, before.width);
  ASSERT_EQ(after.height, before.height);
  int differing = 0;
  RECT where{after.width, after.height, 0, 0};
  for (int y = 0; y < after.height; ++y)
    for (int x = 0; x < after.width; ++x) {
      if (after.At(x, y) == before.At(x, y)) continue;
      ++differing;
      where = {std::min<LONG>(where.left, x), std::min<LONG>(where.top, y), std::max<LONG>(where.right, x + 1),
               std::max<LONG>(where.bottom, y + 1)};
    }
  EXPECT_EQ(differing, 0) << "the picture is the one before the minimise; it differs in " << where.left << ","
                          << where.top << "," << where.right << "," << where.bottom;

  std::vector<intptr_t> clicked;
  SetCaptionButtonRoutine([&](const EventArgs& args) -> intptr_t {
    clicked.push_back(args[2]);
    return 0;
  });
  const RECT bar = RectOf(w().captionBar);
  const LPARAM closeCross = MAKELPARAM(bar.right - 10, (bar.top + bar.bottom) / 2);
  OnMainWindowMouseEnter(window());
  SendMessageW(window(), WM_MOUSEMOVE, 0, closeCross);
  SendMessageW(window(), WM_LBUTTONDOWN, MK_LBUTTON, closeCross);
  SendMessageW(window(), WM_LBUTTONUP, 0, closeCross);
  SetCaptionButtonRoutine(nullptr);
  EXPECT_EQ(clicked, std::vector<intptr_t>{4}) << "the close cross answers";
}

}  // namespace
