#include <gtest/gtest.h>

#include <vector>

#include "app/countdown/countdown_state.h"

namespace {

// Drives the ticks as the window timer would: each at the delay the previous one asked for,
// plus a lateness of the test's choosing.
struct TickRun {
  std::vector<int64_t> shown;
  int64_t endMs = -1;
};

TickRun RunCountdown(CountdownState& state, int64_t startMs, int64_t firstDelayMs, const std::vector<int64_t>& lateness) {
  TickRun run;
  int64_t now = startMs + firstDelayMs;
  for (std::size_t i = 0; i < 200; ++i) {
    now += lateness.empty() ? 0 : lateness[i % lateness.size()];
    const CountdownTick tick = state.OnCountdownTick(now);
    if (tick.show) run.shown.push_back(tick.seconds);
    if (tick.ends) {
      run.endMs = now;
      break;
    }
    EXPECT_GT(tick.nextDelayMs, 0);
    now += tick.nextDelayMs;
  }
  return run;
}

std::vector<int64_t> Descending(int64_t from) {
  std::vector<int64_t> values;
  for (int64_t v = from; v >= 0; --v) values.push_back(v);
  return values;
}

TEST(CountdownState, EverySecondShowsOnceWhateverTheTimerLateness) {
  // Lateness below half a second, steady or jittering, never skips or repeats a second.
  const std::vector<std::vector<int64_t>> latenesses = {{}, {15}, {490}, {0, 300, 10, 450}, {-200, 200}};
  for (const auto& lateness : latenesses) {
    CountdownState state;
    state.Start(10, 5000);
    const TickRun run = RunCountdown(state, 5000, kTickMs, lateness);
    EXPECT_EQ(run.shown, Descending(9)) << "lateness pattern " << lateness.size();
    EXPECT_GE(run.endMs, 5000 + 10 * kTickMs - 500);
  }
}

TEST(CountdownState, ALateTickStillEndsOnTimeAndTheNextIsAimedAtTheBoundary) {
  CountdownState state;
  state.Start(3, 0);
  CountdownTick tick = state.OnCountdownTick(1400);  // 400 ms late
  EXPECT_EQ(tick.seconds, 2);
  EXPECT_EQ(tick.nextDelayMs, 600);
  tick = state.OnCountdownTick(1990);  // 10 ms early
  EXPECT_EQ(tick.seconds, 1);
  EXPECT_EQ(tick.nextDelayMs, 1010);
  tick = state.OnCountdownTick(3000);
  EXPECT_TRUE(tick.ends);
  EXPECT_EQ(tick.seconds, 0);
}

TEST(CountdownState, AZeroPresetEndsAtTheFirstTick) {
  CountdownState state;
  state.Start(0, 100);
  EXPECT_TRUE(state.OnCountdownTick(1100).ends);
}

TEST(CountdownState, PauseFreezesAndContinueCountsFromTheGivenSeconds) {
  CountdownState state;
  state.Start(60, 0);
  EXPECT_EQ(state.OnCountdownTick(20000).seconds, 40);
  state.Pause(20300);
  EXPECT_TRUE(state.IsPaused());
  // Paused ticks show nothing and keep the timer going.
  const CountdownTick paused = state.OnCountdownTick(80000);
  EXPECT_FALSE(paused.show);
  EXPECT_EQ(paused.nextDelayMs, kTickMs);
  EXPECT_EQ(state.ShownSeconds(500000), 40);
  state.Continue(15, 600000);
  EXPECT_EQ(state.Phase(), CountdownPhase::Running);
  EXPECT_EQ(state.OnCountdownTick(601000).seconds, 14);
}

// The pause before the finished look does not shift the overtime: it counts from the
// deadline, on the countdown's own second boundaries, so zero shows for one second.
TEST(CountdownState, TheOvertimeCountsFromTheDeadlineNotFromTheEndOfThePause) {
  CountdownState state;
  state.Start(1, 0);
  ASSERT_TRUE(state.OnCountdownTick(1000).ends);
  const uint64_t ticket = state.BeginEnd();
  EXPECT_EQ(state.Phase(), CountdownPhase::Ending);
  EXPECT_FALSE(state.IsOvertime());
  ASSERT_TRUE(state.FinishEnd(ticket));  // 200 ms after the deadline
  EXPECT_TRUE(state.IsOvertime());
  const CountdownTick first = state.OnFinishedLook(1200);
  EXPECT_EQ(first.seconds, 0);
  EXPECT_EQ(first.nextDelayMs, 800) << "aimed at the deadline's next boundary";
  std::vector<int64_t> shown;
  int64_t now = 1200 + first.nextDelayMs;
  for (int i = 0; i < 5; ++i) {
    const CountdownTick tick = state.OnOvertimeTick(now + (i % 2) * 300);
    shown.push_back(tick.seconds);
    now += (i % 2) * 300 + tick.nextDelayMs;
  }
  EXPECT_EQ(shown, (std::vector<int64_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(now, 1000 + 6 * kTickMs) << "every tick aimed at a boundary of the countdown";
  EXPECT_EQ(state.ShownSeconds(1000 + 90 * kTickMs), 90);
  // The countdown timer has nothing left to do in the overtime.
  EXPECT_FALSE(state.OnCountdownTick(now).show);
}

TEST(CountdownState, AStartOrResetDuringTheEndPauseIsNotOverwritten) {
  for (bool reset : {false, true}) {
    CountdownState state;
    state.Start(0, 0);
    const uint64_t ticket = state.BeginEnd();
    if (reset) {
      state.Reset();
    } else {
      state.Start(30, 100);
    }
    EXPECT_FALSE(state.FinishEnd(ticket));
    EXPECT_EQ(state.Phase(), reset ? CountdownPhase::Idle : CountdownPhase::Running);
    EXPECT_FALSE(state.IsOvertime());
    if (!reset) {
      EXPECT_EQ(state.OnCountdownTick(1100).seconds, 29);
    }
  }
}

TEST(CountdownState, PressesOutOfTurnChangeNothing) {
  CountdownState state;
  state.Pause(0);
  state.Continue(5, 0);
  EXPECT_EQ(state.Phase(), CountdownPhase::Idle);
  state.Start(10, 0);
  state.Start(99, 500);  // a second start while running keeps the first deadline
  EXPECT_EQ(state.ShownSeconds(1000), 9);
  state.Pause(1000);
  state.Start(99, 2000);  // nor does a start while paused
  EXPECT_TRUE(state.IsPaused());
  EXPECT_FALSE(state.FinishEnd(state.BeginEnd()));  // no end while paused
  // From the overtime a start counts down again.
  state.Reset();
  state.Start(0, 0);
  ASSERT_TRUE(state.FinishEnd(state.BeginEnd()));
  state.Start(5, 10000);
  EXPECT_EQ(state.Phase(), CountdownPhase::Running);
  EXPECT_EQ(state.OnCountdownTick(11000).seconds, 4);
}

}  // namespace
