#include "net/held_aborts.h"

#include <windows.h>

#include <cstdlib>
#include <memory>

#include "app/shell/owned_handle.h"
#include "app/shell/threads.h"

namespace {

using SignalHandler = void(__cdecl*)(int);
using SignalSetter = SignalHandler(__cdecl*)(int, SignalHandler);
constexpr int kAbortSignal = 22;  // SIGABRT in every C runtime of the platform

// Set on a thread whose aborts are held: what the holding signals.
thread_local HANDLE t_heldAbort = nullptr;

void __cdecl OnAbort(int);

// In the runtime that Wine's libraries call (and, on Windows, the universal one); the runtime
// takes a handler back once it has run, so it is set again each time.
void HoldAborts() {
  static const SignalSetter setter = [] {
    const HMODULE runtime = LoadLibraryW(L"ucrtbase.dll");
    return runtime ? reinterpret_cast<SignalSetter>(reinterpret_cast<void*>(GetProcAddress(runtime, "signal")))
                   : nullptr;
  }();
  if (setter) setter(kAbortSignal, OnAbort);
}

void __cdecl OnAbort(int) {
  const HANDLE held = t_heldAbort;
  // What the runtime does with no handler.
  if (!held) _exit(3);
  HoldAborts();
  SetEvent(held);
  for (;;) Sleep(INFINITE);
}

}  // namespace

bool RunHoldingAborts(const std::function<void()>& work) {
  HoldAborts();
  // Shared with a worker that may be held for good.
  const auto held = std::shared_ptr<void>(CreateEventW(nullptr, TRUE, FALSE, nullptr), CloseHandle);
  if (!held.get()) return false;
  const UniqueHandle worker(StartWorker(
      [&work, held] {
        t_heldAbort = held.get();
        work();
        t_heldAbort = nullptr;
      },
      "held aborts"));
  if (!worker) return false;
  const HANDLE either[] = {worker.get(), held.get()};
  return WaitForMultipleObjects(2, either, FALSE, INFINITE) == WAIT_OBJECT_0;
}
