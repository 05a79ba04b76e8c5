#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

#include "app/shell/threads.h"
#include "support/debug_output_capture.h"
#include "support/test_windows.h"
#include "support/waits.h"

namespace {

DWORD WINAPI ReturnAtOnce(void*) { return 0; }

DWORD WINAPI WaitForEvent(void* event) {
  WaitForSingleObject(static_cast<HANDLE>(event), INFINITE);
  return 0;
}

DWORD WINAPI WorkBriefly(void*) {
  test::SpendRealTime(150);
  return 0;
}

// A worker that runs until the test lets it go.
class BlockedWorker {
 public:
  BlockedWorker() : release_(CreateEventW(nullptr, TRUE, FALSE, nullptr)), thread_(StartThread(WaitForEvent, release_)) {}
  ~BlockedWorker() {
    SetEvent(release_);
    KillThread(thread_);
    CloseHandle(release_);
  }
  HANDLE thread() const { return thread_; }

 private:
  HANDLE release_;
  HANDLE thread_;
};

ULONGLONG ThreadCpuMs() {
  FILETIME created, exited, kernel, user;
  GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
  auto ms = [](FILETIME t) { return ((ULONGLONG{t.dwHighDateTime} << 32) | t.dwLowDateTime) / 10000; };
  return ms(kernel) + ms(user);
}

bool QuitIsQueued(WPARAM* exitCode) {
  MSG msg;
  if (!PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) return false;
  *exitCode = msg.wParam;
  return true;
}

TEST(WaitWithMessages, AnEndedThreadIsSignalledAtOnce) {
  HANDLE thread = StartThread(ReturnAtOnce, nullptr);
  ASSERT_NE(thread, nullptr);
  WaitForSingleObject(thread, INFINITE);
  const ULONGLONG start = GetTickCount64();
  EXPECT_TRUE(WaitWithMessages(thread, 100));
  EXPECT_LT(GetTickCount64() - start, 50u);
  KillThread(thread);
}

TEST(WaitWithMessages, WithoutLimitReturnsWhenTheThreadEnds) {
  HANDLE thread = StartThread(WorkBriefly, nullptr);
  const ULONGLONG start = GetTickCount64();
  EXPECT_TRUE(WaitWithMessages(thread));
  EXPECT_GE(GetTickCount64() - start, 100u);
  KillThread(thread);
}

TEST(WaitWithMessages, TimesOutWhileMessagesKeepFlowingAndLeavesQuitQueued) {
  BlockedWorker worker;
  int ticks = 0;
  test::TestWindow window(100, 100, WS_POPUP, 0, [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message != WM_TIMER) return std::nullopt;
    if (++ticks == 3) PostQuitMessage(42);  // a handler asks to quit in the middle of the wait
    return 0;
  });
  SetTimer(window.hwnd(), 1, 10, nullptr);

  const ULONGLONG start = GetTickCount64();
  const ULONGLONG cpuBefore = ThreadCpuMs();
  EXPECT_FALSE(WaitWithMessages(worker.thread(), 200));
  const ULONGLONG elapsed = GetTickCount64() - start;
  EXPECT_LT(ThreadCpuMs() - cpuBefore, 50u) << "the wait spins while the quit is queued";
  KillTimer(window.hwnd(), 1);

  EXPECT_GE(elapsed, 190u);
  EXPECT_LT(elapsed, 600u);
  EXPECT_EQ(ticks, 3);  // nothing after the quit is dispatched
  WPARAM code = 0;
  ASSERT_TRUE(QuitIsQueued(&code));
  EXPECT_EQ(code, 42u);
}

TEST(WaitWithMessages, ANullHandleFailsAtOnce) { EXPECT_FALSE(WaitWithMessages(nullptr, 1000)); }

TEST(PumpedWait, WithoutAHandleWaitsForTheTime) {
  const ULONGLONG start = GetTickCount64();
  EXPECT_EQ(PumpedWait(nullptr, 100), WaitOutcome::TimedOut);
  EXPECT_GE(GetTickCount64() - start, 95u);
}

// A wait that must act on the program's end itself returns at a quit, queued before the wait or
// by a handler during it, and leaves it queued; the default wait waits on.
TEST(PumpedWait, AskedToReturnAtAQuitDoesSoAndLeavesItQueued) {
  BlockedWorker worker;
  test::TestWindow window(100, 100, WS_POPUP, 0, [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message != WM_APP) return std::nullopt;
    PostQuitMessage(7);
    return 0;
  });
  for (bool queuedBefore : {true, false}) {
    SCOPED_TRACE(queuedBefore ? "queued before the wait" : "queued by a handler during it");
    if (queuedBefore) PostQuitMessage(7);
    else PostMessageW(window.hwnd(), WM_APP, 0, 0);
    EXPECT_EQ(QuitQueued(), queuedBefore);
    ULONGLONG start = GetTickCount64();
    EXPECT_EQ(PumpedWait(worker.thread(), 10000, OnQuit::Return), WaitOutcome::QuitQueued);
    EXPECT_LT(GetTickCount64() - start, 1000u);
    EXPECT_TRUE(QuitQueued());
    start = GetTickCount64();
    EXPECT_EQ(PumpedWait(worker.thread(), 200), WaitOutcome::TimedOut);
    EXPECT_GE(GetTickCount64() - start, 190u);
    WPARAM code = 0;
    ASSERT_TRUE(QuitIsQueued(&code));
    EXPECT_EQ(code, 7u);
    EXPECT_FALSE(QuitQueued());
  }
}

