#include <windows.h>

#include "app/shell/exception_boundary.h"
#include "app/shell/program_exit.h"
#include "app/startup/program_entry.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  InitializeComForThread();
  RunGuarded("WinMain", ProgramEntry);
  // Only when an exception escaped: the shut-down still runs.
  ExitProgram(kExitEscapedException);
}
