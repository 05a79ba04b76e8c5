#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "menus_pictures_fixture.h"
#include "support/pointer_steps.h"
#include "support/test_windows.h"
#include "ui/core/form_presenter.h"
#include "ui/menus_pictures/popup_menu.h"

namespace {

class PopupMenuInputTest : public test::MenusPicturesTest {
 protected:
  void SetUp() override {
    MenusPicturesTest::SetUp();
    // On the screen for real: the system presents.
    SetFormPresenterForTesting(nullptr);
    ASSERT_TRUE(CreateForm(false, 200, 100));
  }
};

// The system's own pointer: a press on one row and a release on another choose nothing; a
// press and release on one row choose it.
TEST_F(PopupMenuInputTest, TheRealPointerChoosesARowByPressAndReleaseOnIt) {
  PopupMenu menu;
  ASSERT_NE(menu.Create(window), nullptr);
  for (const char* text : {"第一项", "第二项", "第三项"}) menu.InsertItem({.text = text});
  std::vector<intptr_t> chosen;
  menu.SetItemCallback([&](const EventArgs& args) {
    chosen.push_back(args[1]);
    return intptr_t{0};
  });
  menu.Popup(200, 150);
  ASSERT_TRUE(test::PumpUntil([&] { return IsWindowVisible(menu.GetWindow()) != FALSE; }, 10000))
      << "the menu did not show";
  const HWND shown = menu.GetWindow();
  auto onRow = [&](int row) {
    const RECT rowRect = menu.GetItemRect(row);
    return POINT{(rowRect.left + rowRect.right) / 2, (rowRect.top + rowRect.bottom) / 2};
  };
  auto onScreen = [&](POINT at) {
    ClientToScreen(shown, &at);
    return at;
  };
  // Each step waits until the menu has handled it: the system merges mouse moves that wait in
  // the queue.
  auto moveTo = [&](POINT at) {
    test::SendPointerMove(onScreen(at));
    return test::PumpUntilHandled(shown, WM_MOUSEMOVE, at);
  };
  auto button = [&](bool down) {
    test::SendLeftButton(down);
    return test::PumpUntilHandled(shown, down ? WM_LBUTTONDOWN : WM_LBUTTONUP);
  };
  const POINT first = onRow(1), second = onRow(2);

  moveTo({first.x - 5, first.y});  // no move comes when the pointer is there already
  ASSERT_TRUE(moveTo(first));
  ASSERT_TRUE(button(true));
  ASSERT_TRUE(moveTo({second.x, (first.y + second.y) / 2}));
  ASSERT_TRUE(moveTo(second));
  ASSERT_TRUE(button(false));
  test::PumpMessagesFor(50);
  EXPECT_TRUE(chosen.empty()) << "pressed on one row, released on another";
  ASSERT_TRUE(IsWindowVisible(shown));

  test::WaitOutDoubleClickTime();
  ASSERT_TRUE(moveTo({second.x + 3, second.y}));
  ASSERT_TRUE(button(true));
  ASSERT_TRUE(button(false));
  ASSERT_TRUE(test::PumpUntil([&] { return !chosen.empty(); }, 10000)) << "no row was chosen";
  test::PumpMessagesFor(100);
  EXPECT_EQ(chosen, (std::vector<intptr_t>{2}));
  EXPECT_FALSE(IsWindowVisible(menu.GetWindow()));
}

}  // namespace
