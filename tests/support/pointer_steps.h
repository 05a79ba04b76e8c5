#pragma once

#include <windows.h>

#include <optional>

namespace test {

// Dispatches messages until one with this number for the window (and, given, about these
// client coordinates: absolute pointer input may round by a pixel) has been handled, or the
// time is up; answers whether it was. Real pointer input given from the test thread, with this
// wait after each step, reaches the window step by step: the system merges mouse moves that
// wait in the queue, and fixed pauses are too short on a loaded machine.
bool PumpUntilHandled(HWND window, UINT message, std::optional<POINT> at = std::nullopt, DWORD timeoutMs = 3000);

}  // namespace test
