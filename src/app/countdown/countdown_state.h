#pragma once

#include <cstdint>

// The countdown's state, apart from any window. Times are milliseconds of the monotonic
// clock (CountdownClock); while running, the state holds the deadline, so that late timer
// messages or a change of the wall clock never shift the countdown.
//
//   phase      shown seconds                 left by
//   Idle       (the preset, not held here)   Start
//   Running    deadline - now, rounded       Pause, BeginEnd (at 0), Reset
//   Paused     frozen at the pause           Continue, Reset
//   Ending     0 (the 200 ms before the      FinishEnd, Start, Reset
//              finished look)
//   Finished   now - the deadline: whole     Start, Reset
//              seconds at the finished
//              look, rounded at each tick
//
// The ticks' seconds are rounded to the nearest second and the ticks are aimed at the
// deadline's second boundaries, so a tick early or late by less than half a second still
// shows the right second, and the next one is aimed at the following boundary: no second is
// skipped or shown twice. The overtime counts from the deadline too, not from the end of the
// pause before the finished look: zero shows for one second like every other, and the
// overtime ticks on the countdown's own boundaries. The finished look is no tick aimed at a
// boundary but the end of that pause, which a loaded machine stretches: it shows the whole
// seconds gone, so zero turns red whenever the pause ends within zero's second.
enum class CountdownPhase { Idle, Running, Paused, Ending, Finished };

struct CountdownTick {
  bool show = false;        // the fields show `seconds`
  int64_t seconds = 0;
  bool ends = false;        // the countdown reached 0: the end sequence starts
  int64_t nextDelayMs = 0;  // when the next tick is due; 0 when none is
};

inline constexpr int64_t kTickMs = 1000;

class CountdownState {
 public:
  CountdownPhase Phase() const { return phase_; }
  bool IsPaused() const { return phase_ == CountdownPhase::Paused; }
  // From the end of a countdown until the next start or reset: the finished look.
  bool IsOvertime() const { return phase_ == CountdownPhase::Finished; }

  // Counts down `seconds` (0 or more) from now; from any phase but Running and Paused.
  void Start(int64_t seconds, int64_t nowMs);
  // Running to Paused.
  void Pause(int64_t nowMs);
  // Paused to Running, counting `seconds` from now.
  void Continue(int64_t seconds, int64_t nowMs);
  void Reset();

  CountdownTick OnCountdownTick(int64_t nowMs) const;
  // The finished look's first picture, once FinishEnd has passed: the whole seconds since the
  // deadline, and the delay to the deadline's next second boundary.
  CountdownTick OnFinishedLook(int64_t nowMs) const;
  CountdownTick OnOvertimeTick(int64_t nowMs) const;

  // Running to Ending; the ticket names this end for FinishEnd.
  uint64_t BeginEnd();
  // Ending to Finished, the overtime counted from the deadline. False (and nothing changes)
  // when a start or reset came since BeginEnd: a press during the end pause is never
  // overwritten.
  bool FinishEnd(uint64_t ticket);

  // The seconds the fields show at this moment (the frozen value while paused).
  int64_t ShownSeconds(int64_t nowMs) const;

 private:
  CountdownPhase phase_ = CountdownPhase::Idle;
  int64_t anchorMs_ = 0;        // the deadline while running, ending and finished
  int64_t frozenSeconds_ = 0;   // shown while paused
  uint64_t generation_ = 0;     // changes with every start, continue and reset

  CountdownTick OvertimeShowing(int64_t seconds, int64_t nowMs) const;
};
