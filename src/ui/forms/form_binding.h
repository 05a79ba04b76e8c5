#pragma once

#include <windows.h>

#include <deque>
#include <optional>
#include <string>

#include "app/shell/owned_handle.h"
#include "ui/core/method_thunk.h"
#include "ui/forms/form_modal_run.h"

// What ties a form object to its current window; reset when the window goes.
struct FormBinding {
  HWND window = nullptr;
  HWND owner = nullptr;
  bool embedded = false;
  bool popupReparented = false;
  bool closeRequested = false;  // the system's own close commands reach WM_CLOSE
  bool modal = false;
  bool closePosted = false;  // RunMessageLoop turned a WM_NULL into a close command
  std::optional<ModalRun> modalRun;
  // WM_SETICON does not take the icons over: they go with the binding, after the window.
  OwnedIcon smallIcon;
  OwnedIcon bigIcon;
  // A deque: a thunk handed out keeps its address while later ones are added.
  std::deque<CachedMethodThunk> ownMethodThunks;
};
// What a form object keeps when its window goes.
struct FormKept {
  WNDPROC previousWindowProc = nullptr;  // where the last message of a taken-over window goes
  std::string className;  // unregistered by the next Create; empty for a taken-over window
  std::string userText;   // read and written by callers through private messages only
};
