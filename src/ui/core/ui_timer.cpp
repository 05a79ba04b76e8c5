#include "ui/core/ui_timer.h"

#include <map>
#include <memory>

#include "app/shell/threads.h"

namespace {

// Window-less system timers get their id from the system; the procedure finds its timer
// by that id. User-interface thread only.
std::map<UINT_PTR, UiTimer*>& SystemTimers() {
  static std::map<UINT_PTR, UiTimer*> timers;
  return timers;
}

DWORD WINAPI RunRoutineOnThread(void* parameter) noexcept {
  std::unique_ptr<UserRoutine> routine(static_cast<UserRoutine*>(parameter));
  CallRoutineWithArgs(*routine, EventArgs{0});
  return 0;
}

// Starts the routine on a thread of its own; the handle, or 0.
HANDLE StartRoutineThread(const UserRoutine& routine) {
  auto copy = std::make_unique<UserRoutine>(routine);
  HANDLE thread = CreateThreadAt(RunRoutineOnThread, copy.get());
  if (thread) copy.release();
  return thread;
}

}  // namespace

int UiTimer::Start(intptr_t userValue, int interval, UserRoutine routine, int waitMode, int threadMode,
                   int timerId) {
  if (interval < 1) {
    Stop();
    return 0;
  }
  if (running_) Stop();
  interval_ = interval;
  routine_ = std::move(routine);
  threadMode_ = threadMode;
  waitMode_ = waitMode;
  userValue_ = userValue;
  timerId_ = timerId == 0 ? 1 : timerId;
  ++startCount_;

  bool started = false;
  if (threadMode == 0 && (waitMode == 0 || waitMode == 1)) {
    started = SetSystemTimer(interval);
  } else if (threadMode == 1 && (waitMode == 0 || waitMode == 1)) {
    started = StartThread();
  }
  if (!started) {
    ClearFields();
    return 0;
  }
  running_ = true;
  return 1;
}

int UiTimer::Stop() {
  if (!running_) return 0;
  running_ = false;
  const int result = threadMode_ == 0 ? (KillSystemTimer() ? 1 : 0) : StopThread();
  ClearFields();
  return result;
}

void UiTimer::ClearFields() {
  timerId_ = 0;
  systemTimerId_ = 0;
  interval_ = 0;
  routine_ = nullptr;
  threadMode_ = 0;
  userValue_ = 0;
  waitMode_ = 0;
}

bool UiTimer::SetSystemTimer(int interval) {
  const UINT_PTR id = SetTimer(nullptr, 0, static_cast<UINT>(interval), &UiTimer::SystemTimerProc);
  if (id == 0) return false;
  systemTimerId_ = id;
  SystemTimers()[id] = this;
  return true;
}

bool UiTimer::KillSystemTimer() {
  if (systemTimerId_ == 0) return false;
  SystemTimers().erase(systemTimerId_);
  const bool killed = KillTimer(nullptr, systemTimerId_) != FALSE;
  systemTimerId_ = 0;
  return killed;
}

void CALLBACK UiTimer::SystemTimerProc(HWND, UINT, UINT_PTR systemTimerId, DWORD time) {
  auto found = SystemTimers().find(systemTimerId);
  if (found == SystemTimers().end()) {
    KillTimer(nullptr, systemTimerId);  // a tick that was already queued when its timer went
    return;
  }
  found->second->OnSystemTimer(systemTimerId, time);
}

void UiTimer::OnSystemTimer(UINT_PTR systemTimerId, DWORD time) {
  if (waitMode_ == 1) {
    OnTick();
    return;
  }
  CallRoutineWithArgs(routine_, EventArgs{0, static_cast<intptr_t>(WM_TIMER), static_cast<intptr_t>(systemTimerId),
                                          static_cast<intptr_t>(time)});
}

void UiTimer::OnTick() {
  KillSystemTimer();
  const uint64_t startCount = startCount_;
  // Copied: the routine may stop or restart this timer.
  const UserRoutine routine = routine_;
  CallRoutineWithArgs(routine, EventArgs{userValue_, timerId_});
  // The next interval counts from the routine's end, unless the routine stopped or
  // restarted the timer itself.
  if (running_ && startCount == startCount_ && !SetSystemTimer(interval_)) {
    running_ = false;
    ClearFields();
  }
}

bool UiTimer::StartThread() {
  stopEvent_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!stopEvent_) return false;
  workerThread_ = CreateThreadAt(&UiTimer::WorkerEntry, this);
  if (!workerThread_) {
    CloseHandle(stopEvent_);
    stopEvent_ = nullptr;
    return false;
  }
  return true;
}

int UiTimer::StopThread() {
  // The worker wakes from whatever it waits for and leaves its loop; a routine thread that
  // already runs is left to finish on its own.
  if (stopEvent_) SetEvent(stopEvent_);
  if (workerThread_) {
    WaitForSingleObject(workerThread_, INFINITE);
    CloseHandle(workerThread_);
    workerThread_ = nullptr;
  }
  if (stopEvent_) {
    CloseHandle(stopEvent_);
    stopEvent_ = nullptr;
  }
  return 1;
}

DWORD WINAPI UiTimer::WorkerEntry(void* self) noexcept {
  static_cast<UiTimer*>(self)->RunWorkerLoop();
  return 0;
}

// On the worker thread. The fields it reads are written by the user-interface thread only
// before the worker starts and after it has been joined.
void UiTimer::RunWorkerLoop() {
  for (;;) {
    if (WaitForSingleObject(stopEvent_, static_cast<DWORD>(interval_)) != WAIT_TIMEOUT) return;
    if (!routine_) continue;
    HANDLE routineThread = StartRoutineThread(routine_);
    if (!routineThread) {
      if (waitMode_ == 1) return;
      continue;
    }
    if (waitMode_ == 1) {
      HANDLE waits[] = {stopEvent_, routineThread};
      const DWORD woken = WaitForMultipleObjects(2, waits, FALSE, INFINITE);
      CloseHandle(routineThread);
      if (woken != WAIT_OBJECT_0 + 1) return;
    } else {
      CloseHandle(routineThread);
    }
  }
}

bool WaitPumpingMessages(int64_t amount, int unit) {
  int64_t multiplier = 1;
  switch (unit) {
    case 1: multiplier = 1000; break;
    case 2: multiplier = 60000; break;
    case 3: multiplier = 3600000; break;
    default: break;
  }
  if (amount > 0) PumpedWait(nullptr, static_cast<uint64_t>(amount) * static_cast<uint64_t>(multiplier));
  return true;
}

void TimerDelay(int64_t milliseconds, int mode) {
  if (mode == 1) {
    if (milliseconds > 0) Sleep(static_cast<DWORD>(milliseconds));
    return;
  }
  WaitPumpingMessages(milliseconds, 4);
}

bool WaitForHandle(HANDLE handle, int timeoutMs) {
  if (!handle) return false;
  return WaitForSingleObject(handle, timeoutMs <= 0 ? INFINITE : static_cast<DWORD>(timeoutMs)) == WAIT_OBJECT_0;
}

HANDLE CreateThreadAt(LPTHREAD_START_ROUTINE routine, void* parameter) {
  return CreateThread(nullptr, 0, routine, parameter, 0, nullptr);
}
