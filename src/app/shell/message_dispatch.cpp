#include "app/shell/message_dispatch.h"

#include <mutex>
#include <vector>

namespace {

constexpr UINT kSystemTimer = 0x118;  // WM_SYSTIMER: the caret's; carries no routine of ours

struct RoutineTimer {
  HWND window;
  UINT_PTR id;
  TIMERPROC routine;
};

// A few timers at a time: a list is quicker than a map.
std::mutex& TimersLock() {
  static std::mutex lock;
  return lock;
}
std::vector<RoutineTimer>& Timers() {
  static std::vector<RoutineTimer> timers;
  return timers;
}

TIMERPROC NotedRoutine(HWND window, UINT_PTR id) {
  std::lock_guard<std::mutex> hold(TimersLock());
  for (const RoutineTimer& timer : Timers())
    if (timer.window == window && timer.id == id) return timer.routine;
  return nullptr;
}

bool IsBirthOrDeath(UINT message) {
  return message == WM_NCCREATE || message == WM_CREATE || message == WM_DESTROY || message == WM_NCDESTROY;
}

}  // namespace

UINT_PTR SetRoutineTimer(HWND window, UINT_PTR id, UINT interval, TIMERPROC routine) {
  const UINT_PTR set = SetTimer(window, id, interval, routine);
  if (set == 0 || !routine) return set;
  // With a window the id is the caller's, and SetTimer answers 1.
  const UINT_PTR noted = window ? id : set;
  std::lock_guard<std::mutex> hold(TimersLock());
  for (RoutineTimer& timer : Timers()) {
    if (timer.window == window && timer.id == noted) {
      timer.routine = routine;  // SetTimer replaced the earlier timer of this id
      return set;
    }
  }
  Timers().push_back({window, noted, routine});
  return set;
}

bool KillRoutineTimer(HWND window, UINT_PTR id) {
  {
    std::lock_guard<std::mutex> hold(TimersLock());
    std::vector<RoutineTimer>& timers = Timers();
    for (auto at = timers.begin(); at != timers.end(); ++at) {
      if (at->window == window && at->id == id) {
        timers.erase(at);
        break;
      }
    }
  }
  return KillTimer(window, id) != FALSE;
}

LRESULT DispatchQueuedMessage(const MSG& message) {
  if (message.message == WM_TIMER && message.lParam != 0) {
    // The system hands the routine in its own form (the test platform a handle of its own),
    // so the routine that runs is the one noted, never the one the message names.
    TIMERPROC routine = NotedRoutine(message.hwnd, message.wParam);
    if (!routine) return 0;
    routine(message.hwnd, WM_TIMER, message.wParam, GetTickCount());
    return 0;
  }
  if (message.message == kSystemTimer && message.lParam != 0) return 0;
  if (IsBirthOrDeath(message.message)) return 0;  // the system sends these, it never posts them
  return DispatchMessageW(&message);
}
