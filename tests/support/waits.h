#pragma once

#include <windows.h>

#include <functional>

namespace test {

// Waits, without dispatching messages, until the condition holds or the time is up; answers
// the condition. For what another thread or process does; PumpUntil when the test's own
// windows must run meanwhile.
bool WaitFor(const std::function<bool()>& condition, DWORD timeoutMs);

// Pauses of the real clock that a behaviour itself needs, each named by what it stands for;
// never a wait for something to have happened.

// Work that takes this long on the real clock, as a slow routine would.
void SpendRealTime(DWORD milliseconds);

}  // namespace test
