// The close road: a request posts the system's close command, which becomes WM_CLOSE; the
// closing routine may refuse it there, else the close animation plays and the window goes.

#include <windows.h>

#include "ui/core/component_registry.h"
#include "ui/core/window_support.h"
#include "ui/forms/form_window_helpers.h"
#include "ui/forms/skin_form.h"

void SkinForm::Close() {
  HWND window = binding_.window;
  // Set also when this close is refused: the system's own close commands reach OnClose from now on.
  binding_.closeRequested = true;
  if (!window || !IsWindow(window)) return;
  RegistryEntry* entry = formRegistration.Entry();
  if (entry && entry->modal)
    PostMessageW(window, WM_NULL, 0, 0);  // the modal loop turns it into the close command
  else
    PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void SkinForm::CloseAndRelease() {
  if (!binding_.window) return;
  binding_.closeRequested = true;
  captionButtons_.ReleaseImages();
  AcceptDroppedFiles(binding_.window, false);
  Close();
}

intptr_t SkinForm::OnClose(HWND window) {
  // A copy: the routine may set another one while it runs.
  const UserRoutine closing = handlers_.closing;
  if (closing && CallRoutineWithArgs(closing, {WindowArg(window)}) != 1) return 0;
  FollowOwnerWithShadow(window, 0, 1);
  animations_.PlayCloseAnimation(window);
  return 1;
}
