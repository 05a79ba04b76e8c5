// Ends through ExitProgram from deep inside a window procedure, and calls it again from the
// shut-down routine, to show that the shut-down runs once and the first code wins. With
// "workers", ends while two workers run that the end must stop: one that ends on the signal,
// one that never does.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "app/shell/message_loop.h"
#include "app/shell/program_exit.h"
#include "app/shell/threads.h"

namespace {

void Shutdown() {
  std::printf("shutdown\n");
  ExitProgram(9);
}

[[noreturn]] void DeepInside(int depth) {
  if (depth == 0) ExitProgram(7);
  DeepInside(depth - 1);
}

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_APP) {
    DeepInside(5);
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

HANDLE stopSignal = nullptr;

void ShutdownAfterWorkers() {
  const bool refused = !StartStoppableWorker([] { std::printf("a worker after the end\n"); }, "late worker", {}, 1000);
  std::printf("shutdown%s\n", refused ? ", a later worker refused" : "");
}

[[noreturn]] void EndWithWorkers() {
  RegisterShutdownRoutine(ShutdownAfterWorkers);
  stopSignal = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE heeds = StartStoppableWorker(
      [] {
        WaitForSingleObject(stopSignal, INFINITE);
        std::printf("the worker stopped\n");
        std::fflush(stdout);
      },
      "heeding worker", [] { SetEvent(stopSignal); }, 10000);
  // Let go after its limit.
  HANDLE deaf = StartStoppableWorker([] { Sleep(INFINITE); }, "deaf worker", {}, 500);
  if (!heeds || !deaf) std::printf("no worker\n");
  ExitProgram(0);
}

}  // namespace

int main(int argc, char** argv) {
  InitializeComForThread();
  RegisterShutdownRoutine(Shutdown);
  if (argc > 1 && std::strcmp(argv[1], "plain") == 0) ExitProgram(0);
  if (argc > 1 && std::strcmp(argv[1], "workers") == 0) EndWithWorkers();

  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = Procedure;
  windowClass.lpszClassName = L"ExitProbe";
  RegisterClassW(&windowClass);
  HWND window = CreateWindowW(L"ExitProbe", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  PostMessageW(window, WM_APP, 0, 0);
  RunMessageLoop();
  std::printf("the loop returned\n");
  return 1;
}
