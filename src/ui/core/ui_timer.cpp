#include "ui/core/ui_timer.h"

#include "app/shell/exception_boundary.h"
#include "app/shell/message_dispatch.h"
#include "app/shell/threads.h"
#include "ui/core/windowless_timers.h"

namespace {

// User-interface thread only.
WindowlessTimers<UiTimer*>& SystemTimers() {
  static WindowlessTimers<UiTimer*> timers;
  return timers;
}

// A routine that throws skips its tick only: a waiting timer still re-arms after it.
void CallTimerRoutine(const UserRoutine& routine, const EventArgs& args) {
  CallGuarded("UiTimer routine", 0, [&] { return CallRoutineWithArgs(routine, args); });
}

DWORD WINAPI RunRoutineOnThread(void* parameter) noexcept {
  std::unique_ptr<std::shared_ptr<const UserRoutine>> routine(
      static_cast<std::shared_ptr<const UserRoutine>*>(parameter));
  RunGuarded("UiTimer routine thread", [&] { CallRoutineWithArgs(**routine, EventArgs{0}); });
  return 0;
}

}  // namespace

UiTimer::~UiTimer() {
  {
    std::lock_guard<std::mutex> lock(control_);
    StopLocked();
  }
  WaitForRoutineThreads();
}

int UiTimer::Start(intptr_t userValue, int interval, UserRoutine routine, int waitMode, int threadMode,
                   int timerId) {
  std::lock_guard<std::mutex> lock(control_);
  StopLocked();
  if (interval < 1) return 0;
  interval_ = interval;
  routine_ = std::make_shared<const UserRoutine>(std::move(routine));
  threadMode_ = threadMode;
  waitMode_ = waitMode;
  userValue_ = userValue;
  timerId_ = timerId == 0 ? 1 : timerId;

  bool started = false;
  if (threadMode == 0 && (waitMode == 0 || waitMode == 1)) {
    started = SetSystemTimer(interval);
  } else if (threadMode == 1 && (waitMode == 0 || waitMode == 1)) {
    started = StartWorker();
  }
  if (!started) {
    ClearFields();
    return 0;
  }
  currentStart_ = std::make_shared<UiTimer*>(this);
  running_ = true;
  return 1;
}

int UiTimer::Stop() {
  int result = 0;
  {
    std::lock_guard<std::mutex> lock(control_);
    result = StopLocked();
  }
  // Routines that stop their own timer wait for none: two of them would wait for each other.
  if (!IsRoutineThread(GetCurrentThreadId())) WaitForRoutineThreads();
  return result;
}

int UiTimer::StopLocked() {
  if (!running_) return 0;
  running_ = false;
  *currentStart_ = nullptr;
  currentStart_.reset();
  int result = 1;
  if (threadMode_ != 0) {
    StopWorker();
  } else if (systemTimerId_ != 0) {  // none is set while a waiting timer's routine runs
    if (!KillSystemTimer()) result = 0;
  }
  ClearFields();
  return result;
}

void UiTimer::ClearFields() {
  timerId_ = 0;
  systemTimerId_ = 0;
  interval_ = 0;
  routine_.reset();
  threadMode_ = 0;
  userValue_ = 0;
  waitMode_ = 0;
}

bool UiTimer::SetSystemTimer(int interval) {
  const UINT_PTR id = SystemTimers().Start(this, static_cast<UINT>(interval), &UiTimer::SystemTimerProc);
  if (id == 0) return false;
  systemTimerId_ = id;
  return true;
}

bool UiTimer::KillSystemTimer() {
  if (systemTimerId_ == 0) return false;
  const bool killed = SystemTimers().Stop(systemTimerId_);
  systemTimerId_ = 0;
  return killed;
}

void CALLBACK UiTimer::SystemTimerProc(HWND, UINT, UINT_PTR systemTimerId, DWORD time) {
  RunGuarded("UiTimer::SystemTimerProc", [&] {
    if (const std::optional<UiTimer*> timer = SystemTimers().OwnerOfTick(systemTimerId))
      (*timer)->OnSystemTimer(systemTimerId, time);
  });
}

