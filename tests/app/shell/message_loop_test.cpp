#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shell/message_loop.h"
#include "support/test_windows.h"

namespace {

// A registry of library windows as the UI library keeps it, reduced to what the loops read.
class FakeWindowList final : public LibraryWindowList {
 public:
  struct Entry {
    HWND window;
    bool released;
  };
  std::vector<Entry> entries;

  FakeWindowList() { SetLibraryWindowList(this); }
  ~FakeWindowList() { SetLibraryWindowList(nullptr); }
  std::size_t EntryCount() const override { return entries.size(); }
  HWND EntryWindow(std::size_t entry) const override { return entries[entry - 1].window; }
  bool EntryReleased(std::size_t entry) const override { return entries[entry - 1].released; }
  void RemoveLastEntry() override { entries.pop_back(); }
};

bool TakeQueuedQuit(WPARAM* exitCode) {
  MSG msg;
  if (!PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) return false;
  if (exitCode) *exitCode = msg.wParam;
  return true;
}

TEST(RunMessageLoop, PlainEndsOnQuitWithItsCodeAfterEarlierMessages) {
  int seen = 0;
  test::TestWindow window(100, 100, WS_POPUP, 0, [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message != WM_APP) return std::nullopt;
    ++seen;
    return 0;
  });
  PostMessageW(window.hwnd(), WM_APP, 0, 0);
  PostMessageW(window.hwnd(), WM_APP, 0, 0);
  PostQuitMessage(5);
  EXPECT_EQ(RunMessageLoop(), 5u);
  EXPECT_EQ(seen, 2);
}

BOOL WINAPI FailingGetMessage(LPMSG msg, HWND, UINT, UINT) {
  *msg = MSG{};
  return -1;
}

TEST(RunMessageLoop, AFailingGetMessageEndsEveryMode) {
  test::TestWindow window(100, 100, WS_POPUP);
  SetGetMessageRoutineForTesting(FailingGetMessage);
  RunMessageLoop(MessageLoopMode::Plain);
  RunMessageLoop(MessageLoopMode::Watching);
  RunMessageLoop(MessageLoopMode::Window, window.hwnd());
  SetGetMessageRoutineForTesting(nullptr);
  SUCCEED();  // reaching here is the proof: none of them spun
}

TEST(RunMessageLoop, WindowModeEndsSilentlyWhenItsWindowGoes) {
  test::TestWindow window(100, 100, WS_POPUP, 0, [](HWND hwnd, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message != WM_APP) return std::nullopt;
    DestroyWindow(hwnd);
    return 0;
  });
  PostMessageW(window.hwnd(), WM_APP, 0, 0);
  RunMessageLoop(MessageLoopMode::Window, window.hwnd());
  EXPECT_FALSE(IsWindow(window.hwnd()));
  EXPECT_FALSE(TakeQueuedQuit(nullptr));
}

TEST(RunMessageLoop, WindowModePassesAQuitOnToTheEnclosingLoop) {
  test::TestWindow window(100, 100, WS_POPUP);
  PostQuitMessage(4);
  EXPECT_EQ(RunMessageLoop(MessageLoopMode::Window, window.hwnd()), 4u);
  WPARAM code = 0;
  ASSERT_TRUE(TakeQueuedQuit(&code));
  EXPECT_EQ(code, 4u);
}

TEST(RunMessageLoop, WatchingModeEndsWhenTheLastLibraryWindowIsDestroyed) {
  FakeWindowList list;
  test::TestWindow window(100, 100, WS_POPUP, 0, [](HWND hwnd, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message != WM_APP) return std::nullopt;
    DestroyWindow(hwnd);
    return 0;
  });
  list.entries.push_back({window.hwnd(), false});
  PostMessageW(window.hwnd(), WM_APP, 0, 0);
  RunMessageLoop(MessageLoopMode::Watching);
  EXPECT_TRUE(TakeQueuedQuit(nullptr));
}

TEST(RunMessageLoop, WatchingModeEndsOnTheLibraryQuitFlag) {
  FakeWindowList list;
  test::TestWindow window(100, 100, WS_POPUP);
  list.entries.push_back({window.hwnd(), false});
  list.entries.push_back({window.hwnd(), false});
  LibraryQuitFlag = 1;
  PostMessageW(window.hwnd(), WM_NULL, 0, 0);
  RunMessageLoop(MessageLoopMode::Watching);
  LibraryQuitFlag = 0;
  EXPECT_TRUE(TakeQueuedQuit(nullptr));
}

