#include <gtest/gtest.h>

#include <string>

#include "ui/core/form_test_doubles.h"
#include "ui/core/private_messages.h"
#include "ui/drawing/nine_grid.h"

namespace {

using ElementGeometryTest = test::LibraryTest;
using private_message::kApplyShadowStyle;

RECT WindowRect(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

StatePainter ConfiguredStyle() {
  StatePainter style;
  style.SetColorMode(0xFF202020, 0, 0, 0, 0, 6);
  return style;
}

intptr_t PropertyOf(HWND window, const wchar_t* name) { return reinterpret_cast<intptr_t>(GetPropW(window, name)); }

TEST_F(ElementGeometryTest, OnlyLaterGeometryCallsOfAFormAskForItsShadowLayout) {
  test::SkinFormDouble form;
  ASSERT_TRUE(form.Create(200, 100));
  const StatePainter style = ConfiguredStyle();
  form.Created(&style);
  EXPECT_EQ(form.CountOf(kApplyShadowStyle), 0) << "the creator's call sends nothing";

  const RECT before = form.GetBounds();
  form.SetGeometry({});
  EXPECT_EQ(form.CountOf(kApplyShadowStyle), 1) << "every later call asks";
  const RECT after = form.GetBounds();
  EXPECT_TRUE(EqualRect(&before, &after)) << "nothing given, nothing changed";
  StatePainter copy;
  EXPECT_TRUE(form.ApplyShadow(&copy));
  EXPECT_EQ(copy.GetBorderWidth(), 6) << "the style is the copy made at creation";

  form.Left(40);
  EXPECT_GE(form.CountOf(kApplyShadowStyle), 2);

  // A control never asks, whatever its shadow settings: it is no form.
  test::ControlDouble control;
  control.Create(form);
  const int asked = form.CountOf(kApplyShadowStyle);
  control.SetGeometry({.shadowOn = true, .shadowStyle = &style});
  control.SetGeometry({.width = 5});
  EXPECT_EQ(form.CountOf(kApplyShadowStyle), asked);

  // Without a configured style a form does not ask either.
  test::SkinFormDouble plain;
  ASSERT_TRUE(plain.Create());
  plain.Created();
  plain.SetGeometry({.shadowOn = true});
  EXPECT_EQ(plain.CountOf(kApplyShadowStyle), 0);
}

TEST_F(ElementGeometryTest, FormPositionAndSizeMoveTheWindowWithinItsLimits) {
  test::SkinFormDouble form;
  ASSERT_TRUE(form.Create(200, 100));
  form.Created();
  EXPECT_EQ(form.Left(33), 33);
  EXPECT_EQ(form.Top(44), 44);
  RECT rect = WindowRect(form.window());
  EXPECT_EQ(rect.left, 33);
  EXPECT_EQ(rect.top, 44);
  EXPECT_EQ(form.Left(), 33);
  EXPECT_EQ(form.Top(), 44);

  EXPECT_EQ(form.Height(10), 30) << "not below 30";
  EXPECT_EQ(form.Height(), 30);
  EXPECT_EQ(form.Width(10), 10) << "no minimum width";
  rect = WindowRect(form.window());
  EXPECT_EQ(rect.right - rect.left, 10);
  EXPECT_EQ(rect.bottom - rect.top, 30);
  EXPECT_EQ(rect.left, 33) << "the position stays";

  form.minimumWidth = 120;
  EXPECT_EQ(form.Width(10), 120);
  EXPECT_EQ(form.Width(), 120);
  EXPECT_EQ(form.GetLocalBounds().right, 33 + 120);
}

TEST_F(ElementGeometryTest, DisabledAnyNonZeroValueDisablesAndAGlowShowsIt) {
  test::SkinFormDouble form;
  ASSERT_TRUE(form.Create());
  form.Created();
  EXPECT_EQ(form.Disabled(1), 1);
  EXPECT_FALSE(IsWindowEnabled(form.window()));
  EXPECT_EQ(PropertyOf(form.window(), kPaintStateProperty), 0) << "without a glow the property stays unset";
  form.Disabled(0);
  EXPECT_TRUE(IsWindowEnabled(form.window()));

  form.entry()->glow.size = 5;
  form.entry()->glow.value1 = 0xFF00FF00;
  struct Case {
    int value;
    bool enabled;
    intptr_t property;
  } cases[] = {{1, false, 112}, {0, true, 110}, {2, false, 112}, {-1, false, 112}, {0, true, 110}};
  for (const Case& c : cases) {
    EXPECT_EQ(form.Disabled(c.value), c.enabled ? 0 : 1) << c.value;
    EXPECT_EQ(form.Disabled(), c.enabled ? 0 : 1) << c.value;
    EXPECT_EQ(IsWindowEnabled(form.window()) != FALSE, c.enabled) << c.value;
    EXPECT_EQ(PropertyOf(form.window(), kPaintStateProperty), c.property) << c.value;
  }
  RemovePropW(form.window(), kPaintStateProperty);

  test::SkinFormDouble windowless;
  EXPECT_EQ(windowless.Disabled(1), 0);
  EXPECT_EQ(windowless.Visible(1), 0);
  EXPECT_FALSE(windowless.GetVisibleFlag()) << "a form without a window stores nothing";
}

TEST_F(ElementGeometryTest, VisibleShowsTheWindowAndMarksAnEmbeddedForm) {
  test::SkinFormDouble form;
  ASSERT_TRUE(form.Create());
  form.Created();
  form.embedded = true;
  EXPECT_EQ(form.Visible(), 0);
  EXPECT_EQ(form.Visible(1), 1);
  EXPECT_TRUE(IsWindowVisible(form.window()));
  EXPECT_EQ(form.Visible(), 1);
  EXPECT_EQ(PropertyOf(form.window(), L"Fc_Ckmqyc"), 0);
  EXPECT_EQ(form.Visible(0), 0);
  EXPECT_FALSE(IsWindowVisible(form.window()));
  EXPECT_FALSE(form.GetVisibleFlag());
  EXPECT_EQ(PropertyOf(form.window(), L"Fc_Ckmqyc"), 1);
  RemovePropW(form.window(), L"Fc_Ckmqyc");
}

TEST_F(ElementGeometryTest, TextSetsTheTitleAndTheWindowText) {
  test::SkinFormDouble form;
  ASSERT_TRUE(form.Create());
  EXPECT_EQ(form.Text(std::string("倒计时"), 0), "倒计时");
  EXPECT_EQ(form.Text(), "倒计时");
  wchar_t text[32] = {};
  GetWindowTextW(form.window(), text, 32);
  EXPECT_STREQ(text, L"form") << "send 0: the window text stays";
  form.Text(std::string("设置"));
  GetWindowTextW(form.window(), text, 32);
  EXPECT_STREQ(text, L"设置");
  EXPECT_EQ(form.GetTitle(), "设置");
}

class ComponentVisibleTest : public ElementGeometryTest {
 protected:
  void SetUp() override {
    ElementGeometryTest::SetUp();
    ASSERT_TRUE(form.Create());
    form.Created();
    containerIndex = container.Create(form, nullptr, 9);
    firstIndex = first.Create(form, &container);
    secondIndex = second.Create(form, &container);
  }
  void TearDown() override {
    form.Destroy();
    ElementGeometryTest::TearDown();
  }
  ComponentRecord* RecordOf(int index) { return form.entry()->Component(index); }

  test::SkinFormDouble form;
  test::ControlDouble container, first, second;
  int containerIndex = 0, firstIndex = 0, secondIndex = 0;
};

TEST_F(ComponentVisibleTest, AChildHiddenByItsOwnSettingStaysHiddenWithItsContainer) {
  EXPECT_EQ(second.ComponentVisible(0), 0);
  EXPECT_TRUE(RecordOf(secondIndex)->hiddenByOwnSetting);
  EXPECT_EQ(second.paintReasons, std::vector<int>{9}) << "its own call repaints fully by default";

  EXPECT_EQ(container.ComponentVisible(0), 0);
  EXPECT_FALSE(first.GetVisibleFlag());
  EXPECT_FALSE(RecordOf(firstIndex)->visible);
  EXPECT_FALSE(RecordOf(firstIndex)->hiddenByOwnSetting) << "hidden only by its parent";
  EXPECT_EQ(first.paintReasons, std::vector<int>{0}) << "the parent asks for no full repaint";
  EXPECT_TRUE(container.paintReasons.empty()) << "a container is not repainted";

  EXPECT_EQ(container.ComponentVisible(1), 1);
  EXPECT_TRUE(first.GetVisibleFlag());
  EXPECT_TRUE(RecordOf(firstIndex)->visible);
  EXPECT_FALSE(second.GetVisibleFlag()) << "hidden by its own setting, it stays hidden";
  EXPECT_FALSE(RecordOf(secondIndex)->visible);

  EXPECT_EQ(second.ComponentVisible(1, 0), 1);
  EXPECT_FALSE(RecordOf(secondIndex)->hiddenByOwnSetting);
  EXPECT_EQ(second.paintReasons.back(), 0) << "repaint 0";
  EXPECT_EQ(second.ComponentVisible(), 1);
}

TEST_F(ComponentVisibleTest, HidingTheFocusedComponentLeavesTheFormWithoutFocus) {
  form.focusedComponent = secondIndex;
  first.ComponentVisible(0);
  EXPECT_EQ(form.focusedComponent, secondIndex) << "another component's hiding changes nothing";
  container.ComponentVisible(0);
  EXPECT_EQ(form.focusedComponent, 0) << "hidden with its container";
}

TEST_F(ComponentVisibleTest, FormsAndUnregisteredWindowsAnswerZero) {
  EXPECT_EQ(form.ComponentVisible(1), 0) << "a form is no component";
  test::ControlDouble stray;
  stray.SetComponentIndex(3);
  EXPECT_EQ(stray.ComponentVisible(1), 0);
  EXPECT_FALSE(stray.GetVisibleFlag());
}

}  // namespace
