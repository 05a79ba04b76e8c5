#include "app/shell/exception_boundary.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <exception>

namespace {

std::atomic<DebugOutputRoutine> g_debugOutput{nullptr};

// A fixed buffer: the report must not allocate, the exception may be bad_alloc.
void Report(const char* routineName, const char* what) noexcept {
  char line[512];
  const int length = std::snprintf(line, sizeof line, "%s: exception escaped: %s\n",
                                   routineName ? routineName : "?", what ? what : "");
  if (length >= static_cast<int>(sizeof line)) line[sizeof line - 2] = '\n';  // cut short, still one line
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
    Report(routineName, escaped.what());
  } catch (...) {
    Report(routineName, "not a std::exception");
  }
}

void SetDebugOutputForTesting(DebugOutputRoutine routine) noexcept { g_debugOutput.store(routine); }
