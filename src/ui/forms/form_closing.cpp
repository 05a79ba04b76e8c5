// The close road: a request posts the system's close command, which becomes WM_CLOSE; the
// closing routine may refuse it there, else the close animation plays and the window goes.

#include <windows.h>
#include <shellapi.h>

#include "ui/core/component_registry.h"
#include "ui/core/window_support.h"
#include "ui/forms/form_animations.h"
#include "ui/forms/form_window_helpers.h"
#include "ui/forms/skin_form.h"

void SkinForm::Close() {
  // Set also when this close is refused: the system's own close commands reach OnClose from now on.
  binding.closeRequested = true;
  if (!binding.window || !IsWindow(binding.window)) return;
  RegistryEntry* entry = formRegistration.Entry();
  if (entry && entry->modal)
    PostMessageW(binding.window, WM_NULL, 0, 0);  // the modal loop turns it into the close command
  else
    PostMessageW(binding.window, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void SkinForm::CloseAndRelease() {
  if (!binding.window) return;
  binding.closeRequested = true;
  captionButtons.images.Clear();
  DragAcceptFiles(binding.window, FALSE);
  Close();
}

intptr_t SkinForm::OnClose(HWND window, UINT, WPARAM, LPARAM) {
  // A copy: the routine may set another one while it runs.
  const UserRoutine closing = handlers.closing;
  if (closing && CallRoutineWithArgs(closing, {WindowArg(window)}) != 1) return 0;
  FollowOwnerWithShadow(window, 0, 1);
  PlayCloseAnimation(animation.close, window, pictures.layered);
  return 1;
}
