#include <gtest/gtest.h>

#include <string>

#include "ui/core/form_test_doubles.h"
#include "ui/core/private_messages.h"
#include "ui/drawing/nine_grid.h"

namespace {

using ElementGeometryTest = test::LibraryTest;
constexpr auto kApplyShadowStyle = test::TestForm::HostCall::kShadowStyle;

StatePainter ConfiguredStyle() {
  StatePainter style;
  style.SetColorMode(0xFF202020, 0, 0, 0, 0, 6);
  return style;
}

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

  form.SetGeometry({.localX = 40});
  EXPECT_EQ(form.CountOf(kApplyShadowStyle), 2);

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
  EXPECT_FALSE(RecordOf(firstIndex)->IsVisible());
  EXPECT_FALSE(RecordOf(firstIndex)->hiddenByOwnSetting) << "hidden only by its parent";
  EXPECT_EQ(first.paintReasons, std::vector<int>{0}) << "the parent asks for no full repaint";
  EXPECT_TRUE(container.paintReasons.empty()) << "a container is not repainted";

  EXPECT_EQ(container.ComponentVisible(1), 1);
  EXPECT_TRUE(first.GetVisibleFlag());
  EXPECT_TRUE(RecordOf(firstIndex)->IsVisible());
  EXPECT_FALSE(second.GetVisibleFlag()) << "hidden by its own setting, it stays hidden";
  EXPECT_FALSE(RecordOf(secondIndex)->IsVisible());

  EXPECT_EQ(second.ComponentVisible(1, ShowRedraw::Render), 1);
  EXPECT_FALSE(RecordOf(secondIndex)->hiddenByOwnSetting);
  EXPECT_EQ(second.paintReasons.back(), 0) << "rendered only";
  EXPECT_EQ(second.ComponentVisible(), 1);
}

TEST_F(ComponentVisibleTest, HidingTheFocusedComponentLeavesTheFormWithoutFocus) {
  form.focused = secondIndex;
  first.ComponentVisible(0);
  EXPECT_EQ(form.focused, secondIndex) << "another component's hiding changes nothing";
  container.ComponentVisible(0);
  EXPECT_EQ(form.focused, 0) << "hidden with its container";
}

TEST(ShowFlags, EachWordCountsOnlyWhenItIsOne) {
  struct Case {
    LPARAM packed;
    ShowRedraw redraw;
    ShowSource source;
  };
  const Case cases[] = {
      {0, ShowRedraw::Render, ShowSource::Own},          {1, ShowRedraw::Present, ShowSource::Own},
      {0x10000, ShowRedraw::Render, ShowSource::Ancestor}, {0x10001, ShowRedraw::Present, ShowSource::Ancestor},
      {2, ShowRedraw::Render, ShowSource::Own},          {0x20001, ShowRedraw::Present, ShowSource::Own},
      {MAKELPARAM(1, 0xFFFF), ShowRedraw::Present, ShowSource::Own},
  };
  for (const Case& c : cases) {
    const ShowFlags flags = ShowFlags::FromLParam(c.packed);
    EXPECT_EQ(flags.redraw, c.redraw) << std::hex << c.packed;
    EXPECT_EQ(flags.source, c.source) << std::hex << c.packed;
  }
  for (LPARAM packed : {0, 1, 0x10000, 0x10001})
    EXPECT_EQ(ShowFlags::FromLParam(packed).ToLParam(), packed) << "the two forms agree";
}

TEST_F(ComponentVisibleTest, FormsAndUnregisteredWindowsAnswerZero) {
  EXPECT_EQ(form.ComponentVisible(1), 0) << "a form is no component";
  test::ControlDouble stray;
  stray.SetComponentIndex(3);
  EXPECT_EQ(stray.ComponentVisible(1), 0);
  EXPECT_FALSE(stray.GetVisibleFlag());
}

}  // namespace
