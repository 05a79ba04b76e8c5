// The countdown window driven by the system's own pointer and keyboard.
#include <windows.h>

#include <gtest/gtest.h>

#include "app/countdown/countdown_controller.h"
#include "app/countdown/main_window_settings.h"
#include "app/countdown/toast.h"
#include "app/shell/settings_file.h"
#include "countdown_window_fixture.h"
#include "support/pointer_steps.h"
#include "support/test_windows.h"

namespace {

class CountdownInputTest : public test::CountdownWindowTest {
 protected:
  void SetUp() override {
    CountdownWindowTest::SetUp();
    LoadMainWindowSettings();
    SetWindowPos(window(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(window());
    ASSERT_TRUE(test::PumpUntil([&] { return GetForegroundWindow() == window(); }, 10000))
        << "the window did not come to the front";
  }
};

TEST_F(CountdownInputTest, AFieldTypedAndSavedBecomesThePresetAndTheStartButtonCountsIt) {
  // A click in the seconds field gives it the focus and puts the caret between the digits; End
  // takes it behind them, then Backspace twice, 4 and 5 are typed.
  ASSERT_EQ(test::ClickOn(window(), POINT{645, 300}), "");
  for (WORD key : {WORD{VK_END}, WORD{VK_BACK}, WORD{VK_BACK}, WORD{'4'}, WORD{'5'}})
    ASSERT_EQ(test::PressKey(key), "");
  ASSERT_TRUE(test::PumpUntil([&] { return w().seconds.Text() == "45"; }, 10000))
      << "the typing did not reach the seconds field: " << w().seconds.Text();
  EXPECT_EQ(w().form.GetFocusedComponent(), w().seconds.GetComponentIndex());
  EXPECT_EQ(w().seconds.Text(), "45");
  EXPECT_TRUE(w().edited[2]);
  // The focused field shows the save button.
  ASSERT_EQ(w().saveButton.Visible(), 1);

  // The save button takes the press before the field loses the focus.
  ASSERT_EQ(test::ClickOn(window(), POINT{450, 220}), "");
  ASSERT_TRUE(test::PumpUntil([&] { return ReadSetting("yszsjm") == "45"; }, 10000)) << "the field was not saved";
  EXPECT_EQ(ReadSetting("yszsjm"), "45");
  EXPECT_EQ(ReadSetting("yszsjfz"), "01");
  ASSERT_TRUE(test::PumpUntil([] { return !IsToastShowing(); }, 10000)) << "the toast did not go";

  // The start button, clicked, counts the stored 1 minute 45.
  ASSERT_EQ(test::ClickOn(window(), POINT{451, 481}), "");
  ASSERT_TRUE(test::PumpUntil([&] { return w().startButton.GetTip() == "暂停"; }, 10000))
      << "the start button did not start the count";
  EXPECT_EQ(w().startButton.GetTip(), "暂停");
  Tick(1000);
  EXPECT_EQ(w().minutes.Text(), "01");
  EXPECT_EQ(w().seconds.Text(), "44");
}

}  // namespace
