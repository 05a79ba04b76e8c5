#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "form_test_access.h"
#include "support/pointer_steps.h"
#include "support/test_windows.h"
#include "ui/core/component_registry.h"
#include "ui/core/library_fixture.h"
#include "ui/core/private_messages.h"
#include "ui/core/ui_element.h"
#include "ui/forms/skin_form.h"

namespace {

using Log = std::vector<std::string>;

std::string MessageName(UINT message) {
  switch (message) {
    case WM_SETFOCUS: return "setfocus";
    case WM_KILLFOCUS: return "killfocus";
    case WM_LBUTTONDOWN: return "down";
    case WM_LBUTTONUP: return "up";
    case WM_LBUTTONDBLCLK: return "dbl";
    case WM_RBUTTONDOWN: return "rdown";
    case WM_RBUTTONUP: return "rup";
    case WM_RBUTTONDBLCLK: return "rdbl";
    case WM_MOUSEMOVE: return "move";
    case WM_MOUSEHOVER: return "hover";
    case WM_MOUSELEAVE: return "leave";
    case WM_MOUSEWHEEL: return "wheel";
    case private_message::kFormResized: return "resized";
    case private_message::kFormMoved: return "moved";
    default: return {};
  }
}

// A windowless component that writes what it receives, with its visual state at that
// moment, into a log shared with the event routines. It catches the mouse everywhere in its
// rectangle and answers 1 unless told otherwise.
class RoutedComponent : public UiElement {
 public:
  explicit RoutedComponent(Log& log) : log_(log) {}

  std::map<UINT, intptr_t> answers;

  int Add(HWND window, RECT rect, bool focusable) {
    componentRegistration = AddComponent(window, *this, 0, kKindStyledButton, rect);
    hostWindow = window;
    componentIndex = componentRegistration.ComponentIndex();
    registryIndex = RegistryIndexOf(window);
    record().focusable = focusable;
    return componentIndex;
  }
  ComponentRecord& record() { return *componentRegistration.Record(); }
  int index() const { return componentIndex; }

  intptr_t WindowProc(HWND, UINT message, WPARAM wParam, LPARAM) override {
    const std::string name = MessageName(message);
    if (name.empty()) return 1;
    std::string line = std::to_string(componentIndex) + " " + name;
    if (message == WM_SETFOCUS) line += " " + std::to_string(wParam);
    Note(line);
    const auto answer = answers.find(message);
    return answer == answers.end() ? 1 : answer->second;
  }
  void OnClickNotice() override { Note(std::to_string(componentIndex) + " notice"); }

 private:
  void Note(const std::string& line) { log_.push_back(line + " s" + std::to_string(record().visualState)); }

  Log& log_;
};

constexpr int kFormX = 160, kFormY = 120;

class FormMouseTest : public test::LibraryTest {
 protected:
  void TearDown() override {
    if (HWND handle = form.WindowHandle(); handle && IsWindow(handle)) DestroyWindow(handle);
    LibraryTest::TearDown();
  }

  HWND CreateForm(bool visible = false) {
    FormCreateOptions options;
    options.visible = visible;
    options.topmost = visible;
    options.layered = false;
    options.x = kFormX;
    options.y = kFormY;
    options.width = 300;
    options.height = 200;
    window = form.Create(options);
    return window;
  }

  // Two components side by side: A at (20, 20)-(80, 60), B at (120, 20)-(180, 60).
  void AddTwo(bool focusableA = true, bool focusableB = true) {
    a.Add(window, {20, 20, 80, 60}, focusableA);
    b.Add(window, {120, 20, 180, 60}, focusableB);
  }

  // A routine that logs its name and arguments (the form's window as "w") and answers result.
  UserRoutine Logger(const std::string& name, intptr_t result = 1) {
    return [this, name, result](const EventArgs& args) {
      std::string line = name;
      for (intptr_t item : args.Items())
        line += " " + (item == reinterpret_cast<intptr_t>(window) ? std::string("w") : std::to_string(item));
      log.push_back(line);
      return result;
    };
  }

  intptr_t Send(UINT message, int x, int y, WPARAM wParam = 0) {
    return SendMessageW(window, message, wParam, MAKELPARAM(x, y));
  }
  void Click(int x, int y) {
    Send(WM_LBUTTONDOWN, x, y, MK_LBUTTON);
    Send(WM_LBUTTONUP, x, y);
  }

