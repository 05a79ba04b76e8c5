#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "app/shell/event_args.h"

// Called once per dropped file, with the name as program text and the component under the
// drop point (0: the form itself).
using FileDropRoutine = std::function<void(HWND form, const std::string& fileName, int hotComponent)>;

// Routines of the application that go with a form's window: its teardown takes them away.
struct FormHandlers {
  UserRoutine create;   // [window] after WM_CREATE
  UserRoutine closing;  // [window]; the close goes on only when it answers 1
  UserRoutine sizeChanging;
  UserRoutine positionChanging;
  UserRoutine skinButton, menuButton;
};
// Routines kept when the window goes: a later window calls them until they are replaced.
struct FormKeptHandlers {
  UserRoutine closed;  // [window] once WM_CLOSE is accepted
  UserRoutine minimizeButton, maximizeButton, closeButton;
  FileDropRoutine fileDrop;
  UserRoutine mouseRest;  // [window, hot, x, y, rest ms] every 10 ms of rest
};
// Routines a teardown took away, kept until the next teardown: the routine whose call
// destroyed the window may still be running.
struct FormRetiredRoutines {
  FormHandlers handlers;
  std::vector<UserRoutine> elementRoutines;
};
