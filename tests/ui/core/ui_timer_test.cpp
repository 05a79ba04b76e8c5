#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "support/debug_output_capture.h"
#include "support/test_windows.h"
#include "support/waits.h"
#include "ui/core/ui_timer.h"

namespace {

TEST(UiTimer, EachModeCallsItsRoutineWithItsArguments) {
  struct Mode {
    int waitMode, threadMode;
  };
  for (Mode mode : {Mode{0, 0}, Mode{1, 0}, Mode{0, 1}, Mode{1, 1}}) {
    std::mutex lock;
    std::vector<intptr_t> args;
    std::atomic<DWORD> thread{0};
    std::atomic<int> calls{0};
    UiTimer timer;
    ASSERT_EQ(timer.Start(0x55, 30,
                          [&](const EventArgs& received) -> intptr_t {
                            std::lock_guard<std::mutex> guard(lock);
                            if (calls++ == 0) args = received.Items(), thread = GetCurrentThreadId();
                            return 0;
                          },
                          mode.waitMode, mode.threadMode, 0),
              1);
    ASSERT_TRUE(test::PumpUntil([&] { return calls >= 2; }, 3000)) << mode.waitMode << mode.threadMode;
    EXPECT_EQ(timer.Stop(), 1);
    // The routine captures this iteration's locals: none of its threads may run on.
    const int callsAtStop = calls;
    test::PumpMessagesFor(80);
    EXPECT_EQ(calls, callsAtStop);
    std::lock_guard<std::mutex> guard(lock);
    if (mode.threadMode == 1) {
      EXPECT_EQ(args, std::vector<intptr_t>{0});
      EXPECT_NE(thread, GetCurrentThreadId());
    } else if (mode.waitMode == 1) {
      EXPECT_EQ(args, (std::vector<intptr_t>{0x55, 1})) << "timer id 0 counts as 1";
      EXPECT_EQ(thread, GetCurrentThreadId());
    } else {
      ASSERT_EQ(args.size(), 4u);
      EXPECT_EQ(args[1], static_cast<intptr_t>(WM_TIMER));
      EXPECT_NE(args[2], 0);
      EXPECT_EQ(thread, GetCurrentThreadId());
    }
  }
}

TEST(UiTimer, StartAndStopAnswers) {
  UiTimer timer;
  UserRoutine routine = [](const EventArgs&) -> intptr_t { return 0; };
  EXPECT_EQ(timer.Start(0, 100, routine, 1), 1);
  EXPECT_EQ(timer.Start(0, 50, routine, 1), 1) << "a running timer restarts with the new interval";
  EXPECT_EQ(timer.GetInterval(), 50);
  EXPECT_EQ(timer.Start(0, 0, routine), 0) << "interval 0 stops it";
  EXPECT_FALSE(timer.IsRunning());
  EXPECT_EQ(timer.Stop(), 0);
  EXPECT_EQ(timer.Start(0, 100, routine, 2, 0), 0) << "no such mode";
  EXPECT_EQ(timer.Start(0, 100, routine), 1);
  EXPECT_EQ(timer.Stop(), 1);
  EXPECT_EQ(timer.Stop(), 0);
}

TEST(UiTimer, WaitingTicksNeverOverlapAndCountFromTheRoutinesEnd) {
  for (int threadMode : {0, 1}) {
    std::atomic<int> running{0}, overlaps{0}, calls{0};
    std::mutex lock;
    std::vector<ULONGLONG> starts, ends;
    UiTimer timer;
    timer.Start(0, 20,
                [&](const EventArgs&) -> intptr_t {
                  if (running++ > 0) ++overlaps;
                  {
                    std::lock_guard<std::mutex> guard(lock);
                    starts.push_back(GetTickCount64());
                  }
                  test::SpendRealTime(80);  // longer than the interval
                  {
                    std::lock_guard<std::mutex> guard(lock);
                    ends.push_back(GetTickCount64());
                  }
                  --running;
                  ++calls;
                  return 0;
                },
                1, threadMode);
    ASSERT_TRUE(test::PumpUntil([&] { return calls >= 3; }, 5000));
    timer.Stop();
    EXPECT_EQ(running, 0) << "Stop waits for the routine";
    EXPECT_EQ(overlaps, 0) << "thread mode " << threadMode;
    std::lock_guard<std::mutex> guard(lock);
    for (size_t i = 1; i < ends.size() && i < starts.size(); ++i)
      EXPECT_GE(starts[i] - ends[i - 1], 15u) << "the interval counts from the routine's end";
  }
}

TEST(UiTimer, StopEndsAWorkerThatWaitsForItsInterval) {
  UiTimer timer;
  ASSERT_EQ(timer.Start(0, 60000, [](const EventArgs&) -> intptr_t { return 0; }, 1, 1), 1);
  const ULONGLONG start = GetTickCount64();
  EXPECT_EQ(timer.Stop(), 1);
  EXPECT_LT(GetTickCount64() - start, 1000u);
}

TEST(UiTimer, StopAndTheDestructorWaitForARunningRoutineThreadAndAnswerWhatItSends) {
  enum class End { Stop, Destroy };
  for (End end : {End::Stop, End::Destroy}) {
    for (int waitMode : {0, 1}) {
      int answered = 0;
      test::TestWindow window(50, 50, WS_POPUP, 0, [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message != WM_APP) return std::nullopt;
        ++answered;
        return 0;
      });
      const HWND target = window.hwnd();
      std::atomic<int> started{0}, finished{0};
      auto timer = std::make_unique<UiTimer>();
      ASSERT_EQ(timer->Start(0, 20,
                             [&](const EventArgs&) -> intptr_t {
                               if (started++ > 0) return 0;
                               test::SpendRealTime(200);  // still running when the end comes
                               SendMessageW(target, WM_APP, 0, 0);  // to the thread that waits for us
                               ++finished;
                               return 0;
                             },
                             waitMode, 1),
                1);
      ASSERT_TRUE(test::PumpUntil([&] { return started > 0; }, 3000));
      if (end == End::Stop)
        EXPECT_EQ(timer->Stop(), 1);
      else
        timer.reset();
      EXPECT_EQ(finished, 1) << "wait mode " << waitMode;
      EXPECT_EQ(answered, 1);
    }
  }
}

