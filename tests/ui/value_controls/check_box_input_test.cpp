#include <windows.h>

#include <gtest/gtest.h>

#include "app/shell/builtin_resources.h"
#include "resource_ids.h"
#include "support/pointer_steps.h"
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
  test::PumpUntilHandled(window, WM_MOUSEMOVE, POINT{220, 150}, 3000);
  test::SendPointerMove(on);
  ASSERT_TRUE(test::PumpUntilHandled(window, WM_MOUSEMOVE, POINT{30, 30}));
  test::SendLeftButton(true);
  ASSERT_TRUE(test::PumpUntilHandled(window, WM_LBUTTONDOWN));
  test::SendPointerMove(off);
  ASSERT_TRUE(test::PumpUntilHandled(window, WM_MOUSEMOVE, POINT{220, 150}));
  test::SendPointerMove(on);
  ASSERT_TRUE(test::PumpUntilHandled(window, WM_MOUSEMOVE, POINT{30, 30}));
  test::SendLeftButton(false);
  ASSERT_TRUE(test::PumpUntilHandled(window, WM_LBUTTONUP));
  EXPECT_FALSE(box.Checked());

  test::WaitOutDoubleClickTime();
  test::SendLeftButton(true);
  ASSERT_TRUE(test::PumpUntilHandled(window, WM_LBUTTONDOWN)) << "the second press did not reach the form";
  test::SendLeftButton(false);
  ASSERT_TRUE(test::PumpUntilHandled(window, WM_LBUTTONUP)) << "the second release did not reach the form";
  EXPECT_TRUE(test::PumpUntil([&] { return box.Checked(); }, 10000)) << "the click did not check the box";
  EXPECT_GE(clicks, 1);
  EXPECT_TRUE(seen);
}

}  // namespace
