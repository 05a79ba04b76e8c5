#include "app/countdown/countdown_clock.h"

#include <windows.h>

namespace {

class SystemCountdownClock final : public CountdownClock {
 public:
  int64_t NowMs() const override { return static_cast<int64_t>(GetTickCount64()); }
};

const SystemCountdownClock kSystemClock;
const CountdownClock* installedClock = nullptr;

}  // namespace

const CountdownClock& ActiveCountdownClock() { return installedClock ? *installedClock : kSystemClock; }

void SetCountdownClockForTesting(const CountdownClock* clock) { installedClock = clock; }
