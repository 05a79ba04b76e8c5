#include "app/shell/program_exit.h"

#include <windows.h>
#include <objbase.h>

#include <atomic>
#include <cstdio>
#include <new>

#include "app/shell/threads.h"

namespace {

void (*g_shutdownRoutine)() = nullptr;
bool g_comOwed = false;
std::atomic<bool> g_exiting{false};
int g_firstExitCode = 0;

[[noreturn]] void EndProcess(int exitCode) {
  std::fflush(nullptr);
  ExitProcess(static_cast<UINT>(exitCode));
}

void OnOutOfMemory() {
  MessageBoxW(nullptr, L"内存不足", L"error", MB_OK | MB_ICONERROR);
  ExitProgram(kExitOutOfMemory);
}

}  // namespace

void InitializeComForThread() {
  // S_FALSE (already initialised) also takes a matching CoUninitialize.
  g_comOwed = SUCCEEDED(CoInitialize(nullptr));
}

void RegisterShutdownRoutine(void (*routine)()) { g_shutdownRoutine = routine; }

void ExitProgram(int exitCode) {
  if (g_exiting.exchange(true)) EndProcess(g_firstExitCode);
  g_firstExitCode = exitCode;
  // No worker may be inside a device or a system library when the process ends.
  StopWorkersForEnd();
  if (g_shutdownRoutine) g_shutdownRoutine();
  if (g_comOwed) {
    g_comOwed = false;
    CoUninitialize();
  }
  EndProcess(exitCode);
}

void InstallOutOfMemoryHandler() { std::set_new_handler(OnOutOfMemory); }
