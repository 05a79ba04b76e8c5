// The countdown window driven by the system's own pointer and keyboard.
#include <windows.h>

#include <gtest/gtest.h>

#include <thread>

#include "app/countdown/countdown_controller.h"
#include "app/countdown/main_window_settings.h"
#include "app/countdown/toast.h"
#include "app/shell/settings_file.h"
#include "countdown_window_fixture.h"
#include "support/test_windows.h"

namespace {

class CountdownInputTest : public test::CountdownWindowTest {
 protected:
  void SetUp() override {
    CountdownWindowTest::SetUp();
    LoadMainWindowSettings();
    SetWindowPos(window(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(window());
    test::PumpMessagesFor(200);
  }

  POINT OnWindow(int x, int y) {
    POINT at{x, y};
    ClientToScreen(window(), &at);
    return at;
  }

  static void Click(POINT at) {
    test::SendPointerMove(at);
    Sleep(150);
    test::SendLeftButton(true);
    Sleep(80);
    test::SendLeftButton(false);
    Sleep(150);
  }

  static void Key(WORD key) {
    INPUT input[2] = {};
    input[0].type = input[1].type = INPUT_KEYBOARD;
    input[0].ki.wVk = input[1].ki.wVk = key;
    input[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, input, sizeof(INPUT));
    Sleep(60);
  }
};

TEST_F(CountdownInputTest, AFieldTypedAndSavedBecomesThePresetAndTheStartButtonCountsIt) {
  // A click in the seconds field gives it the focus and puts the caret between the digits; End
  // takes it behind them, then Backspace twice, 4 and 5 are typed.
  // One helper thread does it all at once, the window brought to the front first: other
  // test processes show windows meanwhile, and keys go to whichever window is in front.
  const HWND target = window();
  std::thread typing([this, target] {
    SetForegroundWindow(target);
    Click(OnWindow(645, 300));
    SetForegroundWindow(target);
    Key(VK_END);
    Key(VK_BACK);
    Key(VK_BACK);
    Key('4');
    Key('5');
  });
  test::PumpUntil([&] { return w().seconds.Text() == "45"; }, 3000);
  typing.join();
  EXPECT_EQ(w().form.GetFocusedComponent(), w().seconds.GetComponentIndex());
  EXPECT_EQ(w().seconds.Text(), "45");
  EXPECT_TRUE(w().edited[2]);
  // The focused field shows the save button.
  ASSERT_EQ(w().saveButton.Visible(), 1);

  // The save button takes the press before the field loses the focus.
  std::thread save([this] { Click(OnWindow(450, 220)); });
  test::PumpUntil([&] { return ReadSetting("yszsjm") == "45"; }, 5000);
  save.join();
  EXPECT_EQ(ReadSetting("yszsjm"), "45");
  EXPECT_EQ(ReadSetting("yszsjfz"), "01");
  test::PumpUntil([] { return !IsToastShowing(); }, 5000);

  // The start button, clicked, counts the stored 1 minute 45.
  std::thread start([this] { Click(OnWindow(451, 481)); });
  test::PumpUntil([&] { return w().startButton.GetTip() == "暂停"; }, 2000);
  start.join();
  EXPECT_EQ(w().startButton.GetTip(), "暂停");
  Tick(1000);
  EXPECT_EQ(w().minutes.Text(), "01");
  EXPECT_EQ(w().seconds.Text(), "44");
}

}  // namespace
