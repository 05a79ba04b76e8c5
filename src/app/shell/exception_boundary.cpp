#include "app/shell/exception_boundary.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace {

std::atomic<DebugOutputRoutine> g_debugOutput{nullptr};

// One line "routine: prefix text". A fixed buffer: the report must not allocate, the exception
// may be bad_alloc.
void Report(const char* routineName, const char* prefix, const char* text) noexcept {
  char line[512];
  std::size_t length = 0;
  // The last two places stay for the line's end, so a long text is cut short and still one line.
  for (const char* part : {routineName ? routineName : "?", ": ", prefix, text ? text : ""})
    for (; *part && length < sizeof line - 2; ++part) line[length++] = *part;
  line[length++] = '\n';
  line[length] = '\0';
  if (const DebugOutputRoutine routine = g_debugOutput.load()) {
    routine(line);
  } else {
    OutputDebugStringA(line);
  }
}

}  // namespace

void ReportCurrentException(const char* routineName) noexcept {
  try {
    throw;
  } catch (const std::exception& escaped) {
    Report(routineName, "exception escaped: ", escaped.what());
  } catch (...) {
    Report(routineName, "exception escaped: ", "not a std::exception");
  }
}

void SetDebugOutputForTesting(DebugOutputRoutine routine) noexcept { g_debugOutput.store(routine); }

// The runtime's default terminate handler, defined here in place of its verbose one, which
// brings the C++ name demangler into the program to print to a standard error that a GUI
// program does not have. This one reports the exception, if there is one, the way the
// boundary does, and aborts.
void __gnu_cxx::__verbose_terminate_handler() {
  static std::atomic<bool> terminating{false};
  if (!terminating.exchange(true)) {  // a second terminate during the report only aborts
    if (std::current_exception()) {
      ReportCurrentException("std::terminate");
    } else {
      Report("std::terminate", "called without an exception", "");
    }
  }
  std::abort();
}