  SkinForm form;
  HWND window = nullptr;
  Log log;
  RoutedComponent a{log}, b{log};
};

TEST_F(FormMouseTest, ClickOnAFocusableComponentFocusesPressesReleasesAndClicks) {
  struct Case {
    bool leftUpRoutine;
    Log expected;
  };
  const Case cases[] = {
      {false, {"1 setfocus 1 s1", "1 down s2", "1 up s3", "1 notice s3", "click w 1", "1 setfocus 0 s3"}},
      // With a left-up routine too, only that one runs, once the pressed component is
      // focused again.
      {true, {"1 setfocus 1 s1", "1 down s2", "1 up s3", "1 setfocus 0 s3", "leftup w 1 30 40 0"}},
  };
  for (const Case& c : cases) {
    ASSERT_NE(CreateForm(), nullptr);
    AddTwo();
    a.SetClickHandler(Logger("click"));
    if (c.leftUpRoutine) a.SetLeftUpHandler(Logger("leftup"));
    log.clear();

    Click(30, 40);
    EXPECT_EQ(log, c.expected) << c.leftUpRoutine;
    EXPECT_EQ(form.GetFocusedComponent(), 1);
    EXPECT_EQ(form.Input().kept().pendingFocus, 0);
    EXPECT_FALSE(form.Frame().IsDragArmed());
    DestroyWindow(window);
    a.SetLeftUpHandler(nullptr);
  }
}

TEST_F(FormMouseTest, ReleaseOverAnotherComponentOrOneWithoutFocusRaisesNoClick) {
  ASSERT_NE(CreateForm(), nullptr);
  AddTwo(true, false);
  a.SetClickHandler(Logger("clickA"));
  b.SetClickHandler(Logger("clickB"));
  b.SetLeftUpHandler(Logger("leftupB"));

  Send(WM_LBUTTONDOWN, 30, 40, MK_LBUTTON);
  Send(WM_MOUSEMOVE, 130, 40, MK_LBUTTON);
  log.clear();
  Send(WM_LBUTTONUP, 130, 40);
  // The pressed component is focused again before B's routine runs.
  EXPECT_EQ(log, (Log{"2 up s3", "1 setfocus 0 s2", "leftupB w 2 130 40 0"}));

  // A press on what takes no focus arms the window drag and never clicks.
  b.SetLeftUpHandler(nullptr);
  Send(WM_LBUTTONDOWN, 130, 40, MK_LBUTTON);
  EXPECT_TRUE(form.Frame().IsDragArmed());
  log.clear();
  Send(WM_LBUTTONUP, 130, 40);
  EXPECT_EQ(log, (Log{"2 up s3"}));
}

TEST_F(FormMouseTest, ZeroAnswersStopTheMessage) {
  ASSERT_NE(CreateForm(), nullptr);
  AddTwo();
  a.SetLeftDownHandler(Logger("downA"));
  a.SetRightDownHandler(Logger("rdownA"));

  // The component vetoes the press: no event, but the focus has moved to it already.
  a.answers[WM_LBUTTONDOWN] = 0;
  EXPECT_EQ(Send(WM_LBUTTONDOWN, 30, 40, MK_LBUTTON), 0);
  EXPECT_EQ(log, (Log{"1 setfocus 1 s1", "1 down s2"}));
  EXPECT_EQ(form.GetFocusedComponent(), 1);

  a.answers[WM_RBUTTONDOWN] = 0;
  log.clear();
  EXPECT_EQ(Send(WM_RBUTTONDOWN, 30, 40, MK_RBUTTON), 0);
  EXPECT_EQ(log, (Log{"1 rdown s2"}));

  // A routine answering 0 stops the message as well.
  a.answers.clear();
  a.SetLeftDownHandler(Logger("downA", 0));
  log.clear();
  EXPECT_EQ(Send(WM_LBUTTONDOWN, 30, 40, MK_LBUTTON), 0);
  EXPECT_EQ(log, (Log{"1 down s2", "downA w 1 30 40 0"}));
}

TEST_F(FormMouseTest, PressAndReleaseOnTheFormItself) {
  ASSERT_NE(CreateForm(), nullptr);
  AddTwo();
  form.SetLeftDownHandler(Logger("formdown"));
  form.SetClickHandler(Logger("formclick"));

  form.SetFocusedComponent(2);
  log.clear();
  Send(WM_LBUTTONDOWN, 250, 150, MK_LBUTTON);
  EXPECT_TRUE(form.Frame().IsDragArmed());
  Send(WM_LBUTTONUP, 250, 150);
  // The press over the form takes the focus from the component; the form clicks itself.
  EXPECT_EQ(log, (Log{"2 killfocus s0", "formdown w w 250 150 0", "formclick w w"}));
  EXPECT_EQ(form.GetFocusedComponent(), 0);

  form.SetLeftUpHandler(Logger("formup"));
  log.clear();
  Click(250, 150);
  EXPECT_EQ(log, (Log{"formdown w w 250 150 0", "formup w w 250 150 0"}));
}

TEST_F(FormMouseTest, HoverAndLeaveFollowTheMouseAcrossComponentsAndOutOfTheWindow) {
  ASSERT_NE(CreateForm(), nullptr);
  AddTwo();
  form.SetMouseEnterHandler(Logger("formenter"));
  form.SetMouseLeaveHandler(Logger("formleave"));

  Send(WM_MOUSEMOVE, 30, 40);
  Send(WM_MOUSEMOVE, 35, 40);
  Send(WM_MOUSEHOVER, 35, 40);
  Send(WM_MOUSEMOVE, 130, 40);
  Send(WM_MOUSEMOVE, 250, 150);
  Send(WM_MOUSEMOVE, 130, 40);
  Send(WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(log, (Log{"1 move s0", "1 hover s1", "1 move s1", "formenter w", "2 move s0", "1 leave s0",
                      "2 hover s1", "2 leave s0", "2 move s0", "2 hover s1", "formleave w", "2 leave s0"}));
  EXPECT_EQ(form.GetHotComponent(), 0);
  EXPECT_EQ(b.record().visualState, 0);
}

// Wine posts the leave once its own look at the display finds the pointer gone, and for a while
// after it answers GetCursorPos with the last point it saw inside (the pointer went onto a window
// that is not Wine's). Posted here with the real pointer resting on A, where GetCursorPos answers.
// The look for what lies under a resting pointer, due as the leave's handler hides B (as a bar
// hides), takes none of it as the pointer back: A stays cold, until the system reports a move.
TEST_F(FormMouseTest, ALeaveHoldsUntilTheSystemReportsAMoveInside) {
  ASSERT_NE(CreateForm(true), nullptr);
  AddTwo();
  form.SetMouseEnterHandler([this](const EventArgs&) -> intptr_t {
    log.push_back("formenter");
    b.ComponentVisible(1);
    return 1;
  });
  form.SetMouseLeaveHandler([this](const EventArgs&) -> intptr_t {
    log.push_back("formleave");
    b.ComponentVisible(0);
    return 1;
  });
  const auto logged = [this](const char* line) { return std::find(log.begin(), log.end(), line) != log.end(); };
  POINT onA{40, 40};
  ClientToScreen(window, &onA);
  test::SendPointerMove(onA);
  ASSERT_TRUE(test::PumpUntil([&] { return logged("formenter"); }, 10000)) << "the form saw no pointer";
  ASSERT_EQ(form.GetHotComponent(), 1);

  log.clear();
  PostMessageW(window, WM_MOUSELEAVE, 0, 0);
  const FormInput::State& input = FormTestAccess::State(form.Input());
  // Hiding B made the look due within the leave's handling; it has run once it is no longer due.
  ASSERT_TRUE(test::PumpUntil([&] { return logged("formleave") && !input.pointerRecheckDue; }, 10000));
  EXPECT_EQ(log, (Log{"formleave", "1 leave s0"}));
  EXPECT_EQ(form.GetHotComponent(), 0);

  log.clear();
  test::SendPointerMove({onA.x + 1, onA.y});
  ASSERT_TRUE(test::PumpUntil([&] { return logged("formenter"); }, 10000)) << "the move inside was not taken";
  EXPECT_TRUE(logged("1 hover s1"));
  EXPECT_EQ(form.GetHotComponent(), 1);
}

// A component shown under the resting pointer turns hot although the system sends no move, also
// right after a click: the system's state of the left button then says "pressed since the last
// call", which is no button held.
TEST_F(FormMouseTest, AComponentShownUnderTheRestingPointerAfterAClickTurnsHot) {
  ASSERT_NE(CreateForm(true), nullptr);
  AddTwo();
  b.ComponentVisible(0);
  ASSERT_EQ(test::ClickOn(window, POINT{150, 40}), "");
  ASSERT_EQ(form.GetHotComponent(), 0);
  log.clear();
  b.ComponentVisible(1);
  const FormInput::State& input = FormTestAccess::State(form.Input());
  ASSERT_TRUE(input.pointerRecheckDue);
  ASSERT_TRUE(test::PumpUntil([&] { return !input.pointerRecheckDue; }, 10000));
  EXPECT_EQ(form.GetHotComponent(), 2);
  EXPECT_TRUE(std::find(log.begin(), log.end(), "2 hover s1") != log.end()) << log.size() << " lines logged";
}

TEST_F(FormMouseTest, ACaptureComponentTakesEveryPressAndClicksWhereverReleased) {
  ASSERT_NE(CreateForm(), nullptr);
  AddTwo();
  b.SetLeftDownHandler(Logger("downB"));
  b.SetClickHandler(Logger("clickB"));
  a.SetClickHandler(Logger("clickA"));
  a.SetLeftUpHandler(Logger("leftupA"));
  form.Input().CaptureMouse(2);  // as a control takes the mouse on its press

  Send(WM_LBUTTONDOWN, 30, 40, MK_LBUTTON);
  Send(WM_LBUTTONUP, 30, 40);
  EXPECT_EQ(log, (Log{"downB w 2 30 40 0", "2 down s2", "2 up s2", "clickB w 2", "1 setfocus 0 s0"}));
  EXPECT_EQ(form.GetFocusedComponent(), 1);

  // The wheel goes to the capture component too.
  log.clear();
  Send(WM_MOUSEWHEEL, 30, 40, static_cast<WPARAM>(120) << 16);
  EXPECT_EQ(log, (Log{"2 wheel s2"}));
}

TEST_F(FormMouseTest, DoubleAndRightClicksGoToTheHotComponentOrTheForm) {
  ASSERT_NE(CreateForm(), nullptr);
  AddTwo();
  a.SetDoubleClickHandler(Logger("dblA"));
  a.SetRightDownHandler(Logger("rdownA"));
  a.SetRightUpHandler(Logger("rupA"));
  a.SetRightDoubleClickHandler(Logger("rdblA"));
  form.SetRightUpHandler(Logger("formrup"));
  a.SetLeftUpHandler(Logger("leftupA"));

  Click(30, 40);
  log.clear();
  Send(WM_LBUTTONDBLCLK, 30, 40, MK_LBUTTON);
  Send(WM_LBUTTONUP, 30, 40);  // the second release is not the form's
  Send(WM_RBUTTONDOWN, 30, 40, MK_RBUTTON);
  Send(WM_RBUTTONUP, 30, 40);
  Send(WM_RBUTTONDBLCLK, 30, 40, MK_RBUTTON);
  Send(WM_MOUSEWHEEL, 30, 40, static_cast<WPARAM>(120) << 16);
  Send(WM_MOUSEMOVE, 250, 150);
  Send(WM_RBUTTONUP, 250, 150);
  EXPECT_EQ(log, (Log{"1 dbl s3", "dblA w 1 30 40 0", "1 rdown s3", "rdownA w 1 30 40 0", "1 rup s3",
                      "rupA w 1 30 40 0", "1 rdbl s3", "rdblA w 1 30 40 0", "1 wheel s3",
                      "formrup w w 250 150 0"}));
}

TEST_F(FormMouseTest, SizeAndMoveRaiseTheFormsEventsAndNotifyComponentsOnlyWhenAsked) {
  ASSERT_NE(CreateForm(), nullptr);
  AddTwo();
  form.SetSizedHandler(Logger("sized"));
  form.SetMovedHandler(Logger("moved"));

  MoveWindow(window, 40, 30, 320, 210, FALSE);
  EXPECT_NE(std::find(log.begin(), log.end(), "sized w 320 210"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "moved w 40 30"), log.end());
  EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l[0] != 's' && l[0] != 'm'; }),
            0);

  SetPropW(window, L"Hw_FuID", reinterpret_cast<HANDLE>(1));
  log.clear();
  MoveWindow(window, 50, 30, 300, 200, FALSE);
  for (const char* line : {"1 resized s0", "2 resized s0", "1 moved s0", "2 moved s0", "sized w 300 200",
                           "moved w 50 30"})
    EXPECT_NE(std::find(log.begin(), log.end(), line), log.end()) << line;
  RemovePropW(window, L"Hw_FuID");
}

// Real input: the system's own button messages on a visible topmost form.
TEST_F(FormMouseTest, RealClickFocusesAndClicksTheComponent) {
  ASSERT_NE(CreateForm(true), nullptr);
  AddTwo();
  a.SetClickHandler(Logger("click"));
  SetForegroundWindow(window);
  ASSERT_TRUE(test::PumpUntil([&] { return GetForegroundWindow() == window; }, 10000)) << "the form did not come to the front";
  log.clear();

  ASSERT_EQ(test::ClickOn(window, POINT{40, 45}), "");
  ASSERT_TRUE(test::PumpUntil([&] { return std::find(log.begin(), log.end(), "click w 1") != log.end(); }, 10000))
      << "the component was not clicked";

  Log buttons;
  std::copy_if(log.begin(), log.end(), std::back_inserter(buttons), [](const std::string& l) {
    return l.find("move") == std::string::npos && l.find("hover") == std::string::npos &&
           l.find("leave") == std::string::npos;
  });
  EXPECT_EQ(buttons, (Log{"1 setfocus 1 s1", "1 down s2", "1 up s3", "1 notice s3", "click w 1", "1 setfocus 0 s3"}));
  EXPECT_EQ(form.GetFocusedComponent(), 1);
}

}  // namespace
