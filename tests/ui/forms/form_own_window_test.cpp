// The element operations that act on a form's own window: position and size within its
// limits, enabling, visibility and the title.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "app/shell/window_properties.h"
#include "support/test_windows.h"
#include "ui/core/component_registry.h"
#include "ui/core/library_fixture.h"
#include "ui/core/window_support.h"
#include "ui/forms/form_properties.h"
#include "ui/forms/skin_form.h"

namespace {

RECT TestWorkArea() { return RECT{0, 0, 1024, 728}; }

class FormOwnWindowTest : public test::LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    SetWorkAreaRoutineForTesting(TestWorkArea);
  }
  void TearDown() override {
    if (HWND window = form.WindowHandle(); window && IsWindow(window)) DestroyWindow(window);
    SetWorkAreaRoutineForTesting(nullptr);
    LibraryTest::TearDown();
  }

  // A hidden form at (10, 10), 200 x 100.
  HWND CreateForm(const std::string& title = "form") {
    FormCreateOptions options;
    options.visible = false;
    options.x = 10;
    options.y = 10;
    options.width = 200;
    options.height = 100;
    options.title = title;
    return form.Create(options);
  }

  SkinForm form;
};

RECT WindowRect(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

intptr_t PropertyOf(HWND window, const wchar_t* name) { return reinterpret_cast<intptr_t>(GetPropW(window, name)); }

TEST_F(FormOwnWindowTest, PositionAndSizeMoveTheWindowWithinItsLimits) {
  HWND window = CreateForm();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(form.Left(33), 33);
  EXPECT_EQ(form.Top(44), 44);
  RECT rect = WindowRect(window);
  EXPECT_EQ(rect.left, 33);
  EXPECT_EQ(rect.top, 44);
  EXPECT_EQ(form.Left(), 33);
  EXPECT_EQ(form.Top(), 44);

  EXPECT_EQ(form.Height(10), 30) << "not below 30";
  EXPECT_EQ(form.Height(), 30);
  EXPECT_EQ(form.Width(10), 10) << "no minimum width";
  rect = WindowRect(window);
  EXPECT_EQ(rect.right - rect.left, 10);
  EXPECT_EQ(rect.bottom - rect.top, 30);
  EXPECT_EQ(rect.left, 33) << "the position stays";

  form.SetSizeLimits(120, 20);
  EXPECT_EQ(form.Width(10), 120);
  EXPECT_EQ(form.Width(), 120);
  EXPECT_EQ(form.GetLocalBounds().right, 33 + 120);
  form.SetSizeLimits(std::nullopt, std::nullopt, std::nullopt, std::nullopt, false);
  EXPECT_EQ(form.Width(10), 10) << "limits switched off";
}

TEST_F(FormOwnWindowTest, DisabledAnyNonZeroValueDisablesAndAGlowShowsIt) {
  HWND window = CreateForm();
  ASSERT_NE(window, nullptr);
  RemovePropW(window, kPaintStateProperty);
  EXPECT_EQ(form.Disabled(1), 1);
  EXPECT_FALSE(IsWindowEnabled(window));
  EXPECT_EQ(PropertyOf(window, kPaintStateProperty), 0) << "without a glow the property stays unset";
  form.Disabled(0);
  EXPECT_TRUE(IsWindowEnabled(window));

  RegistryEntryOf(window)->glow.size = 5;
  RegistryEntryOf(window)->glow.normalColour = 0xFF00FF00;
  struct Case {
    int value;
    bool enabled;
    intptr_t property;
  } cases[] = {{1, false, 112}, {0, true, 110}, {2, false, 112}, {-1, false, 112}, {0, true, 110}};
  for (const Case& c : cases) {
    EXPECT_EQ(form.Disabled(c.value), c.enabled ? 0 : 1) << c.value;
    EXPECT_EQ(form.Disabled(), c.enabled ? 0 : 1) << c.value;
    EXPECT_EQ(IsWindowEnabled(window) != FALSE, c.enabled) << c.value;
    EXPECT_EQ(PropertyOf(window, kPaintStateProperty), c.property) << c.value;
  }
  RegistryEntryOf(window)->glow = {};

  SkinForm windowless;
  EXPECT_EQ(windowless.Disabled(1), 0);
  EXPECT_EQ(windowless.Visible(1), 0);
  EXPECT_FALSE(windowless.GetVisibleFlag()) << "a form without a window stores nothing";
}

TEST_F(FormOwnWindowTest, VisibleShowsTheWindowAndMarksAnEmbeddedForm) {
  test::TestWindow host;
  test::TestWindow child(200, 100, WS_CHILD, 0, {}, host.hwnd());
  HWND window = form.TakeOverChildWindow(child.hwnd());
  ASSERT_EQ(window, child.hwnd());
  ASSERT_TRUE(form.IsEmbedded());
  EXPECT_EQ(form.Visible(), 0);
  EXPECT_EQ(form.Visible(1), 1);
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_EQ(form.Visible(), 1);
  EXPECT_EQ(PropertyOf(window, kHiddenEmbeddedFormProperty), 0);
  EXPECT_EQ(form.Visible(0), 0);
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_FALSE(form.GetVisibleFlag());
  EXPECT_EQ(PropertyOf(window, kHiddenEmbeddedFormProperty), 1);
}

TEST_F(FormOwnWindowTest, TextSetsTheTitleAndTheWindowText) {
  HWND window = CreateForm("form");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(form.Text(std::string("倒计时"), 0), "倒计时");
  EXPECT_EQ(form.Text(), "倒计时");
  wchar_t text[32] = {};
  GetWindowTextW(window, text, 32);
  EXPECT_STREQ(text, L"form") << "send 0: the window text stays";
  form.Text(std::string("设置"));
  GetWindowTextW(window, text, 32);
  EXPECT_STREQ(text, L"设置");
  EXPECT_EQ(form.GetTitle(), "设置");
}

}  // namespace