TEST(RunMessageLoop, DropsOnlyReleasedEntriesFromTheEnd) {
  FakeWindowList list;
  test::TestWindow window(100, 100, WS_POPUP);
  list.entries.push_back({window.hwnd(), false});
  list.entries.push_back({nullptr, false});  // a live popup menu keeps no window in its entry
  list.entries.push_back({nullptr, true});   // a released form
  for (int i = 0; i < 3; ++i) PostMessageW(window.hwnd(), WM_NULL, 0, 0);
  PostQuitMessage(0);
  RunMessageLoop(MessageLoopMode::Watching);
  ASSERT_EQ(list.entries.size(), 2u);
  EXPECT_FALSE(list.entries.back().released);
}

// Every loop translates: a key press posted to a window reaches it as WM_CHAR, whatever ends
// the loop.
TEST(RunMessageLoop, EveryModeTranslatesKeysIntoCharacters) {
  struct Case {
    const char* name;
    MessageLoopMode mode;
  };
  const Case cases[] = {{"plain", MessageLoopMode::Plain},
                        {"watching", MessageLoopMode::Watching},
                        {"window", MessageLoopMode::Window}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeWindowList list;
    std::wstring typed;
    test::TestWindow window(100, 100, WS_POPUP, 0, [&](HWND hwnd, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
      if (message != WM_CHAR) return std::nullopt;
      typed += static_cast<wchar_t>(wParam);
      // Each mode's own end: the quit for the plain loop, the last window for the others.
      if (c.mode == MessageLoopMode::Plain) PostQuitMessage(0);
      else DestroyWindow(hwnd);
      return 0;
    });
    list.entries.push_back({window.hwnd(), false});
    const UINT scanCode = MapVirtualKeyW('A', MAPVK_VK_TO_VSC);
    PostMessageW(window.hwnd(), WM_KEYDOWN, 'A', 1 | (static_cast<LPARAM>(scanCode) << 16));
    RunMessageLoop(c.mode, window.hwnd());
    EXPECT_EQ(typed, L"a");
    TakeQueuedQuit(nullptr);
  }
}

// A filter installed later is asked first; one that takes a message keeps it from the
// dispatch, one that claims it keeps it from the filters installed before it.
TEST(RunMessages, FiltersAreAskedNewestFirstAndTakeOrClaimWhatIsTheirs) {
  std::vector<std::string> trace;
  test::TestWindow window(100, 100, WS_POPUP, 0, [&](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
    if (message != WM_APP) return std::nullopt;
    trace.push_back("dispatched " + std::to_string(wParam));
    return 0;
  });
  const ScopedMessageFilter older([&](const MSG& m) {
    if (m.message != WM_APP) return FilterVerdict::Pass;
    trace.push_back("older " + std::to_string(m.wParam));
    return m.wParam == 3 ? FilterVerdict::Taken : FilterVerdict::Pass;
  });
  {
    const ScopedMessageFilter newer([&](const MSG& m) {
      if (m.message != WM_APP) return FilterVerdict::Pass;
      trace.push_back("newer " + std::to_string(m.wParam));
      if (m.wParam == 1) return FilterVerdict::Taken;
      if (m.wParam == 2) return FilterVerdict::Dispatch;
      return FilterVerdict::Pass;
    });
    for (WPARAM i = 1; i <= 3; ++i) PostMessageW(window.hwnd(), WM_APP, i, 0);
    PostQuitMessage(0);  // comes after the posted messages
    RunMessages({.finished = nullptr, .nested = false});
  }
  EXPECT_EQ(trace, (std::vector<std::string>{"newer 1", "newer 2", "dispatched 2", "newer 3", "older 3"}));

  // Gone with its scope: only the older filter is asked now.
  trace.clear();
  PostMessageW(window.hwnd(), WM_APP, 4, 0);
  PostQuitMessage(0);
  RunMessages({.finished = nullptr, .nested = false});
  EXPECT_EQ(trace, (std::vector<std::string>{"older 4", "dispatched 4"}));
}

}  // namespace
