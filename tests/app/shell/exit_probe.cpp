// Ends through ExitProgram from deep inside a window procedure, and calls it again from the
// shut-down routine, to show that the shut-down runs once and the first code wins.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "app/shell/message_loop.h"
#include "app/shell/program_exit.h"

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

}  // namespace

int main(int argc, char** argv) {
  InitializeComForThread();
  RegisterShutdownRoutine(Shutdown);
  if (argc > 1 && std::strcmp(argv[1], "plain") == 0) ExitProgram(0);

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
