#include "app/countdown/countdown_state.h"

namespace {

// Milliseconds to whole seconds, to the nearest; never below 0.
int64_t RoundedSeconds(int64_t ms) { return ms <= 0 ? 0 : (ms + kTickMs / 2) / kTickMs; }

// Milliseconds to the whole seconds they hold; never below 0.
int64_t WholeSeconds(int64_t ms) { return ms <= 0 ? 0 : ms / kTickMs; }

}  // namespace

void CountdownState::Start(int64_t seconds, int64_t nowMs) {
  if (phase_ == CountdownPhase::Running || phase_ == CountdownPhase::Paused) return;
  phase_ = CountdownPhase::Running;
  anchorMs_ = nowMs + (seconds < 0 ? 0 : seconds) * kTickMs;
  ++generation_;
}

void CountdownState::Pause(int64_t nowMs) {
  if (phase_ != CountdownPhase::Running) return;
  frozenSeconds_ = ShownSeconds(nowMs);
  phase_ = CountdownPhase::Paused;
}

void CountdownState::Continue(int64_t seconds, int64_t nowMs) {
  if (phase_ != CountdownPhase::Paused) return;
  phase_ = CountdownPhase::Running;
  anchorMs_ = nowMs + (seconds < 0 ? 0 : seconds) * kTickMs;
  ++generation_;
}

void CountdownState::Reset() {
  phase_ = CountdownPhase::Idle;
  anchorMs_ = 0;
  frozenSeconds_ = 0;
  ++generation_;
}

int64_t CountdownState::ShownSeconds(int64_t nowMs) const {
  switch (phase_) {
    case CountdownPhase::Running: return RoundedSeconds(anchorMs_ - nowMs);
    case CountdownPhase::Paused: return frozenSeconds_;
    case CountdownPhase::Finished: return RoundedSeconds(nowMs - anchorMs_);
    default: return 0;
  }
}

CountdownTick CountdownState::OnCountdownTick(int64_t nowMs) const {
  CountdownTick tick;
  if (phase_ == CountdownPhase::Paused) {
    tick.nextDelayMs = kTickMs;
    return tick;
  }
  if (phase_ != CountdownPhase::Running) return tick;
  tick.show = true;
  tick.seconds = ShownSeconds(nowMs);
  if (tick.seconds == 0) {
    tick.ends = true;
    return tick;
  }
  // Aimed at the boundary where the next second shows.
  tick.nextDelayMs = anchorMs_ - (tick.seconds - 1) * kTickMs - nowMs;
  return tick;
}

CountdownTick CountdownState::OnFinishedLook(int64_t nowMs) const {
  // Rounded, a pause that ended half a second or more into zero's second would show 1 at once
  // and aim the next tick a second further.
  return OvertimeShowing(WholeSeconds(nowMs - anchorMs_), nowMs);
}

CountdownTick CountdownState::OnOvertimeTick(int64_t nowMs) const {
  return OvertimeShowing(ShownSeconds(nowMs), nowMs);
}

CountdownTick CountdownState::OvertimeShowing(int64_t seconds, int64_t nowMs) const {
  CountdownTick tick;
  if (phase_ != CountdownPhase::Finished) return tick;
  tick.show = true;
  tick.seconds = seconds;
  // Aimed at the boundary where the next second shows.
  tick.nextDelayMs = anchorMs_ + (seconds + 1) * kTickMs - nowMs;
  return tick;
}

uint64_t CountdownState::BeginEnd() {
  if (phase_ == CountdownPhase::Running) phase_ = CountdownPhase::Ending;
  return generation_;
}

bool CountdownState::FinishEnd(uint64_t ticket) {
  if (phase_ != CountdownPhase::Ending || ticket != generation_) return false;
  phase_ = CountdownPhase::Finished;
  return true;
}
