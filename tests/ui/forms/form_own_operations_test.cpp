#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "form_test_access.h"
#include "probe_component.h"
#include "support/test_windows.h"
#include "ui/core/component_registry.h"
#include "ui/core/library_fixture.h"
#include "ui/core/ui_library.h"
#include "ui/forms/skin_form.h"

namespace {

// A form whose active components a test sets, including numbers no operation of the form
// stores (a negative holder or focus, a focus on a form without a window).
class ProbeForm : public SkinForm {
 public:
  void SetActive(int hot, int focused) {
    FormTestAccess::State(Input()).hot = hot;
    FormTestAccess::State(Input()).focused = focused;
  }
};

constexpr int kHitTestOperation = 8;

FormCreateOptions Hidden() {
  FormCreateOptions options;
  options.visible = false;
  return options;
}

class OwnOperationsTest : public test::LibraryTest {
 protected:
  void TearDown() override {
    ForwardedMessages.clear();
    for (SkinForm* f : {&form, &other})
      if (HWND window = f->WindowHandle(); window && IsWindow(window)) DestroyWindow(window);
    LibraryTest::TearDown();
  }
  ProbeForm form;
  ProbeForm other;
};

TEST_F(OwnOperationsTest, EachOperationGetsOneThunkBoundToItsFormThatPassesTheArguments) {
  ASSERT_NE(form.Create(Hidden()), nullptr);
  ASSERT_NE(other.Create(Hidden()), nullptr);
  test::ProbeComponent mine, theirs;
  ASSERT_EQ(mine.Add(form.WindowHandle(), {10, 50, 40, 80}), 1);
  ASSERT_EQ(theirs.Add(other.WindowHandle(), {60, 60, 90, 90}), 1);

  const MethodThunk& first = form.GetOwnMethodThunk(kHitTestOperation, 2);
  ASSERT_TRUE(first);
  EXPECT_EQ(&form.GetOwnMethodThunk(kHitTestOperation, 2), &first);
  // The first call fixed the count: another count returns the same thunk unchanged.
  EXPECT_EQ(&form.GetOwnMethodThunk(kHitTestOperation, 4), &first);
  EXPECT_EQ(first.ArgumentCount(), 2);

  // Later thunks do not move the ones handed out.
  const MethodThunk& close = form.GetOwnMethodThunk(53, 0);
  EXPECT_TRUE(close);
  EXPECT_NE(&close, &first);
  EXPECT_EQ(&form.GetOwnMethodThunk(kHitTestOperation, 2), &first);

  // x, then y: the component lies at (10..40, 50..80).
  EXPECT_EQ(first.Call({20, 60}), 1);
  EXPECT_EQ(first.Call({60, 20}), 0);

  const MethodThunk& others = other.GetOwnMethodThunk(kHitTestOperation, 2);
  ASSERT_TRUE(others);
  EXPECT_NE(&others, &first);
  EXPECT_EQ(others.AsRoutine()({70, 70}), 1);
  EXPECT_EQ(others.AsRoutine()({20, 60}), 0);
  EXPECT_EQ(first.Call({70, 70}), 0) << "the other form's thunk reaches that form only";
}

// The numbers follow the class's order: a row off by one would call the neighbouring operation.
TEST_F(OwnOperationsTest, QueryOperationsAnswerFromTheirOwnNumbers) {
  ASSERT_NE(form.Create(Hidden()), nullptr);
  form.SetActive(0, 4);
  struct Row {
    int number;
    EventArgs args;
    intptr_t expected;
  };
  const Row rows[] = {
      {1, {0, 0, 1}, 1},  // OnCaptionButtonClick on a registered form without buttons
      {57, {}, 0},        // IsMaximized
      {64, {}, 4},        // GetFocusedComponent
      {65, {4}, 1},       // IsComponentFocused
      {65, {3}, 0},
      {87, {}, -1},       // CountModalForms: none runs
      {88, {-1, -1}, -1}, // GetCompositePixelColor outside the picture
  };
  for (const Row& row : rows) {
    const MethodThunk& thunk = form.GetOwnMethodThunk(row.number, static_cast<int>(row.args.Count()));
    ASSERT_TRUE(thunk) << row.number;
    EXPECT_EQ(thunk.Call(row.args), row.expected) << row.number;
  }
}

TEST_F(OwnOperationsTest, OperationsNotBuiltAndRefusedCountsGiveAnEmptyThunkThatIsKept) {
  // 3: creation from settings; 80: the caption button bar.
  for (const int number : {0, 3, 80, 1000, -4}) {
    EXPECT_FALSE(form.HasOwnOperation(number)) << number;
    EXPECT_FALSE(form.GetOwnMethodThunk(number, 3)) << number;
  }
  EXPECT_FALSE(form.GetOwnMethodThunk(kHitTestOperation, MethodThunk::kMaxArguments + 1));
  EXPECT_FALSE(form.GetOwnMethodThunk(kHitTestOperation, 2)) << "the refused thunk stays";
  EXPECT_TRUE(form.HasOwnOperation(kHitTestOperation));
}

TEST_F(OwnOperationsTest, ThunksStopAtTheWindowsTeardownAndWithTheObject) {
  HWND window = form.Create(Hidden());
  ASSERT_TRUE(window);
  test::ProbeComponent component;
  ASSERT_EQ(component.Add(window, {10, 10, 40, 40}), 1);
  const UserRoutine routine = form.GetOwnMethodThunk(kHitTestOperation, 2).AsRoutine();
  EXPECT_EQ(routine({20, 20}), 1);
  DestroyWindow(window);
  EXPECT_EQ(routine({20, 20}), 0);
  EXPECT_EQ(form.GetOwnMethodThunk(kHitTestOperation, 4).ArgumentCount(), 4) << "the cache went with the window";

  auto windowless = std::make_unique<ProbeForm>();
  windowless->SetActive(0, 4);
  const UserRoutine focused = windowless->GetOwnMethodThunk(64, 0).AsRoutine();
  EXPECT_EQ(focused({}), 4);
  windowless.reset();
  EXPECT_EQ(focused({}), 0);
}

// ---- Forwarding to the active component ----

// A component that records what reaches it.
class Recorder : public UiElement {
 public:
  intptr_t WindowProc(HWND, UINT message, WPARAM wParam, LPARAM lParam) override {
    received.push_back({message, wParam, lParam});
    return 1;
  }
  struct Received {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  std::vector<Received> received;
};

constexpr UINT kListed = WM_APP + 21;

TEST_F(OwnOperationsTest, ListedMessagesReachTheCapturingElseFocusedElseHotComponent) {
  HWND window = form.Create(Hidden());
  ASSERT_TRUE(window);
  Recorder components[3];
  std::vector<ComponentRegistration> registrations;
  for (Recorder& component : components) registrations.push_back(AddComponent(window, component));
  ASSERT_EQ(registrations[2].ComponentIndex(), 3);
  RegistryEntry* entry = RegistryEntryOf(window);
  ASSERT_NE(entry, nullptr);

  struct Case {
    bool listed;
    int capture, focused, hot;
    int receiver;  // 0: none
  };
  const Case cases[] = {
      {false, 1, 2, 3, 0}, {true, 1, 2, 3, 1}, {true, 0, 2, 3, 2},
      {true, 0, 0, 3, 3},  {true, 0, 0, 0, 0}, {true, -1, -1, 2, 2},
  };
  for (const Case& c : cases) {
    ForwardedMessages = c.listed ? std::vector<UINT>{WM_APP + 1, kListed} : std::vector<UINT>{};
    FormTestAccess::State(form.Input()).mouseHolder = c.capture;
    form.SetActive(c.hot, c.focused);
    for (Recorder& component : components) component.received.clear();

    EXPECT_EQ(form.Input().RouteMessageToActiveComponent(window, kListed, 11, 22), 0);
    for (int index = 1; index <= 3; ++index) {
      const auto& received = components[index - 1].received;
      if (index != c.receiver) {
        EXPECT_TRUE(received.empty()) << "component " << index << " of case " << c.capture << c.focused << c.hot;
        continue;
      }
      ASSERT_EQ(received.size(), 1u) << index;
      EXPECT_EQ(received[0].message, kListed);
      EXPECT_EQ(received[0].wParam, 11u);
      EXPECT_EQ(received[0].lParam, 22);
    }
  }

  // Messages not on the list stay with the form, also through the window procedure.
  FormTestAccess::State(form.Input()).mouseHolder = 0;
  form.SetActive(3, 2);
  ForwardedMessages = {kListed};
  for (Recorder& component : components) component.received.clear();
  SendMessageW(window, kListed + 1, 0, 0);
  EXPECT_TRUE(components[1].received.empty());
  SendMessageW(window, kListed, 5, 6);
  ASSERT_EQ(components[1].received.size(), 1u);
  EXPECT_EQ(components[1].received[0].wParam, 5u);
  EXPECT_TRUE(components[2].received.empty());

  // A window that is no library window has no components to reach.
  test::TestWindow plain;
  components[1].received.clear();
  form.Input().RouteMessageToActiveComponent(plain.hwnd(), kListed, 0, 0);
  form.Input().RouteMessageToActiveComponent(nullptr, kListed, 0, 0);
  EXPECT_TRUE(components[1].received.empty());
}

}  // namespace
