#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "app/shell/event_args.h"
#include "app/shell/owned_handle.h"

// A periodic timer: on the user-interface thread through a window-less system timer, or on
// a worker thread of its own that starts the routine on a new thread at every tick. In the
// waiting variants the next interval is counted from the routine's end.
//
//   thread mode 0, wait mode 0: the routine gets the timer-procedure arguments
//                               [0, WM_TIMER, system timer id, time]
//   thread mode 0, wait mode 1: the routine gets [user value, timer id]
//   thread mode 1, wait mode 0: the routine runs on a new thread with [0] at every tick
//   thread mode 1, wait mode 1: the same, and the worker waits for it to end
//
// A timer belongs to its owner: it is neither copied nor moved, so no two objects ever
// share one running system timer or worker.
//
// A routine may run on after its tick, but never after its timer is gone: Stop and the
// destructor wait for the routine threads still running (answering messages other threads
// send meanwhile). A routine may stop, restart or destroy its own timer; Stop called on a
// routine thread of the timer waits for no routine, and the destructor never waits for the
// thread that calls it.
class UiTimer {
 public:
  UiTimer() = default;
  ~UiTimer();
  UiTimer(const UiTimer&) = delete;
  UiTimer& operator=(const UiTimer&) = delete;

  // 1 on success, 0 on failure (an interval below 1 just stops the timer). A timer id of 0
  // counts as 1. Starting a running timer stops it first (without waiting for its routines).
  int Start(intptr_t userValue, int interval, UserRoutine routine, int waitMode = 0, int threadMode = 0,
            int timerId = 1);
  // 1 when a running timer was stopped, 0 when it was not running.
  int Stop();
  int GetInterval() const { return interval_; }
  bool IsRunning() const { return running_; }

 private:
  int StopLocked();
  bool SetSystemTimer(int interval);
  bool KillSystemTimer();
  bool StartWorker();
  void StopWorker();
  void OnSystemTimer(UINT_PTR systemTimerId, DWORD time);
  void RunWorkerLoop();
  HANDLE StartRoutineThread();
  bool IsRoutineThread(DWORD threadId);
  void WaitForRoutineThreads();
  void ClearFields();

  static void CALLBACK SystemTimerProc(HWND window, UINT message, UINT_PTR systemTimerId, DWORD time);
  static DWORD WINAPI WorkerEntry(void* self) noexcept;

  // Start, Stop and the re-arming after a waiting tick; a routine thread may call them.
  std::mutex control_;
  UINT_PTR systemTimerId_ = 0;
  std::atomic<bool> running_{false};
  int threadMode_ = 0;
  int waitMode_ = 0;
  // Shared: a tick holds the routine it runs, which stays alive when the routine stops,
  // restarts or destroys the timer.
  std::shared_ptr<const UserRoutine> routine_;
  std::atomic<int> interval_{0};
  UniqueHandle workerThread_;
  UniqueHandle stopEvent_;  // wakes the worker from its waits
  int timerId_ = 0;
  intptr_t userValue_ = 0;
  // Points at this timer while one start runs; the start's end (stop, restart, destruction)
  // empties it, which tells a waiting tick to touch nothing of the timer after its routine.
  std::shared_ptr<UiTimer*> currentStart_;

  // The routine threads the workers started and have not yet seen end, with their ids.
  std::mutex routineThreadsLock_;
  std::vector<UniqueHandle> routineThreads_;
  std::vector<DWORD> routineThreadIds_;
};
