#pragma once

#include <windows.h>

// Another process can post any message to a window of ours, and a WM_TIMER whose lParam
// names a routine makes DispatchMessage call that routine: Windows checks the routine was
// registered, the test platform does not. Every loop of the program dispatches through here.

// SetTimer and KillTimer with a routine, noted so that a tick of such a timer can be told from
// a forged one. A timer with no window gets its id from the system, as with SetTimer.
UINT_PTR SetRoutineTimer(HWND window, UINT_PTR id, UINT interval, TIMERPROC routine);
bool KillRoutineTimer(HWND window, UINT_PTR id);

// Dispatches a message taken from the queue, as DispatchMessageW does, except:
// - a WM_TIMER that carries a routine runs the routine noted for its window and id, never the
//   one the message names; with no such timer it is dropped;
// - a WM_SYSTIMER that carries a routine, and a posted message that the system only sends at
//   a window's birth or death, are dropped.
// Answers what the window procedure answered, 0 for a dropped message.
LRESULT DispatchQueuedMessage(const MSG& message);
