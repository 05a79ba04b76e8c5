// A scroll bar's thumb dragged with the system's own pointer, out of the form and back.

#include <windows.h>

#include <gtest/gtest.h>

#include "app/shell/builtin_resources.h"
#include "resource_ids.h"
#include "support/pointer_steps.h"
#include "support/test_windows.h"
#include "ui/core/library_fixture.h"
#include "ui/core/ui_library.h"
#include "ui/forms/skin_form.h"
#include "ui/value_controls/scroll_bar.h"

namespace {

class ScrollBarInputTest : public test::LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    ArrowDownImage = LoadBuiltinResource(IDR_ARROW_DOWN_IMAGE);
    ScrollArrowImage = LoadBuiltinResource(IDR_SCROLL_ARROW_IMAGE);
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
    ASSERT_GE(bar.Create(window, {.place = {.x = 100, .y = 20}, .baseColor = RGB(0, 120, 215)}), 1);
    SetForegroundWindow(window);
    ASSERT_TRUE(test::PumpUntil([&] { return GetForegroundWindow() == window; }, 10000))
        << "the form did not come to the front";
  }
  void TearDown() override {
    bar.CloseComponent();
    if (window && IsWindow(window)) DestroyWindow(window);
    LibraryTest::TearDown();
  }

  // Moves the pointer to the form's client point and waits until the form handled the move:
  // the system merges mouse moves that wait in the queue.
  void MoveTo(int x, int y) {
    POINT at{x, y};
    ClientToScreen(window, &at);
    test::SendPointerMove(at);
    ASSERT_TRUE(test::PumpUntilHandled(window, WM_MOUSEMOVE, POINT{x, y}))
        << "the form did not handle the pointer's move to " << x << ", " << y;
  }
  void Button(bool down) {
    test::SendLeftButton(down);
    ASSERT_TRUE(test::PumpUntilHandled(window, down ? WM_LBUTTONDOWN : WM_LBUTTONUP))
        << "the form did not handle the " << (down ? "press" : "release");
  }

  SkinForm form;
  HWND window = nullptr;
  ScrollBar bar;
};

// The thumb drag follows the pointer below the form's edge and back in, and a release outside
// ends it: the bar is no longer pressed, and neither the form nor the component holds the mouse.
TEST_F(ScrollBarInputTest, AThumbDragThatLeavesTheFormKeepsDraggingAndEndsOnReleaseOutside) {
  const int thumbX = bar.GetHostX() + 6;
  const int thumbY = bar.GetHostY() + static_cast<int>(bar.ThumbRect().Y) + 4;
  POINT off{20, 150};
  ClientToScreen(window, &off);
  test::SendPointerMove(off);  // no move comes when the pointer is there already
  test::PumpUntilHandled(window, WM_MOUSEMOVE, POINT{20, 150}, 3000);
  MoveTo(thumbX, thumbY);
  Button(true);
  ASSERT_EQ(bar.PressedKind(), kScrollThumbDrag);
  ASSERT_EQ(GetCapture(), window);

  MoveTo(thumbX, 260);  // 60 pixels below the form
  EXPECT_EQ(bar.PressedKind(), kScrollThumbDrag) << "the drag lives on outside";
  EXPECT_EQ(bar.Position(), 100) << "dragged to the end";
  EXPECT_EQ(GetCapture(), window);

  MoveTo(thumbX, thumbY);
  EXPECT_EQ(bar.PressedKind(), kScrollThumbDrag);
  EXPECT_LT(bar.Position(), 10) << "back where it started";

  MoveTo(thumbX + 300, thumbY);  // right of the form
  Button(false);
  EXPECT_EQ(bar.PressedKind(), kScrollNone);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(HostOf(window)->MouseHolder(), 0);
  const int position = bar.Position();
  MoveTo(thumbX, 180);
  EXPECT_EQ(bar.Position(), position) << "a move after the release drags nothing";
}

}  // namespace
