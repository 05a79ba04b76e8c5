#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "support/test_windows.h"
#include "ui/core/library_fixture.h"
#include "ui/core/library_window.h"

namespace {

using LibraryWindowBinding = test::LibraryTest;

// Who sends a forged message: this thread, or another one, which stands for another process
// (a message from another thread arrives the same way).
enum class Sender { ThisThread, OtherThread };

LRESULT SendFrom(Sender sender, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (sender == Sender::ThisThread) return SendMessageW(window, message, wParam, lParam);
  std::atomic<bool> done{false};
  LRESULT answer = 0;
  std::thread other([&] {
    answer = SendMessageW(window, message, wParam, lParam);
    done = true;
  });
  test::PumpUntil([&] { return done.load(); }, 5000);
  other.join();
  return answer;
}

long CountOf(const std::vector<UINT>& messages, UINT message) {
  return static_cast<long>(std::count(messages.begin(), messages.end(), message));
}

// A window is bound at its own creation only: a WM_NCCREATE or WM_CREATE sent later, whatever
// its create parameters name, rebinds nothing and never reaches the form.
TEST_F(LibraryWindowBinding, ForgedCreationMessagesBindNothingAndReachNoForm) {
  test::TestForm first, second;
  ASSERT_TRUE(first.Create());
  ASSERT_TRUE(second.Create());
  const int firstIndex = first.registryIndex(), secondIndex = second.registryIndex();
  ASSERT_NE(firstIndex, secondIndex);
  ASSERT_EQ(CountOf(first.messages, WM_NCCREATE), 1);
  ASSERT_EQ(CountOf(first.messages, WM_CREATE), 1);

  struct Case {
    const char* what;
    Sender sender;
    UINT message;
  };
  const Case cases[] = {
      {"WM_NCCREATE from this thread", Sender::ThisThread, WM_NCCREATE},
      {"WM_NCCREATE from another thread", Sender::OtherThread, WM_NCCREATE},
      {"WM_CREATE from this thread", Sender::ThisThread, WM_CREATE},
      {"WM_CREATE from another thread", Sender::OtherThread, WM_CREATE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CREATESTRUCTW creation{};
    creation.lpCreateParams = reinterpret_cast<void*>(static_cast<intptr_t>(secondIndex));
    creation.cx = 16000;
    creation.cy = 16000;
    SendFrom(c.sender, first.window(), c.message, 0, reinterpret_cast<LPARAM>(&creation));
    EXPECT_EQ(RegistryIndexOf(first.window()), firstIndex);
    EXPECT_EQ(second.entry()->window, second.window());
    EXPECT_EQ(first.entry()->window, first.window());
    EXPECT_EQ(CountOf(first.messages, WM_NCCREATE), 1);
    EXPECT_EQ(CountOf(first.messages, WM_CREATE), 1);
  }
  // Both still answer through their own entries.
  first.messages.clear();
  second.messages.clear();
  SendMessageW(first.window(), WM_APP, 0, 0);
  SendMessageW(second.window(), WM_APP + 1, 0, 0);
  EXPECT_EQ(first.messages, std::vector<UINT>{WM_APP});
  EXPECT_EQ(second.messages, std::vector<UINT>{WM_APP + 1});
}

// A window of a library class made with CreateWindowExW directly, whatever parameter it
// passes, binds to no entry.
TEST_F(LibraryWindowBinding, AWindowNotMadeByTheLibraryIsNotBound) {
  test::TestForm form;
  ASSERT_TRUE(form.Create());
  wchar_t className[64] = {};
  ASSERT_GT(GetClassNameW(form.window(), className, 64), 0);
  HWND stranger = CreateWindowExW(0, className, L"", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr,
                                  GetModuleHandleW(nullptr),
                                  reinterpret_cast<void*>(static_cast<intptr_t>(form.registryIndex())));
  ASSERT_TRUE(stranger);
  EXPECT_EQ(RegistryIndexOf(stranger), 0);
  EXPECT_EQ(form.entry()->window, form.window());
  DestroyWindow(stranger);
  EXPECT_EQ(form.entry()->window, form.window()) << "its going releases nothing";
  EXPECT_FALSE(form.entry()->free);
}

}  // namespace
