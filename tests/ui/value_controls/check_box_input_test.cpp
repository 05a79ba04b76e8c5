#include <windows.h>
#include <windowsx.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <thread>

#include "app/shell/builtin_resources.h"
#include "resource_ids.h"
#include "support/test_windows.h"
#include "ui/core/library_fixture.h"
#include "ui/core/ui_library.h"
#include "ui/forms/skin_form.h"
#include "ui/value_controls/check_box.h"

namespace {

// A check box on a visible form, pressed with the system's own pointer.
class CheckBoxInputTest : public test::LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    CheckMarkStrip.Create();
    CheckMarkStripImage = LoadBuiltinResource(IDR_CHECK_MARK_STRIP_IMAGE);
    FormCreateOptions options;
    options.visible = true;
    options.topmost = true;
    options.layered = false;
    options.x = 160;
    options.y = 120;
    options.width = 300;
    options.height = 200;
    options.backgroundColor = RGB(240, 240, 240);
    window = form.Create(options);
    ASSERT_NE(window, nullptr);
    ASSERT_GE(box.Create(window, {.place = {.x = 20, .y = 20, .width = 100}, .caption = "提醒"}), 1);
    SetForegroundWindow(window);
    test::PumpMessagesFor(100);
  }
  void TearDown() override {
    box.CloseComponent();
    if (window && IsWindow(window)) DestroyWindow(window);
    CheckMarkStrip.Destroy();
    LibraryTest::TearDown();
  }

  POINT OnForm(int x, int y) const {
    POINT at{x, y};
    ClientToScreen(window, &at);
    return at;
  }

  // Dispatches messages until one for the form with this number (and, given, about these
  // client coordinates: absolute pointer input may round by a pixel) has been handled.
  bool PumpUntilHandled(UINT message, std::optional<POINT> at = std::nullopt) const {
    const ULONGLONG start = GetTickCount64();
    while (GetTickCount64() - start < 3000) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        if (msg.hwnd == window && msg.message == message &&
            (!at || (std::abs(GET_X_LPARAM(msg.lParam) - at->x) <= 2 && std::abs(GET_Y_LPARAM(msg.lParam) - at->y) <= 2)))
          return true;
      }
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return false;
  }

  SkinForm form;
  HWND window = nullptr;
  CheckBox box;
};

// Press on the box, leave it, come back and release: the press was cancelled. A press and a
// release on it toggle it, and the click routine sees the new state.
TEST_F(CheckBoxInputTest, APressThatLeftTheControlDoesNotToggle) {
  int clicks = 0;
  bool seen = false;
  box.SetClickHandler([&](const EventArgs&) {
    ++clicks;
    seen = box.Checked();
    return intptr_t{1};
  });
  // Each step waits until the form has handled it: the system merges mouse moves that wait in
  // the queue, and a leave merged away would make this a plain click.
  const POINT on = OnForm(30, 30), off = OnForm(220, 150);
  test::SendPointerMove(off);  // no move comes when the pointer is there already
  PumpUntilHandled(WM_MOUSEMOVE, POINT{220, 150});
  test::SendPointerMove(on);
  ASSERT_TRUE(PumpUntilHandled(WM_MOUSEMOVE, POINT{30, 30}));
  test::SendLeftButton(true);
  ASSERT_TRUE(PumpUntilHandled(WM_LBUTTONDOWN));
  test::SendPointerMove(off);
  ASSERT_TRUE(PumpUntilHandled(WM_MOUSEMOVE, POINT{220, 150}));
  test::SendPointerMove(on);
  ASSERT_TRUE(PumpUntilHandled(WM_MOUSEMOVE, POINT{30, 30}));
  test::SendLeftButton(false);
  ASSERT_TRUE(PumpUntilHandled(WM_LBUTTONUP));
  EXPECT_FALSE(box.Checked());

  test::PumpMessagesFor(GetDoubleClickTime() + 100);  // the next press is no double click
  std::thread click([on] {
    test::SendLeftButton(true);
    Sleep(80);
    test::SendLeftButton(false);
  });
  const bool toggled = test::PumpUntil([&] { return box.Checked(); }, 3000);
  click.join();
  test::PumpMessagesFor(100);
  EXPECT_TRUE(toggled);
  EXPECT_GE(clicks, 1);
  EXPECT_TRUE(seen);
}

}  // namespace