TEST(DispatchPendingMessages, DispatchesEverythingBeforeQuitAndKeepsQuit) {
  int seen = 0;
  test::TestWindow window(100, 100, WS_POPUP, 0, [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message != WM_APP) return std::nullopt;
    ++seen;
    return 0;
  });
  for (int i = 0; i < 3; ++i) PostMessageW(window.hwnd(), WM_APP, 0, 0);
  PostQuitMessage(3);
  DispatchPendingMessages();
  EXPECT_EQ(seen, 3);
  WPARAM code = 0;
  EXPECT_TRUE(QuitIsQueued(&code));
  EXPECT_EQ(code, 3u);
}

TEST(RunWorkerAndWait, HandsOverTheResultAfterTheWorkerEndedWhileWindowsStayAlive) {
  std::atomic<bool> handled{false};
  test::TestWindow window(100, 100, WS_POPUP, 0, [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message != WM_APP) return std::nullopt;
    handled = true;
    return 0;
  });
  std::string result;
  const HWND target = window.hwnd();
  ASSERT_TRUE(RunWorkerAndWait([&] {
    // The waiting thread handles its messages meanwhile.
    PostMessageW(target, WM_APP, 0, 0);
    test::WaitFor([&] { return handled.load(); }, 10000);
    result = "2.02";
  }));
  EXPECT_EQ(result, "2.02");
  EXPECT_TRUE(handled);
}

TEST(RunWorkerAndWait, WorkThatThrowsIsReportedAndTheWaitEnds) {
  test::DebugOutputCapture output;
  bool ranBefore = false;
  EXPECT_TRUE(RunWorkerAndWait([&] {
    ranBefore = true;
    throw std::runtime_error("no network");
  }));
  EXPECT_TRUE(ranBefore);
  EXPECT_EQ(output.Text(), "RunWorkerAndWait worker: exception escaped: no network\n");
}

struct SendingThread {
  HWND target;
  HANDLE go;
  LRESULT answer = 0;
};

DWORD WINAPI SendThenEnd(void* parameter) {
  auto* sending = static_cast<SendingThread*>(parameter);
  WaitForSingleObject(sending->go, INFINITE);
  sending->answer = SendMessageW(sending->target, WM_APP, 0, 0);
  return 0;
}

TEST(WaitAnsweringSentMessages, AnswersAThreadThatSendsBeforeItEndsAndLeavesPostedMessagesQueued) {
  int sent = 0, posted = 0;
  test::TestWindow window(100, 100, WS_POPUP, 0, [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message == WM_APP) return ++sent, 77;
    if (message == WM_APP + 1) return ++posted, 0;
    return std::nullopt;
  });
  PostMessageW(window.hwnd(), WM_APP + 1, 0, 0);
  SendingThread sending{window.hwnd(), CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  HANDLE thread = StartThread(SendThenEnd, &sending);
  ASSERT_NE(thread, nullptr);
  SetEvent(sending.go);
  EXPECT_TRUE(WaitAnsweringSentMessages(thread));
  EXPECT_EQ(sent, 1);
  EXPECT_EQ(sending.answer, 77);
  EXPECT_EQ(posted, 0);
  DispatchPendingMessages();
  EXPECT_EQ(posted, 1);
  KillThread(thread);
  CloseHandle(sending.go);
  EXPECT_FALSE(WaitAnsweringSentMessages(nullptr));
}

TEST(WaitPumpingMessages, WaitsWithWindowsResponsive) {
  int handled = 0;
  test::TestWindow window(50, 50, WS_POPUP, 0, [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message != WM_APP) return std::nullopt;
    ++handled;
    return 0;
  });
  PostMessageW(window.hwnd(), WM_APP, 0, 0);
  ULONGLONG start = GetTickCount64();
  EXPECT_TRUE(WaitPumpingMessages(0, WaitUnit::Milliseconds));
  EXPECT_LT(GetTickCount64() - start, 50u);
  start = GetTickCount64();
  EXPECT_TRUE(WaitPumpingMessages(1, WaitUnit::Seconds));
  EXPECT_GE(GetTickCount64() - start, 950u);
  EXPECT_EQ(handled, 1);
}

}  // namespace
