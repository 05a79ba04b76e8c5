#include "ui/value_controls/hold_repeat.h"

void HoldRepeat::Start(UiControl& control, int interval) {
  Stop(control);
  timer_ = control.StartTimer(interval);
  interval_ = interval;
}

void HoldRepeat::Stop(UiControl& control) {
  if (timer_ != 0) control.StopTimer(timer_);
  timer_ = 0;
}