TEST(UiTimer, ARoutineMayStopRestartOrDestroyItsOwnTimer) {
  enum class Action { Stop, Restart, Destroy };
  struct Mode {
    int waitMode, threadMode;
  };
  for (Mode mode : {Mode{0, 0}, Mode{1, 0}, Mode{0, 1}, Mode{1, 1}}) {
    for (Action action : {Action::Stop, Action::Restart, Action::Destroy}) {
      // Shared with the routine: a routine that destroys its timer runs on after it.
      struct State {
        UiTimer* timer = new UiTimer;
        std::atomic<int> calls{0}, restartedCalls{0}, stopAnswer{-1};
        std::atomic<bool> acted{false};
        std::atomic<ULONGLONG> actedAt{0};
      };
      auto state = std::make_shared<State>();
      const ULONGLONG startedAt = GetTickCount64();
      ASSERT_EQ(state->timer->Start(0, 150,
                                    [state, action, mode](const EventArgs&) -> intptr_t {
                                      if (state->calls++ > 0) return 0;
                                      switch (action) {
                                        case Action::Stop:
                                          state->stopAnswer = state->timer->Stop();
                                          break;
                                        case Action::Restart:
                                          state->timer->Start(0, 20,
                                                              [state](const EventArgs&) -> intptr_t {
                                                                ++state->restartedCalls;
                                                                return 0;
                                                              },
                                                              mode.waitMode, mode.threadMode);
                                          break;
                                        case Action::Destroy:
                                          delete state->timer;
                                          state->timer = nullptr;
                                          break;
                                      }
                                      state->actedAt = GetTickCount64();
                                      state->acted = true;
                                      return 0;
                                    },
                                    mode.waitMode, mode.threadMode),
                1);
      const std::string row = "modes " + std::to_string(mode.waitMode) + std::to_string(mode.threadMode) +
                              ", action " + std::to_string(static_cast<int>(action));
      ASSERT_TRUE(test::PumpUntil([&] { return state->acted.load(); }, 3000)) << row;
      if (action == Action::Restart) {
        EXPECT_TRUE(test::PumpUntil([&] { return state->restartedCalls >= 2; }, 3000)) << row;
      }
      test::PumpMessagesFor(200);
      // Without waiting, each tick runs on a thread of its own, so on a slow machine a tick
      // that started before the routine acted may still call it; no later tick may.
      const bool ticksOverlap = mode.threadMode == 1 && mode.waitMode == 0;
      if (!ticksOverlap) {
        EXPECT_EQ(state->calls, 1) << row;
      }
      switch (action) {
        case Action::Stop:
          EXPECT_EQ(state->stopAnswer, 1) << row;
          EXPECT_FALSE(state->timer->IsRunning()) << row;
          break;
        case Action::Restart:
          EXPECT_TRUE(state->timer->IsRunning()) << row;
          EXPECT_EQ(state->timer->GetInterval(), 20) << row;
          break;
        case Action::Destroy:
          EXPECT_EQ(state->timer, nullptr) << row;
          break;
      }
      delete state->timer;  // waits for the routine threads still running
      if (ticksOverlap) {
        const auto ticksBeforeAction = static_cast<int>((state->actedAt - startedAt) / 150);
        EXPECT_GE(state->calls, 1) << row;
        EXPECT_LE(state->calls, 1 + ticksBeforeAction) << row;
      }
    }
  }
}

TEST(UiTimer, ARoutineThatThrowsIsReportedAndTheTimerTicksOn) {
  struct Mode {
    int waitMode, threadMode;
    const char* reporter;
  };
  for (Mode mode : {Mode{0, 0, "UiTimer routine"}, Mode{1, 0, "UiTimer routine"}, Mode{0, 1, "UiTimer routine thread"},
                    Mode{1, 1, "UiTimer routine thread"}}) {
    test::DebugOutputCapture output;
    std::atomic<int> calls{0};
    UiTimer timer;
    timer.Start(0, 20,
                [&](const EventArgs&) -> intptr_t {
                  ++calls;
                  throw std::runtime_error("tick failed");
                },
                mode.waitMode, mode.threadMode);
    EXPECT_TRUE(test::PumpUntil([&] { return calls >= 3; }, 3000)) << mode.waitMode << mode.threadMode;
    timer.Stop();
    EXPECT_TRUE(output.Contains(std::string(mode.reporter) + ": exception escaped: tick failed\n"))
        << output.Text();
  }
}

}  // namespace
