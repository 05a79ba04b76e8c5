#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "app/shell/message_dispatch.h"
#include "app/shell/message_loop.h"
#include "app/shell/threads.h"
#include "support/test_windows.h"

namespace {

// Routines a forged message might name; each notes that it ran.
std::vector<std::string> ran;
void CALLBACK ForeignRoutine(HWND, UINT, UINT_PTR, DWORD) { ran.push_back("foreign"); }
void CALLBACK OwnRoutine(HWND, UINT, UINT_PTR, DWORD) { ran.push_back("own"); }

// The roads by which the program takes messages from its queue.
struct Road {
  const char* name;
  std::function<void()> run;
};

void PrintTo(const Road& road, std::ostream* out) { *out << road.name; }

const Road kRoads[] = {
    {"the message loop",
     [] {
       PostQuitMessage(0);
       RunMessageLoop(MessageLoopMode::Plain);
     }},
    {"the pending-message pump", [] { DispatchPendingMessages(); }},
};

class MessageDispatch : public testing::TestWithParam<Road> {
 protected:
  void SetUp() override { ran.clear(); }
};

// A posted WM_TIMER whose lParam names a routine runs that routine only when it is the one a
// timer of this process was set with, under the timer's own window and id.
TEST_P(MessageDispatch, APostedTimerRunsOnlyTheRoutineOfATimerThisProcessSet) {
  std::vector<UINT> seen;
  test::TestWindow window(100, 100, WS_POPUP, 0, [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    seen.push_back(message);
    return std::nullopt;
  });
  const UINT_PTR own = SetRoutineTimer(nullptr, 0, 60000, &OwnRoutine);
  ASSERT_NE(own, 0u);
  const auto foreign = reinterpret_cast<LPARAM>(&ForeignRoutine);
  struct Case {
    const char* what;
    HWND window;
    UINT message;
    WPARAM id;
    const char* expected;  // what runs, "" for nothing
  };
  const Case cases[] = {
      {"a routine with no timer, to a window", window.hwnd(), WM_TIMER, 7, ""},
      {"a routine with no timer, to the thread", nullptr, WM_TIMER, 7, ""},
      {"another routine under a timer's id", nullptr, WM_TIMER, own, "own"},
      {"a timer's id under another window", window.hwnd(), WM_TIMER, own, ""},
      {"a system timer with a routine", window.hwnd(), 0x118, 7, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ran.clear();
    if (c.window) PostMessageW(c.window, c.message, c.id, foreign);
    else PostThreadMessageW(GetCurrentThreadId(), c.message, c.id, foreign);
    GetParam().run();
    EXPECT_EQ(ran.empty() ? "" : ran.front(), std::string(c.expected));
    EXPECT_LE(ran.size(), 1u);
  }
  EXPECT_TRUE(seen.empty()) << "no timer message reached the window";
  EXPECT_TRUE(KillRoutineTimer(nullptr, own));
  ran.clear();
  PostThreadMessageW(GetCurrentThreadId(), WM_TIMER, own, foreign);
  GetParam().run();
  EXPECT_TRUE(ran.empty()) << "a killed timer's id names nothing";
}

// The system sends these at a window's birth and death; it never posts them.
TEST_P(MessageDispatch, PostedBirthAndDeathMessagesNeverReachTheWindow) {
  std::vector<UINT> seen;
  test::TestWindow window(100, 100, WS_POPUP, 0, [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message == WM_CREATE || message == WM_DESTROY || message == WM_NCDESTROY || message == WM_APP)
      seen.push_back(message);
    return std::nullopt;
  });
  for (UINT message : {WM_CREATE, WM_DESTROY, WM_NCDESTROY, WM_APP}) PostMessageW(window.hwnd(), message, 0, 0);
  GetParam().run();
  EXPECT_EQ(seen, std::vector<UINT>{WM_APP});
  EXPECT_TRUE(IsWindow(window.hwnd()));
}

INSTANTIATE_TEST_SUITE_P(Roads, MessageDispatch, testing::ValuesIn(kRoads),
                         [](const testing::TestParamInfo<Road>& road) {
                           std::string name = road.param.name;
                           std::string out;
                           for (char c : name)
                             if (c != ' ' && c != '-') out += c;
                           return out;
                         });

// A real tick of a timer set with a routine still runs it, and one set again replaces it.
TEST(RoutineTimer, RealTicksRunTheRoutineThroughTheLoop) {
  ran.clear();
  test::TestWindow window(100, 100, WS_POPUP);
  ASSERT_EQ(SetRoutineTimer(window.hwnd(), 5, 10, &ForeignRoutine), 5u);
  ASSERT_EQ(SetRoutineTimer(window.hwnd(), 5, 10, &OwnRoutine), 5u);
  const bool ticked = test::PumpUntil([] { return !ran.empty(); }, 10000);
  KillRoutineTimer(window.hwnd(), 5);
  ASSERT_TRUE(ticked) << "no tick ran a routine";
  EXPECT_EQ(ran.front(), "own");
}

}  // namespace
