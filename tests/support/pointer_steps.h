#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace test {

// Dispatches messages until one with this number for the window (any window of the thread
// when null; and, given, about these client coordinates: absolute pointer input may round by
// a pixel) has been handled, or the time is up; answers whether it was. Real pointer input
// given from the test thread, with this wait after each step, reaches the window step by step:
// the system merges mouse moves that wait in the queue, and fixed pauses are too short on a
// loaded machine.
bool PumpUntilHandled(HWND window, UINT message, std::optional<POINT> at = std::nullopt, DWORD timeoutMs = 10000);

// The real pointer moved onto the window's client point, pressed and released there, each step
// waited for as above. Answers what did not happen, empty when the window handled all three.
std::string ClickOn(HWND window, POINT client);

// A real key pressed and released, waited for until the thread's focused window handled the
// release. Answers what did not happen, empty when it was handled.
std::string PressKey(WORD key);

// Dispatches messages while the double-click time passes, a pause of the real clock, so that
// the next press is no double click.
void WaitOutDoubleClickTime();

}  // namespace test
