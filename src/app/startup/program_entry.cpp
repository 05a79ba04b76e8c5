#include "app/startup/program_entry.h"

#include "app/startup/global_objects.h"
#include "app/shell/message_loop.h"
#include "app/shell/program_constants.h"
#include "app/shell/program_exit.h"
#include "net/self_update.h"
#include "ui/controls/form_caption_bar.h"
#include "ui/core/ui_library.h"

void ProgramEntry() {
  InstallOutOfMemoryHandler();
  CreateAllGlobals();
  RegisterShutdownRoutine(DestroyAllGlobals);
  StartUiLibrary();
  InstallFormCaptionButtons();
  StartupRoutine();
  ExitProgram(0);
}

int StartupRoutine() {
  // Before the single-instance guard: a program started by an update waits here for the
  // one it replaces to end.
  FinishSelfUpdate(SelfUpdatePaths::ForThisProgram(), GetCommandLineW());
  InitProgramConstants();
  RunMessageLoop(MessageLoopMode::Plain);
  return 0;
}
