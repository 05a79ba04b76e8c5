// An exception in a routine that the system calls stops at that routine's boundary: it is
// reported and the program goes on. In the 32-bit program an exception that reached a system
// frame would end the process, so there a missing boundary fails these tests by the crash.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <stdexcept>

#include "app/settings/window_shadow.h"
#include "app/shell/threads.h"
#include "support/debug_output_capture.h"
#include "support/test_windows.h"
#include "ui/core/library_fixture.h"
#include "ui/core/ui_library.h"
#include "ui/core/ui_timer.h"

namespace {

// While set, this thread's next allocation fails as it would with the memory used up. Only
// the one: the report of the failure may allocate (the tests' capture of it does).
thread_local bool t_failNextAllocation = false;

}  // namespace

// The default operator delete frees with free(), so this pairs with it.
void* operator new(std::size_t size) {
  if (t_failNextAllocation) {
    t_failNextAllocation = false;
    throw std::bad_alloc();
  }
  if (void* block = std::malloc(size ? size : 1)) return block;
  throw std::bad_alloc();
}

namespace {

class ThrowingForm : public test::TestForm {
 public:
  intptr_t WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_APP + 1) throw std::runtime_error("the form failed");
    return TestForm::WindowProc(window, message, wParam, lParam);
  }
};

using CallbackBoundaries = test::LibraryTest;

TEST_F(CallbackBoundaries, AWindowProcedureReportsAndItsWindowGoesOn) {
  test::DebugOutputCapture output;
  ThrowingForm form;
  ASSERT_TRUE(form.Create());
  // Dispatched from the queue, as the system delivers a posted message.
  PostMessageW(form.window(), WM_APP + 1, 0, 0);
  DispatchPendingMessages();
  EXPECT_EQ(output.Text(), "LibraryWindowProcedure: exception escaped: the form failed\n");
  SendMessageW(form.window(), WM_APP, 0, 0);
  EXPECT_NE(std::find(form.messages.begin(), form.messages.end(), static_cast<UINT>(WM_APP)), form.messages.end());
}

TEST_F(CallbackBoundaries, AControlTimerRoutineReportsAndTheTimerTicksOn) {
  test::DebugOutputCapture output;
  int calls = 0;
  UiTimer timer;
  timer.Start(0, 20, [&](const EventArgs&) -> intptr_t {
    ++calls;
    throw std::runtime_error("the tick failed");
  });
  EXPECT_TRUE(test::PumpUntil([&] { return calls >= 2; }, 5000)) << "a second tick after the first one threw";
  timer.Stop();
  EXPECT_TRUE(output.Contains("UiTimer routine: exception escaped: the tick failed\n")) << output.Text();
}

TEST_F(CallbackBoundaries, AThreadRoutineReportsAndItsWaiterGoesOn) {
  test::DebugOutputCapture output;
  std::atomic<bool> ran{false};
  EXPECT_TRUE(RunWorkerAndWait([&] {
    ran = true;
    throw std::runtime_error("the worker failed");
  }));
  EXPECT_TRUE(ran);
  EXPECT_EQ(output.Text(), "RunWorkerAndWait worker: exception escaped: the worker failed\n");
  bool again = false;
  EXPECT_TRUE(RunWorkerAndWait([&] { again = true; }));
  EXPECT_TRUE(again);
}

// Showing the window draws its shadow for the first time, which decodes the built-in picture:
// when an allocation fails, it fails inside the shadow's subclass procedure.
TEST_F(CallbackBoundaries, TheShadowSubclassReportsAFailedDrawingAndTheWindowGoesOn) {
  test::DebugOutputCapture output;
  test::TestWindow target(300, 200, WS_POPUP);
  SetWindowPos(target.hwnd(), nullptr, 100, 100, 300, 200, SWP_NOZORDER | SWP_NOACTIVATE);
  ASSERT_TRUE(SetWindowShadow(target.hwnd(), 0, 10));
  t_failNextAllocation = true;
  ShowWindow(target.hwnd(), SW_SHOWNA);
  EXPECT_FALSE(t_failNextAllocation) << "the shadow allocated while it was drawn";
  t_failNextAllocation = false;
  EXPECT_EQ(output.Text(), "ShadowedWindowProc: exception escaped: std::bad_alloc\n");
  EXPECT_TRUE(IsWindowVisible(target.hwnd()));

  SetWindowPos(target.hwnd(), nullptr, 0, 0, 400, 250, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  HWND shadow = GetWindowShadow(target.hwnd());
  ASSERT_TRUE(shadow);
  RECT rect{};
  GetWindowRect(shadow, &rect);
  EXPECT_EQ(rect.right - rect.left, 420);
  EXPECT_EQ(rect.bottom - rect.top, 270);
  EXPECT_TRUE(IsWindowVisible(shadow));
}

}  // namespace
