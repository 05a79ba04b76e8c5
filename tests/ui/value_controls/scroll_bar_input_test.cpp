// A scroll bar's thumb dragged with the system's own pointer, out of the form and back.

#include <windows.h>

#include <gtest/gtest.h>

#include <thread>

#include "app/shell/builtin_resources.h"
#include "resource_ids.h"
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
    test::PumpMessagesFor(100);
  }
  void TearDown() override {
    bar.CloseComponent();
    if (window && IsWindow(window)) DestroyWindow(window);
    LibraryTest::TearDown();
  }

  POINT OnForm(int x, int y) const {
    POINT at{x, y};
    ClientToScreen(window, &at);
    return at;
  }
  // Moves the pointer and lets the form handle what it caused.
  void MoveTo(POINT at) {
    test::SendPointerMove(at);
    test::PumpMessagesFor(120);
  }
  void Button(bool down) {
    test::SendLeftButton(down);
    test::PumpMessagesFor(120);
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
  MoveTo(OnForm(thumbX, thumbY));
  Button(true);
  ASSERT_EQ(bar.PressedKind(), kScrollThumbDrag);
  ASSERT_EQ(GetCapture(), window);

  MoveTo(OnForm(thumbX, 260));  // 60 pixels below the form
  EXPECT_EQ(bar.PressedKind(), kScrollThumbDrag) << "the drag lives on outside";
  EXPECT_EQ(bar.Position(), 100) << "dragged to the end";
  EXPECT_EQ(GetCapture(), window);

  MoveTo(OnForm(thumbX, thumbY));
  EXPECT_EQ(bar.PressedKind(), kScrollThumbDrag);
  EXPECT_LT(bar.Position(), 10) << "back where it started";

  MoveTo(OnForm(thumbX + 300, thumbY));  // right of the form
  Button(false);
  EXPECT_EQ(bar.PressedKind(), kScrollNone);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(HostOf(window)->MouseHolder(), 0);
  const int position = bar.Position();
  MoveTo(OnForm(thumbX, 180));
  EXPECT_EQ(bar.Position(), position) << "a move after the release drags nothing";
}

}  // namespace
