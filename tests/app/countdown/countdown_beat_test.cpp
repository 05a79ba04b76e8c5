// The countdown's beat on the system's clock and window timers. These run alone: a test that
// measures its seconds to 50 ms measures the machine's load beside it too.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/countdown/countdown_clock.h"
#include "app/countdown/countdown_controller.h"
#include "app/countdown/countdown_links.h"
#include "app/shell/threads.h"
#include "countdown_controller_fixture.h"
#include "ui/forms/form_painting.h"

namespace {

using test::CountdownControllerTest;
using test::NotingPresenter;

// The countdown on the system's clock and window timers, with a ringtone whose device takes
// 800 ms to open, as a first use of the codec or a loaded machine makes it: every picture
// noted with the time it was presented.
class SlowRingtoneTest : public CountdownControllerTest {
 protected:
  static constexpr DWORD kSlowOpenMs = 800;
  struct Picture {
    int64_t at;
    std::string seconds;
    COLORREF colour;
    std::string alert;
  };
  void SetUp() override {
    CountdownControllerTest::SetUp();
    SetCountdownClockForTesting(nullptr);
    SetCountdownTimersForTesting(nullptr);
    ringtone.openMs = kSlowOpenMs;
    SetFormPresenterForTesting(&presenter_);
  }
  void TearDown() override {
    SetFormPresenterForTesting(nullptr);
    CountdownControllerTest::TearDown();
  }
  static int64_t Now() { return ActiveCountdownClock().NowMs(); }
  // Runs the window as the message loop does (presenting when the queue is empty) until the
  // condition holds; false after the time.
  bool RunUntil(const std::function<bool()>& condition, int64_t timeoutMs) {
    const int64_t until = Now() + timeoutMs;
    while (!condition()) {
      if (Now() >= until) return false;
      PumpedWait(nullptr, 5);
    }
    return true;
  }
  // When the seconds first showed the text, at or after the picture `from`; -1 when never.
  int64_t FirstShown(const std::string& text, int64_t from = 0) const {
    for (const Picture& picture : pictures)
      if (picture.at >= from && picture.seconds == text) return picture.at;
    return -1;
  }
  std::vector<Picture> pictures;

 private:
  NotingPresenter presenter_{[this] {
    pictures.push_back({Now(), w().seconds.Text(), w().hours.GetFont().colour, w().alertLink.Text()});
  }};
};

// The ringtone that starts at zero opens beside the countdown: zero lasts its second and the
// overtime's seconds come on the countdown's own beat.
TEST_F(SlowRingtoneTest, ZeroAndTheOvertimeKeepTheBeatWhileTheRingtoneOpens) {
  StorePreset("00", "00", "01");
  const int64_t press = Now();
  PressStart();
  ASSERT_TRUE(RunUntil([&] { return FirstShown("02", press + 1500) >= 0; }, 6000));
  const int64_t zero = FirstShown("00", press);
  const int64_t overtime1 = FirstShown("01", zero);
  const int64_t overtime2 = FirstShown("02", overtime1);
  std::printf("zero shown %.0f ms after the press, for %.0f ms; the overtime's seconds at %.0f and %.0f ms\n",
              static_cast<double>(zero - press), static_cast<double>(overtime1 - zero),
              static_cast<double>(overtime1 - press), static_cast<double>(overtime2 - press));
  // The ringtone starts within zero's second: its length and the overtime's first second are
  // what it could hold back.
  EXPECT_GE(overtime1 - zero, 950) << "ms of zero";
  EXPECT_LE(overtime1 - zero, 1050) << "ms of zero";
  EXPECT_NEAR(overtime1 - press, 2000, 50) << "the overtime's first second on the beat";
  // It played all the same, and the alert link says so through the overtime.
  ASSERT_TRUE(SettleRingtone());
  EXPECT_EQ(ringtone.played.size(), 1u);
  EXPECT_TRUE(ringtone.playing);
  for (const Picture& picture : pictures) {
    if (picture.at >= overtime1) {
      EXPECT_EQ(picture.alert, "停止") << picture.at - press;
    }
  }
}

// A press of "提醒" during the count holds back none of its seconds.
TEST_F(SlowRingtoneTest, TheAlertLinksOpenHoldsBackNoSecondOfTheCount) {
  StorePreset("00", "00", "03");
  const int64_t press = Now();
  PressStart();
  ASSERT_TRUE(RunUntil([&] { return Now() >= press + 500; }, 2000));
  Press(w().alertLink.GetComponentIndex());
  EXPECT_EQ(w().alertLink.Text(), "停止") << "at once, while it opens";
  ASSERT_TRUE(RunUntil([&] { return FirstShown("00", press) >= 0; }, 6000));
  for (int second = 1; second <= 3; ++second) {
    const std::string shown = "0" + std::to_string(3 - second);
    const int64_t at = FirstShown(shown, press);
    EXPECT_NE(at, -1) << shown << " was never shown";
    if (at != -1) {
      EXPECT_NEAR(at - press, 1000 * second, 50) << shown;
    }
  }
  ASSERT_TRUE(SettleRingtone());
  EXPECT_TRUE(ringtone.playing);
  EXPECT_EQ(w().alertLink.Text(), "停止");
}

// "停止" or "重置" while the device still opens: nothing plays once it has opened, and the
// captions stay silent.
TEST_F(SlowRingtoneTest, AStopOrResetDuringTheOpenLeavesNothingPlaying) {
  const struct {
    const char* what;
    std::function<void()> start, stop;
  } cases[] = {
      {"the alert link twice", [&] { Press(w().alertLink.GetComponentIndex()); },
       [&] { Press(w().alertLink.GetComponentIndex()); }},
      {"the end, then reset",
       [&] {
         StorePreset("00", "00", "00");
         PressStart();
         ASSERT_TRUE(RunUntil([&] { return w().alertLink.Text() == "停止"; }, 3000));
       },
       [&] { Press(w().resetLink.GetComponentIndex()); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ringtone.calledOff = 0;
    const int opens = ringtone.opens;
    c.start();
    ASSERT_EQ(w().alertLink.Text(), "停止");
    ASSERT_TRUE(RunUntil([&] { return ringtone.opens > opens; }, 3000)) << "the device began to open";
    c.stop();
    EXPECT_EQ(w().alertLink.Text(), "提醒") << "at once";
    ASSERT_TRUE(RunUntil([&] { return ActiveRingtone()->Settled(); }, 3000));
    EXPECT_FALSE(ringtone.playing);
    EXPECT_EQ(ringtone.calledOff, 1) << "opened, and closed again without a sound";
    // The poll finds nothing to put back.
    OnRingtonePoll();
    EXPECT_EQ(w().alertLink.Text(), "提醒");
    EXPECT_FALSE(ringtone.playing);
  }
}

}  // namespace
