#include <gtest/gtest.h>

#include "support/test_windows.h"
#include "ui/core/library_fixture.h"

namespace {

using ElementTest = test::LibraryTest;

UserRoutine Returning(intptr_t value) {
  return [value](const EventArgs&) -> intptr_t { return value; };
}

TEST_F(ElementTest, AnEventClimbsToTheContainerAndSetsBothVisualStates) {
  test::TestForm form;
  ASSERT_TRUE(form.Create());
  test::TestComponent container, button;
  const int containerIndex = container.Register(form, 0, 9);
  const int buttonIndex = button.Register(form, containerIndex);
  container.SetLeftDownHandler(Returning(11));
  container.SetClosedHandler(Returning(16));

  const UserRoutine* found = button.GetEventHandler(kEventLeftDown);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ((*found)(EventArgs{}), 11);
  EXPECT_EQ(form.entry()->Component(buttonIndex)->visualState, kVisualPressed);
  EXPECT_EQ(form.entry()->Component(containerIndex)->visualState, kVisualPressed);

  EXPECT_EQ(button.GetEventHandler(kEventDestroyed), nullptr) << "event 16 does not climb";
  EXPECT_EQ(button.GetEventHandler(kEventClick), nullptr) << "nobody has a click routine";
  EXPECT_EQ(button.GetEventHandler(99), nullptr);

  button.GetEventHandler(kEventMouseEnter);
  EXPECT_EQ(form.entry()->Component(buttonIndex)->visualState, kVisualHot);
  button.GetEventHandler(kEventFocusLost);
  EXPECT_EQ(form.entry()->Component(buttonIndex)->visualState, kVisualNormal);
}

TEST_F(ElementTest, MessageHookRunsOnlyInItsPhaseAndItsResultIsOnlyReported) {
  std::vector<UINT> seen;
  UserRoutine hook = [&](const EventArgs& args) -> intptr_t {
    seen.push_back(static_cast<UINT>(args[2]));
    EXPECT_EQ(args[1], 3);
    return 99;
  };
  HWND window = reinterpret_cast<HWND>(0x1234);
  EXPECT_EQ(RunMessageHook(hook, 1, 0, window, 3, WM_PAINT, 0, 0), 0);
  EXPECT_EQ(RunMessageHook(hook, 1, 1, window, 3, WM_PAINT, 0, 0), 99);
  EXPECT_EQ(RunMessageHook(hook, 2, 0, window, 3, WM_SIZE, 0, 0), 0);
  EXPECT_EQ(RunMessageHook(hook, 2, 1, window, 3, WM_SIZE, 0, 0), 0);
  EXPECT_EQ(RunMessageHook(UserRoutine{}, 0, 0, window, 3, WM_SIZE, 0, 0), 0);
  EXPECT_EQ(seen, std::vector<UINT>{WM_PAINT});

  test::TestForm form;
  form.SetMessageHook(hook, 1);
  EXPECT_TRUE(form.GetMessageHook());
  EXPECT_EQ(form.GetMessageHookPhase(), 1);
}

TEST_F(ElementTest, DrawHookPropagation) {
  test::TestForm form;
  ASSERT_TRUE(form.Create());
  test::TestComponent panel, child, other;
  const int panelIndex = panel.Register(form, 0, 9);
  const int childIndex = child.Register(form, panelIndex);
  const int otherIndex = other.Register(form);
  auto hooked = [&](int index) { return static_cast<bool>(form.entry()->Component(index)->DrawHook()); };
  UserRoutine hook = Returning(0);

  panel.SetDrawHook(hook, true, 2);
  EXPECT_TRUE(hooked(panelIndex));
  EXPECT_FALSE(hooked(childIndex)) << "propagate 2 reaches no child";

  panel.SetDrawHook(hook, true, 1);
  EXPECT_TRUE(hooked(childIndex));
  EXPECT_FALSE(hooked(otherIndex)) << "only direct children";
  EXPECT_FALSE(form.GetDrawHook());

  form.SetDrawHook(hook, true, 1);
  EXPECT_TRUE(form.GetDrawHook());
  EXPECT_TRUE(form.GetDrawHookEnabled());
  EXPECT_TRUE(hooked(otherIndex)) << "a form hands it to every component";
}

TEST_F(ElementTest, DrawHookInfoNeedsAnEnabledHook) {
  test::TestForm form;
  ASSERT_TRUE(form.Create());
  test::TestComponent slider;
  const int index = slider.Register(form);
  DrawHookInfo& info = form.entry()->Component(index)->drawHookInfo;

  slider.SetDrawHookInfo(1, 2, 3, 4, "当前位置|最大位置|最小位置");
  EXPECT_TRUE(info.valueNames.empty());
  slider.SetDrawHook(Returning(0), true);
  slider.SetDrawHookInfo(5, 100, 0, 0, "当前位置|最大位置|最小位置");
  EXPECT_EQ(info.value1, 5);
  EXPECT_EQ(info.value2, 100);
  EXPECT_EQ(info.valueNames, "当前位置|最大位置|最小位置");
}

TEST_F(ElementTest, OverlappingSiblingsComeHighestIndexFirst) {
  test::TestForm form;
  ASSERT_TRUE(form.Create());
  std::vector<std::unique_ptr<test::TestComponent>> components;
  auto add = [&](RECT rect, int parent = 0) {
    components.push_back(std::make_unique<test::TestComponent>());
    return components.back()->Register(form, parent, 16, rect);
  };
  const int target = add({10, 10, 50, 50});        // 1
  add({40, 40, 60, 60});                           // 2 overlaps
  const int panel = add({100, 100, 200, 200});     // 3 apart
  add({0, 0, 11, 11});                             // 4 overlaps
  const int hidden = add({20, 20, 30, 30});        // 5 overlaps, hidden
  add({15, 15, 25, 25}, panel);                    // 6 overlaps, other container
  add({49, 0, 70, 11});                            // 7 overlaps
  add({50, 50, 80, 80});                           // 8 only touches the corner
  components[static_cast<std::size_t>(hidden - 1)]->SetVisibleFlag(false);

  std::vector<int> siblings{42};
  EXPECT_EQ(components[0]->GetOverlappingSiblings(target, siblings), 3);
  EXPECT_EQ(siblings, (std::vector<int>{7, 4, 2}));

  test::TestComponent stray;  // not on a library window
  std::vector<int> untouched{42};
  EXPECT_EQ(stray.GetOverlappingSiblings(1, untouched), 0);
  EXPECT_EQ(untouched, std::vector<int>{42});
}

TEST_F(ElementTest, ChildListUserValueAndResetState) {
  test::TestForm form;
  ASSERT_TRUE(form.Create());
  test::TestComponent element;
  const int index = element.Register(form);
  // Code that holds only the window and the index reaches the object itself.
  UiElement* reached = ComponentElement(form.window(), index);
  ASSERT_EQ(reached, &element);
  EXPECT_EQ(reached->GetObjectBlock(), &element);
  EXPECT_EQ(reached->GetInstancePointer(), &element);
  element.AddChild(5);
  element.AddChild(5);
  element.RemoveChild(5);
  element.RemoveChild(8);
  std::vector<int> children{1, 2, 3};
  EXPECT_EQ(element.GetChildren(children), 1);
  EXPECT_EQ(children, std::vector<int>{5});

  EXPECT_EQ(element.UserValue(77), 77);
  EXPECT_EQ(element.UserValue(), 77);

  element.SetTitle("标题");
  EXPECT_EQ(element.StyleName("0"), "0");
  element.SetDisabledFlag(true);
  element.SetClickHandler(Returning(1));
  element.SetClosedHandler(Returning(2));
  element.SetTimerHandler(Returning(3));
  element.StartElementTimer(1000);
  element.ResetState();

  EXPECT_EQ(element.GetTitle(), "");
  EXPECT_EQ(element.GetComponentIndex(), 0);
  EXPECT_FALSE(element.HasHostWindow());
  EXPECT_EQ(element.GetChildren(children), 0);
  EXPECT_EQ(element.StyleName(), "0");
  EXPECT_TRUE(element.GetDisabledFlag());
  EXPECT_EQ(element.GetEventHandler(kEventClick), nullptr);
  EXPECT_EQ(element.GetEventHandler(kEventElementTimer), nullptr);
  EXPECT_NE(element.GetEventHandler(kEventDestroyed), nullptr) << "the destroyed routine survives";
  EXPECT_EQ(element.UserValue(), 0);
  EXPECT_EQ(element.FilterMessage(nullptr, WM_PAINT, 0, 0), 0);
}

TEST_F(ElementTest, ElementTimerDeliversWindowAndIndexEveryInterval) {
  test::TestForm form;
  ASSERT_TRUE(form.Create());
  EXPECT_EQ(form.StartElementTimer(500), -1) << "no timer routine yet";
  EXPECT_EQ(form.StartElementTimer(std::nullopt), 0);

  std::vector<std::pair<intptr_t, intptr_t>> ticks;
  std::vector<ULONGLONG> times;
  form.SetTimerHandler([&](const EventArgs& args) -> intptr_t {
    ticks.emplace_back(args[0], args[1]);
    times.push_back(GetTickCount64());
    return 0;
  });
  const ULONGLONG start = GetTickCount64();
  EXPECT_EQ(form.StartElementTimer(500), 0);
  ASSERT_TRUE(test::PumpUntil([&] { return ticks.size() >= 2; }, 3000));
  form.StartElementTimer(0);
  EXPECT_EQ(ticks[0], std::make_pair(reinterpret_cast<intptr_t>(form.window()), intptr_t{1}));
  EXPECT_EQ(ticks[1], ticks[0]);
  EXPECT_GE(times[0] - start, 450u);
  EXPECT_GE(times[1] - times[0], 450u);
}

}  // namespace