// After the routine only the locals are read: the routine may have stopped, restarted or
// destroyed this timer.
void UiTimer::OnSystemTimer(UINT_PTR systemTimerId, DWORD time) {
  const std::shared_ptr<const UserRoutine> routine = routine_;
  if (!routine) return;
  if (waitMode_ != 1) {
    CallTimerRoutine(*routine, EventArgs{0, static_cast<intptr_t>(WM_TIMER), static_cast<intptr_t>(systemTimerId),
                                         static_cast<intptr_t>(time)});
    return;
  }
  KillSystemTimer();
  const std::shared_ptr<UiTimer*> start = currentStart_;
  CallTimerRoutine(*routine, EventArgs{userValue_, timerId_});
  // The next interval counts from the routine's end, unless the routine ended this start.
  UiTimer* timer = *start;
  if (!timer) return;
  std::lock_guard<std::mutex> lock(timer->control_);
  if (!timer->SetSystemTimer(timer->interval_)) timer->StopLocked();
}

bool UiTimer::StartWorker() {
  stopEvent_.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!stopEvent_) return false;
  workerThread_.Reset(StartThread(&UiTimer::WorkerEntry, this));
  if (!workerThread_) {
    stopEvent_.Reset();
    return false;
  }
  return true;
}

void UiTimer::StopWorker() {
  // The worker wakes from whatever it waits for and leaves its loop; a routine thread that
  // already runs is waited for by Stop or the destructor, outside the control lock.
  if (stopEvent_) SetEvent(stopEvent_.get());
  if (workerThread_) {
    WaitForSingleObject(workerThread_.get(), INFINITE);
    workerThread_.Reset();
  }
  stopEvent_.Reset();
}

DWORD WINAPI UiTimer::WorkerEntry(void* self) noexcept {
  RunGuarded("UiTimer worker", [self] { static_cast<UiTimer*>(self)->RunWorkerLoop(); });
  return 0;
}

// On the worker thread. The fields it reads are written under the control lock only before
// the worker starts and after it has been joined.
void UiTimer::RunWorkerLoop() {
  for (;;) {
    if (WaitForSingleObject(stopEvent_.get(), static_cast<DWORD>(interval_)) != WAIT_TIMEOUT) return;
    if (!*routine_) continue;
    HANDLE routineThread = StartRoutineThread();
    if (!routineThread) {
      if (waitMode_ == 1) return;
      continue;
    }
    if (waitMode_ == 1) {
      HANDLE waits[] = {stopEvent_.get(), routineThread};
      if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0 + 1) return;
    }
  }
}

// On the worker thread. Only the worker adds and prunes the list (while Stop and the
// destructor wait on copies of its handles), so the handle it answers stays valid.
HANDLE UiTimer::StartRoutineThread() {
  auto routine = std::make_unique<std::shared_ptr<const UserRoutine>>(routine_);
  std::lock_guard<std::mutex> lock(routineThreadsLock_);
  for (std::size_t i = routineThreads_.size(); i-- > 0;) {
    if (WaitForSingleObject(routineThreads_[i].get(), 0) != WAIT_OBJECT_0) continue;
    routineThreads_.erase(routineThreads_.begin() + static_cast<std::ptrdiff_t>(i));
    routineThreadIds_.erase(routineThreadIds_.begin() + static_cast<std::ptrdiff_t>(i));
  }
  // Recorded before the routine can call Stop: that Stop joins this worker first.
  DWORD threadId = 0;
  HANDLE thread = StartThread(RunRoutineOnThread, routine.get(), &threadId);
  if (!thread) return nullptr;
  routine.release();  // the routine thread owns it now
  routineThreads_.emplace_back(thread);
  routineThreadIds_.push_back(threadId);
  return thread;
}

// Only a thread still running counts: the id of one that ended may be given to another.
bool UiTimer::IsRoutineThread(DWORD threadId) {
  std::lock_guard<std::mutex> lock(routineThreadsLock_);
  for (std::size_t i = 0; i < routineThreads_.size(); ++i) {
    if (routineThreadIds_[i] == threadId && WaitForSingleObject(routineThreads_[i].get(), 0) == WAIT_TIMEOUT) return true;
  }
  return false;
}

// Waits on copies of the handles: a routine may restart the timer meanwhile, and the new
// worker prunes the list.
void UiTimer::WaitForRoutineThreads() {
  std::vector<UniqueHandle> copies;
  {
    std::lock_guard<std::mutex> lock(routineThreadsLock_);
    const HANDLE process = GetCurrentProcess();
    for (std::size_t i = 0; i < routineThreads_.size(); ++i) {
      if (routineThreadIds_[i] == GetCurrentThreadId()) continue;  // a routine destroying its timer
      HANDLE copy = nullptr;
      if (DuplicateHandle(process, routineThreads_[i].get(), process, &copy, SYNCHRONIZE, FALSE, 0)) copies.emplace_back(copy);
    }
  }
  for (const UniqueHandle& copy : copies) WaitAnsweringSentMessages(copy.get());
}
