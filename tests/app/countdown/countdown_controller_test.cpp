#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <ostream>
#include <string>

#include "app/countdown/countdown_clock.h"
#include "app/countdown/countdown_controller.h"
#include "app/countdown/main_window_settings.h"
#include "app/countdown/time_fields.h"
#include "app/countdown/toast.h"
#include "app/shell/settings_file.h"
#include "app/shell/threads.h"
#include "countdown_controller_fixture.h"
#include "support/test_windows.h"
#include "ui/core/form_presenter.h"
#include "ui/forms/form_painting.h"
#include "ui/forms/recording_presenter.h"

namespace {

using test::CountdownControllerTest;
using test::NotingPresenter;
using Shown = std::array<std::string, 3>;

TEST_F(CountdownControllerTest, StartCountsTheStoredPresetNotUnsavedFieldText) {
  StorePreset("00", "01", "30");
  w().minutes.Text("45");  // typed, not saved
  PressStart();
  EXPECT_EQ(w().startButton.GetTip(), "暂停");
  EXPECT_EQ(timers.running.at(kCountdownTimerId), 1000u);
  EXPECT_EQ(Fields(), (Shown{"00", "01", "30"})) << "the preset counted shows at the press";
  EXPECT_FALSE(w().edited[1]);
  Tick(1000);
  EXPECT_EQ(Fields(), (Shown{"00", "01", "29"}));
  Tick(59'000);
  EXPECT_EQ(Fields(), (Shown{"00", "00", "30"}));
}

TEST_F(CountdownControllerTest, PauseFreezesAndContinueCountsFromTheFields) {
  StorePreset("00", "10", "00");
  PressStart();
  Tick(1000);
  PressStart();  // pause
  EXPECT_EQ(w().startButton.GetTip(), "继续");
  EXPECT_TRUE(timers.Runs(kCountdownTimerId)) << "timer 1 keeps running while paused";
  Tick(60'000);
  Tick(1000);
  EXPECT_EQ(Fields(), (Shown{"00", "09", "59"})) << "frozen";
  // Continue from what the fields show, after a minute of pause.
  PressStart();
  EXPECT_EQ(w().startButton.GetTip(), "暂停");
  Tick(1000);
  EXPECT_EQ(Fields(), (Shown{"00", "09", "58"}));
  // Paused again, a typed value is what continues.
  PressStart();
  w().minutes.Text("02");  // as typed: the change handler takes it as the user's
  EXPECT_TRUE(w().edited[1]);
  PressStart();
  Tick(1000);
  EXPECT_EQ(Fields(), (Shown{"00", "02", "57"}));
}

TEST_F(CountdownControllerTest, ContinueRefusesWhatIsNoValue) {
  for (const char* typed : {"-5", "61", ""}) {
    SCOPED_TRACE(typed);
    PressStart();
    ASSERT_EQ(w().startButton.GetTip(), "暂停");
    PressStart();
    ASSERT_EQ(w().startButton.GetTip(), "继续");
    w().seconds.Text(typed);  // as typed
    PressStart();
    EXPECT_EQ(w().startButton.GetTip(), "继续") << "still paused";
    Press(w().resetLink.GetComponentIndex());
  }
}

TEST_F(CountdownControllerTest, TheEndTurnsRedAndCountsTheOvertime) {
  StorePreset("00", "00", "02");
  PressStart();
  Tick(1000);
  EXPECT_EQ(Fields(), (Shown{"00", "00", "01"}));
  const uint64_t before = GetTickCount64();
  // The countdown's clock goes on during the pause.
  DuringNextWait(50, [&] { clock.now += 200; });
  Tick(1000);
  EXPECT_GE(GetTickCount64() - before, 190u) << "the end pauses 200 ms, messages flowing";
  EXPECT_EQ(Fields(), (Shown{"00", "00", "00"}));
  EXPECT_EQ(w().startButton.GetTip(), "启动");
  EXPECT_FALSE(timers.Runs(kCountdownTimerId));
  EXPECT_EQ(timers.running.at(kOvertimeTimerId), 800u) << "aimed at the deadline's next second, not a second after the pause";
  EXPECT_EQ(timers.running.at(kRingtonePollTimerId), 100u);
  EXPECT_EQ(w().alertLink.Text(), "停止");
  ASSERT_TRUE(SettleRingtone());
  EXPECT_EQ(ringtone.played.size(), 1u) << "the reminder plays once";
  EXPECT_TRUE(ringtone.playing);
  EXPECT_TRUE(w().countdown.IsOvertime());
  EXPECT_EQ(w().hours.GetFont().colour, 0x0000FFu) << "red digits";
  EXPECT_EQ(static_cast<COLORREF>(w().dots[0].BackColor()), 0x0000FFu);
  OvertimeTick(800);
  EXPECT_EQ(Fields(), (Shown{"00", "00", "01"}));
  EXPECT_EQ(timers.running.at(kOvertimeTimerId), 1000u);
  for (int second = 2; second <= 90; ++second) OvertimeTick(1000);
  EXPECT_EQ(Fields(), (Shown{"00", "01", "30"}));
  // The poll finds the ringtone ended.
  OnRingtonePoll();
  EXPECT_EQ(w().alertLink.Text(), "停止") << "while it plays";
  ASSERT_TRUE(EndTrack());
  OnRingtonePoll();
  EXPECT_EQ(w().alertLink.Text(), "提醒");
  EXPECT_FALSE(timers.Runs(kRingtonePollTimerId));
  // A start from the overtime stops it and counts again in the normal look.
  PressStart();
  EXPECT_FALSE(timers.Runs(kOvertimeTimerId));
  EXPECT_EQ(w().hours.GetFont().colour, 0xFFFFFFu);
  Tick(1000);
  EXPECT_EQ(Fields(), (Shown{"00", "00", "01"}));
}

// Whatever the preset, zero shows at the deadline, turns red 200 ms into its second and gives
// way to the overtime one second after the deadline; a preset of zero has its deadline at the
// press.
TEST_F(CountdownControllerTest, EveryPresetEndsAtItsDeadlineWithZerosSecondAfter) {
  SetSettingsProvider([] {
    MainWindowSettings s;
    s.remindOnEnd = false;
    return s;
  });
  for (const char* preset : {"00", "01", "03"}) {
    SCOPED_TRACE(preset);
    StorePreset("00", "00", preset);
    const int64_t press = clock.now;
    const int64_t deadline = press + 1000 * std::atoi(preset);
    PressStart();
    // The ticks come when the timer asks; the end's pause runs on the countdown's clock.
    DuringNextWait(50, [&] { clock.now += 200; });
    for (int tick = 0; tick < 10 && !timers.Runs(kOvertimeTimerId); ++tick) {
      ASSERT_TRUE(timers.Runs(kCountdownTimerId));
      Tick(timers.running.at(kCountdownTimerId));
      if (clock.now < deadline) {
        EXPECT_NE(Fields()[2], "00") << "zero before the deadline";
      }
    }
    ASSERT_TRUE(w().countdown.IsOvertime());
    EXPECT_EQ(clock.now, deadline + 200) << "the finished look 200 ms after the deadline";
    EXPECT_EQ(w().hours.GetFont().colour, 0x0000FFu);
    EXPECT_EQ(Fields(), (Shown{"00", "00", "00"}));
    EXPECT_EQ(timers.running.at(kOvertimeTimerId), 800u) << "the overtime's first second one second after the deadline";
    Press(w().resetLink.GetComponentIndex());
  }
}

// A loaded machine stretches the end's 200 ms pause: the finished look shows the overtime's
// whole seconds at the moment it comes, so zero turns red whenever the pause ends within its
// second, and the overtime's ticks keep to the deadline's second boundaries after it.
TEST_F(CountdownControllerTest, ALateEndShowsTheOvertimesWholeSecondsAndKeepsTheBeat) {
  SetSettingsProvider([] {
    MainWindowSettings s;
    s.remindOnEnd = false;
    return s;
  });
  struct Picture {
    int64_t sinceDeadline;
    std::string seconds;
    COLORREF colour;
  };
  std::vector<Picture> pictures;
  int64_t deadline = 0;
  NotingPresenter presenter(
      [&] { pictures.push_back({clock.now - deadline, w().seconds.Text(), w().hours.GetFont().colour}); });
  const test::ScopedFormPresenter presenting(presenter);
  const struct {
    int64_t zeroTickAt;  // from the deadline: rounded, the count ends up to 500 ms early
    int64_t overrunMs;   // how far the pause overran its 200 ms
    int64_t firstShown;  // the finished look's seconds
  } cases[] = {
      {0, 300, 0}, {0, 500, 0}, {0, 700, 0}, {0, 799, 0},
      {250, 500, 0},   // a late tick and a late pause, still within zero's second
      {-450, 900, 0},  // an early tick
      {-450, 0, 0},    // and a pause over before the deadline
      {0, 800, 1}, {0, 900, 1}, {0, 1300, 1},  // zero's second is over when the pause ends
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("zero's tick at " + std::to_string(c.zeroTickAt) + " ms, the pause " +
                 std::to_string(200 + c.overrunMs) + " ms");
    StorePreset("00", "00", "01");
    deadline = clock.now + 1000;
    PressStart();
    DuringNextWait(50, [&] { clock.now += 200 + c.overrunMs; });
    pictures.clear();
    Tick(timers.running.at(kCountdownTimerId) + c.zeroTickAt);
    ASSERT_TRUE(w().countdown.IsOvertime());
    ASSERT_EQ(clock.now - deadline, c.zeroTickAt + 200 + c.overrunMs);
    ASSERT_FALSE(pictures.empty());
    EXPECT_EQ(pictures.back().colour, 0x0000FFu) << "the finished look was presented";
    EXPECT_EQ(pictures.back().seconds, "0" + std::to_string(c.firstShown));
    EXPECT_EQ(int64_t{timers.running.at(kOvertimeTimerId)}, deadline + (c.firstShown + 1) * 1000 - clock.now)
        << "the first tick aimed at the deadline's next second boundary";
    for (int64_t second = c.firstShown + 1; second <= c.firstShown + 3; ++second) {
      OvertimeTick(timers.running.at(kOvertimeTimerId));
      PresentPendingNow();
      EXPECT_EQ(clock.now - deadline, second * 1000) << "on the deadline's beat";
      EXPECT_EQ(pictures.back().seconds, "0" + std::to_string(second));
      EXPECT_EQ(timers.running.at(kOvertimeTimerId), 1000u);
    }
    // Every red picture shows the whole seconds gone since the deadline.
    for (const Picture& picture : pictures) {
      if (picture.colour != 0x0000FFu) continue;
      EXPECT_EQ(picture.seconds, "0" + std::to_string(std::max<int64_t>(0, picture.sinceDeadline) / 1000))
          << "presented " << picture.sinceDeadline << " ms after the deadline";
    }
    Press(w().resetLink.GetComponentIndex());
  }
}

// Zero reaches the screen on its second, and the finished look 200 ms later, before the end
// sequence opens the ringtone (which can take a good part of a second) and the alert link
// turns to "停止".
TEST_F(CountdownControllerTest, ZeroIsOnTheScreenBeforeTheRingtoneStarts) {
  StorePreset("00", "00", "02");
  w().form.Redraw(true, true);
  // Noted on the window's thread, read by the ringtone's worker as the device opens.
  std::mutex noted;
  std::vector<std::pair<std::string, std::string>> presented;  // seconds, alert link
  COLORREF presentedDigitColour = 0;
  NotingPresenter presenter([&] {
    const std::lock_guard<std::mutex> guard(noted);
    presented.emplace_back(w().seconds.Text(), w().alertLink.Text());
    presentedDigitColour = w().hours.GetFont().colour;
  });
  SetFormPresenterForTesting(&presenter);
  std::vector<std::pair<std::string, std::string>> atPlay;
  COLORREF digitColourAtPlay = 0;
  ringtone.onPlay = [&] {
    const std::lock_guard<std::mutex> guard(noted);
    atPlay = presented;
    digitColourAtPlay = presentedDigitColour;
  };
  PressStart();
  Tick(1000);
  PresentPendingNow();
  const bool counted = !presented.empty() && presented.back().first == "01";
  Tick(1000);
  SetFormPresenterForTesting(nullptr);
  ASSERT_TRUE(counted) << "the second before zero was presented";
  ASSERT_TRUE(SettleRingtone());
  ASSERT_EQ(ringtone.played.size(), 1u);
  ASSERT_FALSE(atPlay.empty());
  EXPECT_EQ(atPlay.back(), std::make_pair(std::string("00"), std::string("提醒")));
  EXPECT_EQ(digitColourAtPlay, 0x0000FFu) << "the finished look was presented before the ringtone";
}

TEST_F(CountdownControllerTest, AStartDuringTheEndPauseIsNotOverwritten) {
  StorePreset("00", "00", "01");
  PressStart();
  // During the 200 ms the start is pressed again: a message the end's wait dispatches.
  SetSettingsProvider([] {
    MainWindowSettings s;
    s.remindOnEnd = false;
    return s;
  });
  bool pressed = false;
  DuringNextWait(50, [&] {
    pressed = true;
    StorePreset("00", "00", "30");
    PressStart();
  });
  Tick(1000);
  ASSERT_TRUE(pressed);
  EXPECT_EQ(w().startButton.GetTip(), "暂停");
  EXPECT_FALSE(w().countdown.IsOvertime());
  EXPECT_FALSE(timers.Runs(kOvertimeTimerId));
  EXPECT_TRUE(timers.Runs(kCountdownTimerId));
  EXPECT_EQ(w().hours.GetFont().colour, 0xFFFFFFu);
  Tick(1000);
  EXPECT_EQ(Fields(), (Shown{"00", "00", "29"}));
}

TEST_F(CountdownControllerTest, ResetStopsEverythingAndShowsThePreset) {
  StorePreset("00", "00", "01");
  PressStart();
  Tick(1000);
  ASSERT_TRUE(w().countdown.IsOvertime());
  Press(w().resetLink.GetComponentIndex());
  EXPECT_TRUE(timers.running.empty());
  ASSERT_TRUE(SettleRingtone());
  EXPECT_FALSE(ringtone.playing);
  EXPECT_EQ(w().alertLink.Text(), "提醒");
  EXPECT_EQ(w().startButton.GetTip(), "启动");
  EXPECT_EQ(Fields(), (Shown{"00", "00", "01"}));
  EXPECT_EQ(w().hours.GetFont().colour, 0xFFFFFFu);
}

TEST_F(CountdownControllerTest, TheAlertLinkPlaysAndStops) {
  Press(w().alertLink.GetComponentIndex());
  EXPECT_EQ(w().alertLink.Text(), "停止");
  EXPECT_EQ(timers.running.at(kRingtonePollTimerId), 100u);
  ASSERT_TRUE(SettleRingtone());
  EXPECT_EQ(ringtone.played.size(), 1u);
  EXPECT_TRUE(ringtone.playing);
  Press(w().alertLink.GetComponentIndex());
  EXPECT_EQ(w().alertLink.Text(), "提醒");
  EXPECT_FALSE(timers.Runs(kRingtonePollTimerId));
  ASSERT_TRUE(SettleRingtone());
  EXPECT_FALSE(ringtone.playing);

  // A file that would not open: "停止" until the poll hears of it, then silent without a toast.
  ringtone.answer = RingtoneStart::kOpenFailed;
  Press(w().alertLink.GetComponentIndex());
  EXPECT_EQ(w().alertLink.Text(), "停止");
  ASSERT_TRUE(SettleRingtone());
  bool toastSeen = false;
  DuringNextWait(50, [&] { toastSeen = IsToastShowing(); });
  OnRingtonePoll();
  EXPECT_EQ(w().alertLink.Text(), "提醒");
  EXPECT_FALSE(timers.Runs(kRingtonePollTimerId));
  EXPECT_FALSE(ringtone.playing);
  EXPECT_FALSE(toastSeen || IsToastShowing());
}

// The program's end (StopWorkersForEnd, which ExitProgram runs first) while the ringtone plays
// or its device still opens: the device is closed by the worker that opened it before the end
// goes on. The end is undone after each case, for the tests that follow in the same process.
struct EndWhileRinging {
  const char* name;
  DWORD openMs;  // how long the device takes to open
  bool playing;  // the end comes once it plays, else while it opens
};

void PrintTo(const EndWhileRinging& when, std::ostream* out) { *out << when.name; }

class RingtoneAtTheEnd : public CountdownControllerTest, public testing::WithParamInterface<EndWhileRinging> {};

TEST_P(RingtoneAtTheEnd, IsClosedOnItsWorkerBeforeTheEndGoesOn) {
  ringtone.openMs = GetParam().openMs;
  Press(w().alertLink.GetComponentIndex());
  if (GetParam().playing) {
    ASSERT_TRUE(SettleRingtone());
    ASSERT_TRUE(ringtone.playing);
  } else {
    ASSERT_TRUE(test::PumpUntil([&] { return ringtone.opens > 0; }, 5000)) << "the device began to open";
  }
  const ScopedWorkersEndForTesting end;
  StopWorkersForEnd();
  EXPECT_FALSE(ringtone.playing);
  EXPECT_NE(ringtone.playThread, GetCurrentThreadId()) << "opened on the worker";
  if (GetParam().playing)
    EXPECT_EQ(ringtone.stopThread, ringtone.playThread) << "closed by the thread that opened it";
  else
    EXPECT_EQ(ringtone.calledOff, 1) << "opened, and closed again without a sound";
}

INSTANTIATE_TEST_SUITE_P(Ends, RingtoneAtTheEnd,
                         testing::Values(EndWhileRinging{"WhilePlaying", 0, true},
                                         EndWhileRinging{"WhileOpening", 800, false}),
                         [](const testing::TestParamInfo<EndWhileRinging>& when) { return std::string(when.param.name); });

TEST_F(CountdownControllerTest, SaveTakesValuesWithinTheLimitsOnly) {
  struct Case {
    const char *h, *m, *s;
    bool saved;
  };
  const Case cases[] = {
      {"24", "60", "60", true}, {"25", "00", "00", false}, {"00", "61", "00", false},
      {"00", "00", "61", false}, {"-5", "00", "00", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.h) + ":" + c.m + ":" + c.s);
    StorePreset("00", "00", "60");
    // Put in quietly, so that the change handler's own toast stays out of this case.
    w().writingFields = true;
    w().hours.Text(c.h);
    w().minutes.Text(c.m);
    w().seconds.Text(c.s);
    w().writingFields = false;
    w().edited = {true, true, true};
    w().saveButton.Visible(1);
    // The toast shows while the press is served; its text is what the user reads.
    std::string shown;
    DuringNextWait(100, [&] { shown = ToastText(); });
    Press(w().saveButton.GetComponentIndex());
    EXPECT_EQ(shown, c.saved ? "当前倒计时时间，已修改成功" : "你输入的时间不规范请重试");
    EXPECT_EQ(ReadSetting("yszsjxs"), c.saved ? c.h : "00");
    EXPECT_EQ(ReadSetting("yszsjm"), c.saved ? c.s : "60");
    EXPECT_EQ(w().saveButton.Visible(), 0);
    EXPECT_FALSE(IsToastShowing());
  }
}

TEST_F(CountdownControllerTest, TheRangeCheckMeetsTypingNotTheCountdownsWriting) {
  // 26 hours of a running countdown are written and shown whole, without a toast.
  StorePreset("24", "60", "60");
  PressStart();
  Tick(1000);
  EXPECT_EQ(Fields(), (Shown{"25", "00", "59"}));
  w().countdown.Reset();
  WriteCountdownFields(26 * 3600);
  EXPECT_EQ(Fields(), (Shown{"26", "00", "00"}));
  EXPECT_FALSE(IsToastShowing());
  // Typed, 61 seconds get the toast at once (the entry stays).
  bool toastSeen = false;
  DuringNextWait(100, [&] { toastSeen = IsToastShowing(); });
  w().seconds.Text("61");
  EXPECT_TRUE(toastSeen);
  EXPECT_EQ(w().seconds.Text(), "61");
}

// One toast at a time: a further wrong entry while it shows neither brings another nor keeps the
// one shown any longer.
TEST_F(CountdownControllerTest, AWrongEntryWhileTheToastShowsLeavesThatToastAsItIs) {
  HWND shown = nullptr, afterwards = nullptr;
  uint64_t deadline = 0, deadlineAfterwards = 0;
  std::string text;
  DuringNextWait(500, [&] {
    shown = ToastWindowHandle();
    deadline = Toast->deadline;
    w().minutes.Text("61");
    afterwards = ToastWindowHandle();
    deadlineAfterwards = Toast->deadline;
    text = ToastText();
  });
  w().seconds.Text("61");
  ASSERT_NE(shown, nullptr) << "the first wrong entry's toast";
  EXPECT_EQ(afterwards, shown);
  EXPECT_EQ(text, "你输入的时间不规范请重试");
  EXPECT_EQ(deadlineAfterwards, deadline) << "the toast's time was started again";
  EXPECT_FALSE(IsToastShowing());
  EXPECT_EQ(w().minutes.Text(), "61") << "the entry stays";
}

int Differing(const test::PixelBuffer& a, const test::PixelBuffer& b, int skipped = -100) {
  int found = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      if (x >= skipped - 2 && x <= skipped + 3) continue;
      for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((a.At(x, y) >> shift) & 0xFF) - static_cast<int>((b.At(x, y) >> shift) & 0xFF)) > 8) {
          ++found;
          break;
        }
    }
  return found;
}

