#pragma once

#include <windows.h>

#include <cstdint>

#include "app/shell/event_args.h"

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
class UiTimer {
 public:
  UiTimer() = default;
  ~UiTimer() { Close(); }
  UiTimer(const UiTimer&) = delete;
  UiTimer& operator=(const UiTimer&) = delete;

  // 1 on success, 0 on failure (an interval below 1 just stops the timer). A timer id of 0
  // counts as 1. Starting a running timer stops it first.
  int Start(intptr_t userValue, int interval, UserRoutine routine, int waitMode = 0, int threadMode = 0,
            int timerId = 1);
  // 1 when a running timer was stopped, 0 when it was not running.
  int Stop();
  int GetInterval() const { return interval_; }
  bool IsRunning() const { return running_; }

 private:
  bool SetSystemTimer(int interval);
  bool KillSystemTimer();
  bool StartThread();
  int StopThread();
  void OnTick();
  void OnSystemTimer(UINT_PTR systemTimerId, DWORD time);
  void RunWorkerLoop();
  void Close() { Stop(); }
  void ClearFields();

  static void CALLBACK SystemTimerProc(HWND window, UINT message, UINT_PTR systemTimerId, DWORD time);
  static DWORD WINAPI WorkerEntry(void* self) noexcept;

  UINT_PTR systemTimerId_ = 0;
  bool running_ = false;
  int threadMode_ = 0;
  int waitMode_ = 0;
  UserRoutine routine_;
  int interval_ = 0;
  HANDLE workerThread_ = nullptr;
  HANDLE stopEvent_ = nullptr;  // wakes the worker from its waits
  int timerId_ = 0;
  intptr_t userValue_ = 0;
  uint64_t startCount_ = 0;  // tells a tick that its routine restarted the timer
};

// Waits for amount x unit while dispatching messages. Units: 0 and 4 milliseconds,
// 1 seconds, 2 minutes, 3 hours. Always true.
bool WaitPumpingMessages(int64_t amount, int unit);
// Mode 1 sleeps without processing messages; any other mode waits with messages flowing.
void TimerDelay(int64_t milliseconds, int mode);
// True when the handle was signalled; waits without processing messages. A time-out of 0
// or below means no limit.
bool WaitForHandle(HANDLE handle, int timeoutMs = 0);
// CreateThread with default security and stack; 0 on failure.
HANDLE CreateThreadAt(LPTHREAD_START_ROUTINE routine, void* parameter);
