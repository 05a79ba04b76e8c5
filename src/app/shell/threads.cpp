#include "app/shell/threads.h"

#include <algorithm>
#include <memory>

#include "app/shell/exception_boundary.h"
#include "app/shell/message_loop.h"

HANDLE StartThread(LPTHREAD_START_ROUTINE routine, void* parameter, DWORD* threadId) {
  return CreateThread(nullptr, 0, routine, parameter, 0, threadId);
}

namespace {

// Dispatches what is queued; true when it stopped at a WM_QUIT, which it leaves queued.
bool DispatchUntilQuit() {
  MSG msg;
  // Taken at once: a look without removing first can stall in the test platform's queue under a
  // storm of posted messages from another process.
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      return true;
    }
    DispatchThroughFilters(msg);
  }
  return false;
}

}  // namespace

WaitOutcome PumpedWait(HANDLE handle, uint64_t timeoutMs) {
  const DWORD handleCount = handle ? 1 : 0;
  const ULONGLONG start = GetTickCount64();
  // Once a quit is queued nothing more is dispatched here, and a queued quit would wake the
  // wait at once every time: from then on only messages sent from other threads wake it.
  bool quitQueued = false;
  for (;;) {
    DWORD remaining = INFINITE;
    if (timeoutMs != kNoTimeLimit) {
      const ULONGLONG elapsed = GetTickCount64() - start;
      remaining = elapsed >= timeoutMs ? 0 : static_cast<DWORD>(std::min<uint64_t>(timeoutMs - elapsed, INFINITE - 1));
    }
    RunQueueEmptyRoutine();
    // QS_ALLINPUT includes messages sent from other threads, so they never wait for us.
    const DWORD wakeMask = quitQueued ? QS_SENDMESSAGE : QS_ALLINPUT;
    const DWORD result = MsgWaitForMultipleObjects(handleCount, handle ? &handle : nullptr, FALSE, remaining, wakeMask);
    if (quitQueued) {
      MSG msg;
      PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);  // answers the sent ones only
    } else {
      quitQueued = DispatchUntilQuit();
    }
    if (handle && result == WAIT_OBJECT_0) return WaitOutcome::Signalled;
    if (result == WAIT_TIMEOUT) return WaitOutcome::TimedOut;
    if (result != WAIT_OBJECT_0 + handleCount) return WaitOutcome::Failed;
    if (timeoutMs != kNoTimeLimit && GetTickCount64() - start >= timeoutMs) return WaitOutcome::TimedOut;
  }
}

bool WaitAnsweringSentMessages(HANDLE handle) {
  if (!handle) return false;
  for (;;) {
    RunQueueEmptyRoutine();
    const DWORD result = MsgWaitForMultipleObjects(1, &handle, FALSE, INFINITE, QS_SENDMESSAGE);
    if (result == WAIT_OBJECT_0) return true;
    if (result != WAIT_OBJECT_0 + 1) return false;
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);  // answers the sent ones only
  }
}

bool WaitWithMessages(HANDLE handle, uint64_t timeoutMs) {
  if (!handle) {
    DispatchPendingMessages();
    return false;
  }
  return PumpedWait(handle, timeoutMs == 0 ? kNoTimeLimit : timeoutMs) == WaitOutcome::Signalled;
}

void KillThread(HANDLE thread) {
  if (!thread) return;
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
}

namespace {

struct Work {
  std::function<void()> body;
  const char* routineName;
};

DWORD WINAPI RunWork(void* parameter) noexcept {
  std::unique_ptr<Work> work(static_cast<Work*>(parameter));
  RunGuarded(work->routineName, work->body);
  return 0;
}

}  // namespace

HANDLE StartWorker(std::function<void()> work, const char* routineName) {
  auto owned = std::make_unique<Work>(Work{std::move(work), routineName});
  HANDLE thread = StartThread(RunWork, owned.get());
  if (thread) owned.release();  // the worker owns it now
  return thread;
}

bool RunWorkerAndWait(std::function<void()> work) {
  HANDLE thread = StartWorker(std::move(work), "RunWorkerAndWait worker");
  if (!thread) return false;
  WaitWithMessages(thread);
  KillThread(thread);
  return true;
}

void DispatchPendingMessages() {
  DispatchUntilQuit();
  RunQueueEmptyRoutine();
}

bool IsWindowAlive(HWND window) { return IsWindow(window) != FALSE; }

bool WaitPumpingMessages(int64_t amount, WaitUnit unit) {
  int64_t multiplier = 1;
  switch (unit) {
    case WaitUnit::Seconds: multiplier = 1000; break;
    case WaitUnit::Minutes: multiplier = 60000; break;
    case WaitUnit::Hours: multiplier = 3600000; break;
    case WaitUnit::Milliseconds: break;
  }
  if (amount > 0) PumpedWait(nullptr, static_cast<uint64_t>(amount) * static_cast<uint64_t>(multiplier));
  return true;
}

void TimerDelay(int64_t milliseconds, int mode) {
  if (mode == 1) {
    if (milliseconds > 0) Sleep(static_cast<DWORD>(milliseconds));
    return;
  }
  WaitPumpingMessages(milliseconds);
}

bool WaitForHandle(HANDLE handle, int timeoutMs) {
  if (!handle) return false;
  return WaitForSingleObject(handle, timeoutMs <= 0 ? INFINITE : static_cast<DWORD>(timeoutMs)) == WAIT_OBJECT_0;
}
