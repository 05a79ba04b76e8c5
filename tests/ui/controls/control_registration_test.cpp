#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "control_fixture.h"
#include "support/test_windows.h"
#include "ui/core/private_messages.h"
#include "ui/core/component_registry.h"
#include "ui/drawing/memory_dc.h"
#include "ui/forms/form_composition.h"

namespace {

using test::ControlTest;
using test::TestControl;

TEST_F(ControlTest, AFreedIndexIsTakenAgainAndStartsClean) {
  ASSERT_TRUE(CreateForm());
  auto a = MakeControl({.place = {.x = 10, .y = 10, .width = 40, .height = 20}});
  auto b = MakeControl({.place = {.x = 60, .y = 10, .width = 40, .height = 20}});
  ASSERT_EQ(a->index(), 1);
  ASSERT_EQ(b->index(), 2);
  ComponentRecord* recordA = a->record();
  recordA->font.name = "宋体";
  recordA->glow.size = 4;
  a->SetDrawHook([](const EventArgs&) -> intptr_t { return 0; }, true);

  a->CloseComponent();
  EXPECT_EQ(a->GetComponentIndex(), 0);
  EXPECT_FALSE(a->HasHostWindow());
  EXPECT_EQ(GetComponentKind(window, 1), -1) << "a released record has no kind";

  auto c = MakeControl({.place = {.x = 10, .y = 40}, .kind = kKindTextBox});
  EXPECT_EQ(c->index(), 1);
  EXPECT_EQ(entry()->ComponentCount(), 2);
  const ComponentRecord* recordC = c->record();
  EXPECT_TRUE(recordC->font.IsEmpty());
  EXPECT_EQ(recordC->glow.size, 0);
  EXPECT_FALSE(recordC->DrawHook());
  EXPECT_FALSE(recordC->DrawHookEnabled());
  EXPECT_EQ(recordC->element, c.get());
  EXPECT_EQ(GetComponentKind(window, 1), kKindTextBox);
  EXPECT_EQ(c->KindText(), "11");
  EXPECT_EQ(entry()->zOrder, (std::vector<int>{2, 1}));

  // The closed object can be created again, here taking the next free place.
  EXPECT_EQ(a->Create(window, {.kind = kKindLabel}), 3);
}

TEST_F(ControlTest, CreationNeedsALibraryWindowAndHappensOnce) {
  ASSERT_TRUE(CreateForm());
  test::TestWindow plain(50, 50, WS_POPUP);
  TestControl stray;
  EXPECT_EQ(stray.Create(plain.hwnd(), {}), 0);
  EXPECT_FALSE(stray.IsCreated());

  auto control = MakeControl({.place = {.x = 5, .y = 6}});
  ASSERT_EQ(control->index(), 1);
  const RECT expected{5, 6, 105, 66};  // 100 x 60 unless given
  const RECT recorded = control->record()->FormRect();
  EXPECT_TRUE(EqualRect(&recorded, &expected));
  control->messages.clear();
  EXPECT_EQ(control->Create(window, {.place = {.x = 50}}), 1);
  EXPECT_TRUE(control->messages.empty());
  EXPECT_EQ(control->Left(), 5);
}

TEST_F(ControlTest, AChildGoesRightAfterItsParentsLastChildInZOrder) {
  ASSERT_TRUE(CreateForm());
  auto panel = MakeControl({.place = {.x = 10, .y = 10, .width = 200, .height = 150}});
  auto first = MakeControl({.place = {.parent = panel->index(), .x = 5, .y = 5, .width = 50, .height = 50}});
  auto grandchild = MakeControl({.place = {.parent = first->index(), .x = 2, .y = 2, .width = 10, .height = 10}});
  auto second = MakeControl({.place = {.parent = panel->index(), .x = 70, .y = 5, .width = 50, .height = 50}});
  auto top = MakeControl({.place = {.x = 250, .y = 10, .width = 20, .height = 20}});

  EXPECT_EQ(entry()->zOrder, (std::vector<int>{1, 2, 4, 3, 5}));
  EXPECT_EQ(entry()->Component(1)->Children(), (std::vector<int>{2, 4}));
  std::vector<int> children;
  panel->GetChildren(children);
  EXPECT_EQ(children, (std::vector<int>{2, 4}));
  const RECT placed{17, 17, 27, 27};  // host coordinates through both parents
  const RECT recorded = grandchild->record()->FormRect();
  EXPECT_TRUE(EqualRect(&recorded, &placed));

  // A parent that names no live record counts as none.
  auto orphan = MakeControl({.place = {.parent = 42, .x = 1, .y = 1}});
  EXPECT_EQ(orphan->GetParentIndex(), 0);
  EXPECT_EQ(entry()->zOrder.back(), orphan->index());
}

TEST_F(ControlTest, AChildShowsWithItsParentUnlessHiddenByItsOwnSetting) {
  ASSERT_TRUE(CreateForm());
  auto parent = MakeControl({.place = {.x = 10, .y = 10, .width = 200, .height = 150}, .visible = false});
  EXPECT_TRUE(parent->record()->hiddenByOwnSetting);
  auto follower = MakeControl({.place = {.parent = parent->index(), .x = 5, .y = 5, .width = 30, .height = 30}});
  auto ownHidden =
      MakeControl({.place = {.parent = parent->index(), .x = 50, .y = 5, .width = 30, .height = 30}, .visible = false});
  EXPECT_FALSE(follower->record()->IsVisible());
  EXPECT_EQ(follower->Visible(), 0);
  EXPECT_FALSE(follower->record()->hiddenByOwnSetting);
  EXPECT_TRUE(ownHidden->record()->hiddenByOwnSetting);

  auto late = MakeControl({.place = {.parent = parent->index(), .x = 90, .y = 5, .width = 30, .height = 30}});
  late->Visible(0);
  EXPECT_EQ(late->Visible(1), 0) << "a hidden parent keeps it hidden";
  EXPECT_EQ(late->Visible(), 0);

  parent->Visible(1);
  EXPECT_TRUE(parent->record()->IsVisible());
  EXPECT_EQ(follower->Visible(), 1);
  EXPECT_TRUE(follower->record()->IsVisible());
  EXPECT_EQ(late->Visible(), 1);
  EXPECT_EQ(ownHidden->Visible(), 0);
  EXPECT_FALSE(ownHidden->record()->IsVisible());

  parent->Visible(0);
  EXPECT_EQ(follower->Visible(), 0);
  ownHidden->Visible(1);
  EXPECT_EQ(ownHidden->Visible(), 0) << "its own setting is off, the parent still hides it";
  parent->Visible(1);
  EXPECT_EQ(ownHidden->Visible(), 1);
}

TEST_F(ControlTest, ClosingAParentReleasesItsChildrenRecordsAndSurfaces) {
  ASSERT_TRUE(CreateForm());
  ComposeIntoComposite(window);  // the form's own pictures exist before the count
  const int before = LiveMemoryDcCount();
  auto parent = MakeControl({.place = {.x = 10, .y = 10, .width = 200, .height = 150}});
  auto one = MakeControl({.place = {.parent = parent->index(), .x = 5, .y = 5, .width = 30, .height = 30}});
  auto two = MakeControl({.place = {.parent = parent->index(), .x = 50, .y = 5, .width = 30, .height = 30}});
  ASSERT_TRUE(one->SurfaceDc() && two->SurfaceDc() && parent->SurfaceDc());
  EXPECT_EQ(LiveMemoryDcCount(), before + 3);
  std::vector<int> destroyed;
  for (TestControl* control : {parent.get(), one.get(), two.get()})
    control->SetClosedHandler([&destroyed](const EventArgs& args) -> intptr_t {
      destroyed.push_back(static_cast<int>(args[1]));
      return 0;
    });

  SendComponentMessage(parent->index(), window, private_message::kDestroy, 0, 0);
  EXPECT_EQ(destroyed, (std::vector<int>{1, 2, 3}));
  for (int index = 1; index <= 3; ++index) EXPECT_TRUE(entry()->Component(index)->released) << index;
  EXPECT_TRUE(entry()->zOrder.empty());
  EXPECT_EQ(LiveMemoryDcCount(), before);
  EXPECT_EQ(SendComponentMessage(1, window, private_message::kDestroy, 0, 0), -1) << "nothing is left to destroy";
  EXPECT_EQ(destroyed.size(), 3u);
}

TEST_F(ControlTest, DestroyingTheFormReleasesItsControls) {
  ASSERT_TRUE(CreateForm());
  auto parent = MakeControl({.place = {.width = 100, .height = 50}});
  auto child = MakeControl({.place = {.parent = parent->index(), .width = 20, .height = 20}});
  int destroyed = 0;
  child->SetClosedHandler([&destroyed](const EventArgs&) -> intptr_t { return ++destroyed; });
  ASSERT_TRUE(parent->IsCreated() && child->IsCreated());
  DestroyWindow(window);
  EXPECT_FALSE(parent->IsCreated());
  EXPECT_FALSE(child->IsCreated());
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(parent->SurfaceDc(), nullptr);
  // The objects outlive the form and can go without it.
  parent.reset();
  child.reset();
}

TEST_F(ControlTest, TheProcessWideHooksHearOfControlsAndTheirMessages) {
  ASSERT_TRUE(CreateForm());
  std::vector<std::vector<intptr_t>> heard, monitored;
  ComponentHook = [&heard](const EventArgs& args) -> intptr_t {
    heard.push_back({args[1], args[2], args[3], args[4]});
    return 0;
  };
  ComponentMessageMonitor = [&monitored](const EventArgs& args) -> intptr_t {
    monitored.push_back({args[1], args[4]});
    return 0;
  };
  auto parent = MakeControl({.kind = kKindLabel});
  auto child = MakeControl({.place = {.parent = parent->index()}, .kind = kKindTextBox});
  monitored.clear();
  SendComponentMessage(child->index(), window, WM_APP, 0, 0);
  EXPECT_EQ(monitored, (std::vector<std::vector<intptr_t>>{{WM_APP, 2}}));
  parent->CloseComponent();
  ComponentHook = nullptr;
  ComponentMessageMonitor = nullptr;
  // [parent, index, kind, event]: created 0, released 1; a parent is released before its children.
  const std::vector<std::vector<intptr_t>> expected{
      {0, 1, kKindLabel, 0}, {1, 2, kKindTextBox, 0}, {0, 1, kKindLabel, 1}, {1, 2, kKindTextBox, 1}};
  EXPECT_EQ(heard, expected);
}

TEST_F(ControlTest, AReleasedControlLeavesTheFormsFocusAndCapture) {
  ASSERT_TRUE(CreateForm());
  auto parent = MakeControl({});
  auto child = MakeControl({.place = {.parent = parent->index()}, .focusable = true});
  ASSERT_TRUE(child->SetFocus(false));
  CaptureMouseForComponent(window, child->index());
  EXPECT_EQ(form->Input().MouseHolder(), child->index());
  CaptureMouseForComponent(window, 0);
  EXPECT_EQ(form->Input().MouseHolder(), 0);
  CaptureMouseForComponent(window, child->index());
  ReleaseComponentCapture(window);
  EXPECT_EQ(form->Input().MouseHolder(), 0);
  CaptureMouseForComponent(window, child->index());

  child->CloseComponent();
  EXPECT_EQ(form->GetFocusedComponent(), 0);
  EXPECT_EQ(form->Input().MouseHolder(), 0);
  auto next = MakeControl({.focusable = true});
  EXPECT_EQ(next->index(), 2);
  EXPECT_FALSE(next->IsFocused()) << "the index's new holder is not taken for the old one";
  std::vector<int> children;
  parent->GetChildren(children);
  EXPECT_TRUE(children.empty());
}

TEST_F(ControlTest, ControlsAreReachedOnlyThroughALiveComponentIndex) {
  ASSERT_TRUE(CreateForm());
  auto control = MakeControl({});
  EXPECT_EQ(GetComponentObject(window, control->index()), control.get());
  const int bogus = static_cast<int>(reinterpret_cast<intptr_t>(control.get()));
  for (int index : {0, -1, 2, bogus}) EXPECT_EQ(GetComponentObject(window, index), nullptr) << index;
  EXPECT_EQ(GetComponentObject(nullptr, control->index()), nullptr);
  EXPECT_EQ(GetComponentKind(nullptr, 1), -1);
  control->CloseComponent();
  EXPECT_EQ(GetComponentObject(window, 1), nullptr);
}

}  // namespace
