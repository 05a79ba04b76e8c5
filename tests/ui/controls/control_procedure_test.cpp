#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <optional>
#include <vector>

#include "control_fixture.h"
#include "support/test_windows.h"
#include "ui/core/private_messages.h"
#include "ui/core/component_registry.h"
#include "ui/forms/form_properties.h"

namespace {

using test::ControlTest;
using test::TestControl;

UserRoutine Answering(std::optional<intptr_t> answer, std::vector<EventArgs>* calls) {
  if (!answer) return nullptr;
  return [answer, calls](const EventArgs& args) -> intptr_t {
    if (calls) calls->push_back(args);
    return *answer;
  };
}

TEST_F(ControlTest, AKeyRoutineAnswersForTheKeyMessage) {
  ASSERT_TRUE(CreateForm());
  auto control = MakeControl({});
  struct Case {
    UINT message;
    std::optional<intptr_t> routineAnswer;
    intptr_t expected;
  };
  const Case cases[] = {
      {WM_KEYDOWN, 0, 0}, {WM_KEYDOWN, 7, 7}, {WM_KEYDOWN, std::nullopt, 1}, {WM_SYSKEYDOWN, 0, 0},
      {WM_KEYUP, 0, 0},   {WM_KEYUP, std::nullopt, 1}, {WM_SYSKEYUP, 5, 5},
  };
  for (const Case& c : cases) {
    std::vector<EventArgs> calls;
    const bool down = c.message == WM_KEYDOWN || c.message == WM_SYSKEYDOWN;
    (down ? control->SetKeyDownHandler(Answering(c.routineAnswer, &calls))
          : control->SetKeyUpHandler(Answering(c.routineAnswer, &calls)));
    EXPECT_EQ(SendComponentMessage(control->index(), window, c.message, 'A', 0), c.expected) << c.message;
    if (c.routineAnswer) {
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_EQ(calls[0][0], reinterpret_cast<intptr_t>(window));
      EXPECT_EQ(calls[0][1], control->index());
      EXPECT_EQ(calls[0][2], 'A');
    }
    control->SetKeyDownHandler(nullptr);
    control->SetKeyUpHandler(nullptr);
  }
}

TEST_F(ControlTest, EventsClimbToTheNearestAncestorExceptTheDestroyedOne) {
  ASSERT_TRUE(CreateForm());
  auto grandparent = MakeControl({.place = {.width = 200, .height = 150}});
  auto parent = MakeControl({.place = {.parent = grandparent->index(), .width = 100, .height = 100}});
  auto child = MakeControl({.place = {.parent = parent->index(), .width = 20, .height = 20}});
  std::vector<EventArgs> focusCalls, destroyCalls;
  grandparent->SetFocusHandler(Answering(0, &focusCalls));
  parent->SetClosedHandler(Answering(0, &destroyCalls));

  EXPECT_EQ(SendComponentMessage(child->index(), window, WM_SETFOCUS, 0, 0), 1);
  ASSERT_EQ(focusCalls.size(), 1u);
  EXPECT_EQ(focusCalls[0][0], reinterpret_cast<intptr_t>(window));
  EXPECT_EQ(focusCalls[0][1], child->index()) << "the raising control's own index";
  EXPECT_EQ(child->record()->visualState, kVisualHot);

  child->CloseComponent();
  EXPECT_TRUE(destroyCalls.empty());
  EXPECT_EQ(child->GetComponentIndex(), 0);
}

TEST_F(ControlTest, TheProcedureRunsHooksAndFilterAroundTheClassAndDefaultHandling) {
  ASSERT_TRUE(CreateForm());
  auto control = MakeControl({.place = {.width = 80, .height = 30}});
  std::vector<intptr_t> seen;
  control->SetMessageHook(
      [&seen](const EventArgs& args) -> intptr_t {
        seen.push_back(args[2]);
        return 0;
      },
      0);
  EXPECT_EQ(SendComponentMessage(control->index(), window, WM_APP + 5, 0, 0), 1) << "unknown messages answer 1";
  EXPECT_EQ(seen, std::vector<intptr_t>{WM_APP + 5});
  EXPECT_EQ(control->messages.back(), static_cast<UINT>(WM_APP + 5));

  struct Query {
    UINT message;
    intptr_t expected;
  };
  control->SetBackground(RGB(1, 2, 3), 77);
  const Query queries[] = {
      {private_message::kGetWidth, 80},        {private_message::kGetHeight, 30},
      {private_message::kGetBackColor, RGB(1, 2, 3)}, {private_message::kQueryBackAlpha, 77},
      {private_message::kIsVisible, 1},        {private_message::kIsCreated, 1},
      {private_message::kGetBounds, 1},        {private_message::kGetObjectBlock, 1},
  };
  for (const Query& q : queries)
    EXPECT_EQ(SendComponentMessage(control->index(), window, q.message, 0, 0), q.expected) << std::hex << q.message;
}

TEST_F(ControlTest, TextsAndValuesSetByMessageAreReadThroughTypedOperations) {
  ASSERT_TRUE(CreateForm());
  auto control = MakeControl({.kind = kKindLabel});
  namespace cm = private_message;
  struct TextCase {
    UINT message;
    const char* text;
    std::function<std::string()> read;
  };
  const TextCase texts[] = {
      {cm::kSetCaption, "倒计时", [&] { return control->Text(); }},
      {cm::kSetStyleName, "dark", [&] { return control->StyleName(); }},
      {cm::kSetUserText, "one", [&] { return control->TagText(1); }},
      {cm::kSetSecondTagText, "two", [&] { return control->TagText(2); }},
      {cm::kSetThirdTagText, "three", [&] { return control->TagText(3); }},
      {cm::kSetKindText, "99", [&] { return control->KindText(); }},
  };
  for (const TextCase& c : texts) {
    EXPECT_EQ(SendComponentMessage(control->index(), window, c.message, reinterpret_cast<WPARAM>(c.text), 0), 1);
    EXPECT_EQ(c.read(), c.text) << std::hex << c.message;
  }
  SendComponentMessage(control->index(), window, cm::kSetKindText, reinterpret_cast<WPARAM>("5"), 1);
  EXPECT_EQ(control->KindText(), "99") << "lParam 1 only reads";

  struct ValueCase {
    UINT set;
    WPARAM wParam;
    LPARAM lParam;
    UINT query;
    LPARAM queryLParam;
    intptr_t expected;
  };
  const ValueCase values[] = {
      {cm::kSetTagValue, 42, 0, cm::kGetTagValue, 0, 42},
      {cm::kSetBackAlpha, 90, 0, cm::kGetBackAlpha, 0, 90},
      {cm::kSetBackColor, RGB(9, 8, 7), 0, cm::kQueryBackColor, 0, RGB(9, 8, 7)},
      {private_message::kMousePixelTest, 1, 0, private_message::kMousePixelTest, 1, 1},
      {cm::kCheckState, 1, 1, cm::kCheckState, 0, 1},
      {cm::kSetLeft, 33, 0, cm::kGetLeft, 0, 33},
      {cm::kSetTop, 44, 0, cm::kGetTop, 0, 44},
      {cm::kResize, 70, 25, cm::kGetHeight, 0, 25},
  };
  for (const ValueCase& c : values) {
    SendComponentMessage(control->index(), window, c.set, c.wParam, c.lParam);
    EXPECT_EQ(SendComponentMessage(control->index(), window, c.query, 0, c.queryLParam), c.expected)
        << std::hex << c.set;
  }
  EXPECT_TRUE(control->IsChecked());
  EXPECT_EQ(control->Width(), 70);
}

TEST_F(ControlTest, TheWheelGoesToTheParentOnlyWhenAsked) {
  ASSERT_TRUE(CreateForm());
  auto parent = MakeControl({.place = {.width = 200, .height = 100}});
  auto child = MakeControl({.place = {.parent = parent->index(), .width = 20, .height = 20}});
  auto wheels = [&] { return std::count(parent->messages.begin(), parent->messages.end(), WM_MOUSEWHEEL); };
  SendComponentMessage(child->index(), window, WM_MOUSEWHEEL, 120 << 16, 0);
  EXPECT_EQ(wheels(), 0);
  SendComponentMessage(child->index(), window, private_message::kWheelToParent, 1, 0);
  SendComponentMessage(child->index(), window, WM_MOUSEWHEEL, 120 << 16, 0);
  EXPECT_EQ(wheels(), 1);
}

TEST_F(ControlTest, MoveModesDecideWhatIsDrawn) {
  ASSERT_TRUE(CreateForm());
  auto control = MakeControl({.place = {.x = 10, .y = 10, .width = 40, .height = 20}});
  struct Case {
    WPARAM mode;
    bool renders;
    bool repaintsForm;
  };
  const Case cases[] = {{0, false, false}, {4, false, false}, {1, true, false}, {2, true, true}, {3, false, false}};
  int x = 10;
  for (const Case& c : cases) {
    control->paints = 0;
    form->Painting().MutableComposite().Reset();
    presenter.calls.clear();
    RECT placed{x + 5, 12, x + 45, 32};
    SendComponentMessage(control->index(), window, WM_MOVE, c.mode, reinterpret_cast<LPARAM>(&placed));
    if (c.mode != 3) x += 5;
    EXPECT_EQ(control->paints > 0, c.renders) << c.mode;
    EXPECT_EQ(!presenter.calls.empty(), c.repaintsForm) << c.mode;
    EXPECT_EQ(control->Left(), x) << c.mode;
    const RECT expected{x, 12, x + 40, 32};
    const RECT recorded = control->record()->FormRect();
    EXPECT_TRUE(EqualRect(&recorded, &expected)) << c.mode;
  }
}

TEST_F(ControlTest, SettersKeepTheRecordInStepAndMoveTheChildren) {
  ASSERT_TRUE(CreateForm());
  auto parent = MakeControl({.place = {.x = 10, .y = 10, .width = 100, .height = 100}});
  auto child = MakeControl({.place = {.parent = parent->index(), .x = 5, .y = 5, .width = 20, .height = 20}});
  child->messages.clear();
  child->paints = 0;
  EXPECT_EQ(child->Width(20), 20);
  EXPECT_TRUE(child->messages.empty()) << "an unchanged width sends nothing";

  parent->SetBounds(30, std::nullopt);
  const RECT childPlaced{35, 15, 55, 35};
  const RECT recorded = child->record()->FormRect();
  EXPECT_TRUE(EqualRect(&recorded, &childPlaced));
  EXPECT_EQ(child->GetHostX(), 35);

  parent->messages.clear();
  parent->SetBounds(std::nullopt, std::nullopt, 120);
  EXPECT_EQ(parent->record()->FormRect().right, 150);
  ASSERT_GE(parent->messages.size(), 2u);
  EXPECT_EQ(parent->messages.front(), static_cast<UINT>(WM_SIZE));
  EXPECT_EQ(parent->messages.back(), static_cast<UINT>(WM_MOVE)) << "the notice comes last";

  EXPECT_EQ(parent->Disabled(1), 1);
  EXPECT_EQ(parent->record()->visualState, kVisualDisabled);
  EXPECT_TRUE(parent->record()->IsDisabled());
  parent->record()->visualState = kVisualHot;
  EXPECT_EQ(parent->Disabled(0), 0);
  EXPECT_EQ(parent->record()->visualState, kVisualNormal);
}

TEST_F(ControlTest, FocusGoesThroughTheForm) {
  ASSERT_TRUE(CreateForm());
  auto plain = MakeControl({});
  auto focusable = MakeControl({.focusable = true});
  EXPECT_FALSE(plain->SetFocus(false));
  EXPECT_TRUE(focusable->SetFocus(false));
  EXPECT_TRUE(focusable->IsFocused());
  EXPECT_FALSE(plain->IsFocused());
  EXPECT_EQ(form->GetFocusedComponent(), focusable->index());
  focusable->Visible(0);
  EXPECT_EQ(form->GetFocusedComponent(), 0) << "a hidden control gives the focus up";
}

// The form's stand-in procedure speaks to a Unicode window in UTF-16.
TEST(DefaultWindowProc, ReadsAndWritesTheFormsTextAsUtf16) {
  test::TestWindow form(100, 50);
  const wchar_t title[] = L"倒计时";
  EXPECT_TRUE(DefaultWindowProc(form.hwnd(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(title)));
  wchar_t text[16] = {};
  GetWindowTextW(form.hwnd(), text, 16);
  EXPECT_STREQ(text, title);
  wchar_t answer[16] = {};
  EXPECT_EQ(DefaultWindowProc(form.hwnd(), WM_GETTEXT, 16, reinterpret_cast<LPARAM>(answer)), 3);
  EXPECT_STREQ(answer, title);
}

}  // namespace
