// Runs the single-instance guard with the event name given as its first argument ("show" as
// the second asks for the message), prints "first <name>" when it runs, and then waits for
// WM_QUIT.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "app/shell/message_loop.h"
#include "app/shell/program_exit.h"
#include "app/shell/single_instance.h"

int main(int argc, char** argv) {
  InitializeComForThread();
  std::string name = argc > 1 ? argv[1] : "";
  const bool show = argc > 2 && std::strcmp(argv[2], "show") == 0;
  EnsureSingleInstance(name, show);
  std::printf("first %s\n", name.c_str());
  std::fflush(stdout);
  RunMessageLoop();
  ExitProgram(0);
}
