#include <windows.h>

#include "app/startup/program_entry.h"
#include "app/shell/program_exit.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  InitializeComForThread();
  ProgramEntry();
}
