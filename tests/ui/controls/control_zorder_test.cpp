#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "control_fixture.h"
#include "support/pixels.h"
#include "ui/core/component_registry.h"
#include "ui/forms/form_composition.h"

namespace {

using Mode = UiControl::LevelMode;

using test::ControlTest;
using test::TestControl;
using List = std::vector<int>;

class ControlZOrderTest : public ControlTest {
 protected:
  // Four top-level controls, 1 to 4, composed in that order.
  void MakeFour() {
    for (auto& control : controls) control = MakeControl({.place = {.width = 20, .height = 20}});
    ASSERT_EQ(entry()->zOrder, (List{1, 2, 3, 4}));
    presenter.calls.clear();
  }
  TestControl& Control(int index) { return *controls[static_cast<size_t>(index - 1)]; }

  std::array<std::unique_ptr<TestControl>, 4> controls;
};

TEST_F(ControlZOrderTest, PositionsAndLevelModesOfTopLevelControls) {
  struct Case {
    int component;
    int value;
    int result;
    List order;
  };
  const Case cases[] = {
      {1, 3, 1, {2, 1, 3, 4}},   // in front of what held position 3
      {4, 1, 1, {4, 1, 2, 3}},
      {2, 2, 1, {1, 2, 3, 4}},   // its own position
      {2, 9, 1, {1, 2, 3, 4}},   // past the end
      {2, 0, 0, {1, 2, 3, 4}},   // refused
      {2, -7, 0, {1, 2, 3, 4}},  // refused
      {4, -1, 1, {4, 1, 2, 3}},  // lowest
      {1, -2, 1, {2, 3, 4, 1}},  // topmost
      {4, -4, 1, {4, 1, 2, 3}},  // a sibling mode on a top-level control: -1
      {1, -3, 1, {2, 3, 4, 1}},  // -2
      {2, -5, 1, {1, 3, 2, 4}},  // one up
      {3, -6, 1, {1, 3, 2, 4}},  // one down
      {4, -5, 1, {1, 2, 3, 4}},  // the topmost stays
      {1, -6, 1, {1, 2, 3, 4}},  // the lowest stays
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(CreateForm());
    MakeFour();
    Control(c.component).SetZOrder(5);  // a request to see whether the refused value replaces it
    EXPECT_EQ(Control(c.component).SetZOrder(c.value), c.result) << c.component << " to " << c.value;
    EXPECT_EQ(entry()->zOrder, c.order) << c.component << " to " << c.value;
    EXPECT_EQ(Control(c.component).ZOrderRequest(), c.result == 0 ? 5 : c.value);
    EXPECT_TRUE(presenter.calls.empty()) << "nothing repaints";
  }
}

TEST_F(ControlZOrderTest, ALevelChangeKeepsTheEarlierMovesAndShowsAtTheNextComposition) {
  ASSERT_TRUE(CreateForm());
  MakeFour();
  ASSERT_EQ(Control(4).SetZOrder(1), 1);
  EXPECT_EQ(GetTopLevelComponents(window), (List{4, 1, 2, 3}));
  ASSERT_EQ(Control(1).SetZOrder(Mode::TopLast), 1);
  EXPECT_EQ(entry()->zOrder, (List{4, 2, 3, 1}));
  ASSERT_EQ(Control(4).SetZOrder(Mode::OneUp), 1);
  EXPECT_EQ(entry()->zOrder, (List{2, 4, 3, 1}));

  // All four lie at the form's origin: the topmost is what the form shows there.
  Control(3).BackColor(RGB(0, 0, 255));
  ASSERT_EQ(Control(3).SetZOrder(Mode::TopLast), 1);
  EXPECT_EQ(entry()->zOrder, (List{2, 4, 1, 3}));
  const MemoryDc composed = ComposeWindowImage(window);
  GdiFlush();
  EXPECT_EQ(test::ReadDibPixels(composed.Bitmap()).At(5, 5), 0xFF0000FFu);
}

TEST_F(ControlZOrderTest, AControlMovesWithItsSubtreeAndSiblingModesReorderItsParentsChildren) {
  ASSERT_TRUE(CreateForm());
  auto panel = MakeControl({.place = {.width = 200, .height = 150}});                       // 1
  auto first = MakeControl({.place = {.parent = 1, .width = 50, .height = 50}});            // 2
  auto second = MakeControl({.place = {.parent = 1, .x = 60, .width = 50, .height = 50}});  // 3
  auto inner = MakeControl({.place = {.parent = 2, .width = 10, .height = 10}});            // 4
  auto top = MakeControl({.place = {.x = 250, .width = 20, .height = 20}});                 // 5
  ASSERT_EQ(entry()->zOrder, (List{1, 2, 4, 3, 5}));
  EXPECT_EQ(GetTopLevelComponents(window), (List{1, 5}));

  // Sibling modes act among the parent's children; TopFirst on a child is SiblingsFirst.
  ASSERT_EQ(second->SetZOrder(Mode::TopFirst), 1);
  EXPECT_EQ(entry()->zOrder, (List{1, 3, 2, 4, 5}));
  EXPECT_EQ(panel->record()->Children(), (List{3, 2}));
  std::vector<int> objectChildren;
  panel->GetChildren(objectChildren);
  EXPECT_EQ(objectChildren, (List{3, 2}));
  ASSERT_EQ(second->SetZOrder(Mode::OneUp), 1);
  EXPECT_EQ(entry()->zOrder, (List{1, 2, 4, 3, 5}));
  EXPECT_EQ(panel->record()->Children(), (List{2, 3}));
  EXPECT_EQ(first->SetZOrder(Mode::TopLast), 1) << "TopLast on a child is SiblingsLast";
  EXPECT_EQ(entry()->zOrder, (List{1, 3, 2, 4, 5}));

  // The panel takes its whole subtree along, in its order.
  ASSERT_EQ(panel->SetZOrder(Mode::TopLast), 1);
  EXPECT_EQ(entry()->zOrder, (List{5, 1, 3, 2, 4}));
  ASSERT_EQ(top->SetZOrder(Mode::TopLast), 1);
  EXPECT_EQ(entry()->zOrder, (List{1, 3, 2, 4, 5}));
  ASSERT_EQ(first->SetZOrder(1), 1);
  EXPECT_EQ(entry()->zOrder, (List{2, 4, 1, 3, 5}));
  EXPECT_EQ(panel->SetZOrder(1), 1) << "a position in its own subtree changes nothing";
  EXPECT_EQ(entry()->zOrder, (List{2, 4, 1, 3, 5}));
  EXPECT_EQ(inner->SetZOrder(Mode::SiblingsFirst), 1) << "an only child stays";
  EXPECT_EQ(entry()->zOrder, (List{2, 4, 1, 3, 5}));
}

TEST_F(ControlZOrderTest, TheTopLayerHoldsAControlOnceAndReleasedControlsLeaveEveryList) {
  ASSERT_TRUE(CreateForm());
  MakeFour();
  EXPECT_EQ(Control(1).TopLayer(false, false), 0);
  EXPECT_EQ(Control(1).TopLayer(true, true), 1);
  EXPECT_EQ(Control(1).TopLayer(true, true), 1);
  EXPECT_EQ(Control(2).TopLayer(true, true), 1);
  EXPECT_EQ(entry()->topLayer, (List{2, 1})) << "the later one lies under the earlier";
  EXPECT_EQ(Control(1).TopLayer(false, false), 1);
  EXPECT_EQ(Control(1).TopLayer(false, true), 0);
  EXPECT_EQ(Control(1).TopLayer(false, false), 0);
  EXPECT_EQ(Control(3).TopLayer(false, true), 0);
  EXPECT_EQ(entry()->topLayer, (List{2}));
  EXPECT_EQ(entry()->zOrder, (List{1, 2, 3, 4})) << "the z-order list keeps top-layer controls";
  EXPECT_TRUE(presenter.calls.empty());

  EXPECT_EQ(Control(2).GetRegistryIndex(), RegistryIndexOf(window));
  Control(2).CloseComponent();
  EXPECT_TRUE(entry()->topLayer.empty());
  EXPECT_EQ(GetTopLevelComponents(window), (List{1, 3, 4}));
  EXPECT_EQ(Control(2).SetZOrder(Mode::TopFirst), 0);
  EXPECT_EQ(Control(2).TopLayer(true, true), 0);
  EXPECT_EQ(Control(2).GetRegistryIndex(), 0);
  EXPECT_EQ(Control(4).SetZOrder(Mode::TopFirst), 1);
  EXPECT_EQ(entry()->zOrder, (List{4, 1, 3}));
  EXPECT_EQ(GetZOrderEntry(window, 1), 4);
  EXPECT_EQ(GetZOrderEntry(window, 4), 0);
  EXPECT_TRUE(GetTopLevelComponents(nullptr).empty());
}

}  // namespace