// "61" typed into the seconds brings the toast: the field shows the digit at once, and
// "修改时间" pressed and another field clicked while the toast shows leave no caret drawn in
// the seconds once it has gone.
TEST_F(CountdownControllerTest, TheDigitThatBringsTheToastShowsAtOnceAndLeavesNoCaretBehind) {
  WriteFieldTexts("00", "00", "6");
  ASSERT_TRUE(w().seconds.SetFocus(false));
  SendMessageW(window(), WM_KEYDOWN, VK_END, 1);
  const RECT field = RectOf(w().seconds);
  test::PixelBuffer during;
  int caretColumn = 0;
  DuringNextWait(300, [&] {
    PresentPendingNow();
    during = test::PartOf(BackBuffer(), field);
    caretColumn = static_cast<int>(w().seconds.CaretPoint().x);
    EXPECT_EQ(ToastText(), "你输入的时间不规范请重试");
    Press(w().saveButton.GetComponentIndex());
    EXPECT_TRUE(w().minutes.SetFocus(false));
  });
  SendMessageW(window(), WM_CHAR, '1', 0x00020001);
  ASSERT_EQ(w().seconds.Text(), "61");
  ASSERT_FALSE(during.empty()) << "the toast's wait ran";
  PresentPendingNow();
  const test::PixelBuffer after = test::PartOf(BackBuffer(), field);
  // The seconds drawn afresh without the focus: "61" and no caret.
  w().seconds.Redraw();
  PresentPendingNow();
  const test::PixelBuffer typed = test::PartOf(BackBuffer(), field);
  EXPECT_EQ(Differing(during, typed, caretColumn), 0) << "\"61\" shown while the toast shows";
  EXPECT_EQ(Differing(after, typed), 0) << "no caret left in the seconds";
}

}  // namespace
