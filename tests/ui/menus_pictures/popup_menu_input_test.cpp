#include <windows.h>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "menus_pictures_fixture.h"
#include "support/test_windows.h"
#include "ui/forms/form_presenter.h"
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
  test::PumpMessagesFor(100);
  ASSERT_TRUE(IsWindowVisible(menu.GetWindow()));
  auto onRow = [&](int row) {
    const RECT r = menu.GetItemRect(row);
    POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(menu.GetWindow(), &at);
    return at;
  };
  const POINT first = onRow(1), second = onRow(2);

  std::thread input([first, second] {
    test::SendPointerMove(first);
    Sleep(150);
    test::SendLeftButton(true);
    Sleep(80);
    test::SendPointerMove({second.x, (first.y + second.y) / 2});
    Sleep(40);
    test::SendPointerMove(second);
    Sleep(150);
    test::SendLeftButton(false);
    Sleep(150);
    test::SendPointerMove({second.x + 3, second.y});
    Sleep(80);
    test::SendLeftButton(true);
    Sleep(80);
    test::SendLeftButton(false);
  });
  const bool reported = test::PumpUntil([&] { return !chosen.empty(); }, 5000);
  input.join();
  test::PumpMessagesFor(100);
  ASSERT_TRUE(reported);
  EXPECT_EQ(chosen, (std::vector<intptr_t>{2}));
  EXPECT_FALSE(IsWindowVisible(menu.GetWindow()));
}

}  // namespace
