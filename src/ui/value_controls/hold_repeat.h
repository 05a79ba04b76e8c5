#pragma once

#include <windows.h>

#include "ui/controls/ui_control.h"

// The timer of a control's press-and-hold repeat: its ticks reach the control's OnTimer, and
// at most one runs, so a press that came without a release in between never leaves a second
// one behind. A plain value: taking a new control's values while none runs forgets it.
class HoldRepeat {
 public:
  // Starts afresh with the interval; a running repeat stops first.
  void Start(UiControl& control, int interval);
  void Stop(UiControl& control);
  // Whether a tick is this repeat's; a late tick of a stopped timer is not.
  bool IsTick(UINT_PTR timerId) const { return timerId != 0 && timerId == timer_; }
  // 0 while none runs.
  UINT_PTR TimerId() const { return timer_; }
  int Interval() const { return timer_ != 0 ? interval_ : 0; }

 private:
  UINT_PTR timer_ = 0;
  int interval_ = 0;
};
