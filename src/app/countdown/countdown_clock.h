#pragma once

#include <cstdint>

// The countdown's time: a monotonic count of milliseconds. A change of the wall clock or of
// the time zone does not move it, so the countdown never reads the wall clock.
class CountdownClock {
 public:
  virtual int64_t NowMs() const = 0;

 protected:
  ~CountdownClock() = default;
};

// The system's monotonic clock, or the one a test installed.
const CountdownClock& ActiveCountdownClock();
// nullptr restores the system's clock.
void SetCountdownClockForTesting(const CountdownClock* clock);
