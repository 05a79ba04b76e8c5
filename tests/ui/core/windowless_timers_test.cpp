#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/test_windows.h"
#include "ui/core/windowless_timers.h"

namespace {

WindowlessTimers<std::string>& Timers() {
  static WindowlessTimers<std::string> timers;
  return timers;
}

std::vector<std::string>& Ticks() {
  static std::vector<std::string> ticks;
  return ticks;
}

void CALLBACK RecordTick(HWND, UINT, UINT_PTR id, DWORD) {
  if (const std::optional<std::string> owner = Timers().OwnerOfTick(id)) Ticks().push_back(*owner);
}

// Real system timers: each tick reaches its owner until its timer is stopped, by id or by
// owner; a tick that finds no owner kills its timer.
TEST(WindowlessTimers, TicksReachTheirOwnersUntilTheTimersStop) {
  Ticks().clear();
  const UINT_PTR first = Timers().Start("first", 10, &RecordTick);
  const UINT_PTR second = Timers().Start("second", 10, &RecordTick);
  ASSERT_NE(first, 0u);
  ASSERT_NE(second, 0u);
  EXPECT_NE(first, second);
  ASSERT_NE(Timers().Find(second), nullptr);
  EXPECT_EQ(*Timers().Find(second), "second");
  EXPECT_TRUE(test::PumpUntil([] { return Ticks().size() >= 4; }, 3000));
  EXPECT_NE(std::find(Ticks().begin(), Ticks().end(), "first"), Ticks().end());
  EXPECT_NE(std::find(Ticks().begin(), Ticks().end(), "second"), Ticks().end());

  EXPECT_TRUE(Timers().Stop(first));
  EXPECT_FALSE(Timers().Stop(first)) << "the system timer is gone";
  EXPECT_EQ(Timers().Find(first), nullptr);
  RecordTick(nullptr, WM_TIMER, first, 0);  // a tick queued before its timer went
  Timers().StopWhere([](const std::string& owner) { return owner == "second"; });
  EXPECT_EQ(Timers().Find(second), nullptr);
  EXPECT_FALSE(KillTimer(nullptr, second)) << "stopped by its owner";
  test::PumpMessagesFor(50);
  Ticks().clear();
  test::PumpMessagesFor(100);
  EXPECT_TRUE(Ticks().empty());

  // A timer the table does not know is killed at its first tick.
  const UINT_PTR stray = SetRoutineTimer(nullptr, 0, 10, &RecordTick);
  ASSERT_NE(stray, 0u);
  test::PumpMessagesFor(100);
  EXPECT_FALSE(KillRoutineTimer(nullptr, stray));
  EXPECT_TRUE(Ticks().empty());
}

}  // namespace
