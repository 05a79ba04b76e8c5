#pragma once

#include <type_traits>
#include <utility>

// The one place where an exception ends that escapes a routine the system calls (window and
// timer procedures, thread entries, enumeration and GDI+/COM callbacks): unwinding through
// system frames would end the process, so the exception is reported to the debugger output
// with the routine's name and the callback answers its default instead. std::terminate
// reports the exception that reached it the same way, under "std::terminate", and aborts.

// Runs body and answers its result. When body throws, the exception is reported under the
// routine's name and the answer is the fallback: a value, or a callable that makes one (so
// that, say, DefWindowProc runs only when the body failed).
template <class Fallback, class Body>
auto CallGuarded(const char* routineName, Fallback&& fallback, Body&& body) noexcept -> std::invoke_result_t<Body&>;

// The same for a body that answers nothing.
template <class Body>
void RunGuarded(const char* routineName, Body&& body) noexcept;

// Reports the exception being handled; only inside a catch handler. Never throws.
void ReportCurrentException(const char* routineName) noexcept;

// Receives the reports instead of OutputDebugStringA (one line each, ending in a newline);
// nullptr restores the debugger output. For tests: under Wine nothing reads the debugger
// output.
using DebugOutputRoutine = void (*)(const char* line);
void SetDebugOutputForTesting(DebugOutputRoutine routine) noexcept;

template <class Fallback, class Body>
auto CallGuarded(const char* routineName, Fallback&& fallback, Body&& body) noexcept -> std::invoke_result_t<Body&> {
  using Result = std::invoke_result_t<Body&>;
  try {
    return body();
  } catch (...) {
    ReportCurrentException(routineName);
  }
  if constexpr (std::is_invocable_v<Fallback&>) {
    return static_cast<Result>(fallback());
  } else {
    return static_cast<Result>(std::forward<Fallback>(fallback));
  }
}

template <class Body>
void RunGuarded(const char* routineName, Body&& body) noexcept {
  try {
    body();
  } catch (...) {
    ReportCurrentException(routineName);
  }
}
