#include "app/shell/threads.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

#include "app/shell/exception_boundary.h"
#include "app/shell/message_loop.h"
#include "app/shell/owned_handle.h"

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

WaitOutcome PumpedWait(HANDLE handle, uint64_t timeoutMs, OnQuit onQuit) {
  const DWORD handleCount = handle ? 1 : 0;
  const ULONGLONG start = GetTickCount64();
  // Once a quit is queued nothing more is dispatched here, and a queued quit would wake the
  // wait at once every time: from then on only messages sent from other threads wake it.
  bool quitQueued = false;
  for (;;) {
    if (onQuit == OnQuit::Return) {
      if (!quitQueued) quitQueued = DispatchUntilQuit();
      if (quitQueued) return WaitOutcome::QuitQueued;
    }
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

bool QuitQueued() {
  MSG msg;
  if (!PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) return false;
  PostQuitMessage(static_cast<int>(msg.wParam));
  return true;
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

// A running worker that the end stops, with a handle of the list's own to wait on.
struct StoppableWorker {
  uint64_t number = 0;
  std::function<void()> stop;
  std::shared_ptr<UniqueHandle> thread;
  DWORD limitMs = 0;
};

struct StoppableWorkers {
  std::mutex lock;
  std::vector<StoppableWorker> running;
  uint64_t lastNumber = 0;
  bool ending = false;
};

// Never destroyed: a worker let go at the end may still leave the list while the process ends.
StoppableWorkers& Stoppable() {
  static auto* workers = new StoppableWorkers;
  return *workers;
}

void Unlist(uint64_t number) {
  StoppableWorker leaving;  // what its stop holds goes outside the lock
  StoppableWorkers& workers = Stoppable();
  const std::lock_guard<std::mutex> guard(workers.lock);
  for (auto it = workers.running.begin(); it != workers.running.end(); ++it) {
    if (it->number != number) continue;
    leaving = std::move(*it);
    workers.running.erase(it);
    break;
  }
}

struct Work {
  std::function<void()> body;
  const char* routineName;
  uint64_t listed = 0;  // its number in the stoppable list; 0 when not there
};

DWORD WINAPI RunWork(void* parameter) noexcept {
  std::unique_ptr<Work> work(static_cast<Work*>(parameter));
  RunGuarded(work->routineName, work->body);
  if (work->listed) Unlist(work->listed);
  return 0;
}

}  // namespace

HANDLE StartWorker(std::function<void()> work, const char* routineName) {
  auto owned = std::make_unique<Work>(Work{std::move(work), routineName});
  HANDLE thread = StartThread(RunWork, owned.get());
  if (thread) owned.release();  // the worker owns it now
  return thread;
}

HANDLE StartStoppableWorker(std::function<void()> work, const char* routineName, std::function<void()> stop,
                            DWORD limitMs) {
  StoppableWorkers& workers = Stoppable();
  // Listed before it runs, so that an end from now on finds it; the lock keeps the end out until
  // it is.
  const std::lock_guard<std::mutex> guard(workers.lock);
  if (workers.ending) return nullptr;
  auto owned = std::make_unique<Work>(Work{std::move(work), routineName, ++workers.lastNumber});
  HANDLE thread = CreateThread(nullptr, 0, RunWork, owned.get(), CREATE_SUSPENDED, nullptr);
  if (!thread) return nullptr;
  HANDLE watched = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), thread, GetCurrentProcess(), &watched, SYNCHRONIZE, FALSE, 0)) {
    // Not to be waited for: the thread ends without running the work.
    owned->body = [] {};
    owned->listed = 0;
    owned.release();
    ResumeThread(thread);
    CloseHandle(thread);
    return nullptr;
  }
  workers.running.push_back({owned->listed, std::move(stop), std::make_shared<UniqueHandle>(watched), limitMs});
  owned.release();  // the worker owns it now
  ResumeThread(thread);
  return thread;
}

void StopWorkersForEnd() {
  std::vector<StoppableWorker> stopping;
  {
    StoppableWorkers& workers = Stoppable();
    const std::lock_guard<std::mutex> guard(workers.lock);
    if (workers.ending) return;
    workers.ending = true;
    stopping = workers.running;
  }
  for (const StoppableWorker& worker : stopping)
    if (worker.stop) RunGuarded("StopWorkersForEnd", worker.stop);
  // Every worker ends at once; each limit counts from the signal.
  const ULONGLONG signalled = GetTickCount64();
  for (const StoppableWorker& worker : stopping) {
    const ULONGLONG due = signalled + worker.limitMs, now = GetTickCount64();
    WaitForSingleObject(worker.thread->get(), now >= due ? 0 : static_cast<DWORD>(due - now));
  }
}

ScopedWorkersEndForTesting::ScopedWorkersEndForTesting() {
  StoppableWorkers& workers = Stoppable();
  const std::lock_guard<std::mutex> guard(workers.lock);
  endedBefore_ = workers.ending;
}

ScopedWorkersEndForTesting::~ScopedWorkersEndForTesting() {
  StoppableWorkers& workers = Stoppable();
  const std::lock_guard<std::mutex> guard(workers.lock);
  workers.ending = endedBefore_;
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
