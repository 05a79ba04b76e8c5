// The form object itself: its life beside its window, the routines the application gave it,
// and what the parts ask of the form. Making the window, its messages and the form's own
// operations sit above the parts, in files of their own.

#include "ui/forms/skin_form.h"

#include <utility>

#include "app/shell/window_properties.h"
#include "ui/core/component_registry.h"
#include "ui/forms/form_properties.h"

SkinForm::SkinForm() = default;

SkinForm::~SkinForm() {
  // A class whose window is gone goes with the object; a living window keeps its class.
  if (!kept_.className.empty() && !(binding_.window && IsWindow(binding_.window))) UnregisterWindowClass(kept_.className);
}

// ---------------------------------------------------------------------------------------
// Routines and what the parts ask of the form

void SkinForm::SetCaptionButtonHandlers(UserRoutine menu, UserRoutine skin, UserRoutine minimize,
                                        UserRoutine maximize, UserRoutine close) {
  handlers_.menuButton = std::move(menu);
  handlers_.skinButton = std::move(skin);
  keptHandlers_.minimizeButton = std::move(minimize);
  keptHandlers_.maximizeButton = std::move(maximize);
  keptHandlers_.closeButton = std::move(close);
}

UserRoutine SkinForm::OwnEventRoutine(int event) {
  const UserRoutine* routine = GetEventHandler(event);
  return routine ? *routine : UserRoutine{};
}

void SkinForm::KeepProcedureProperty(HWND window) {
  const WNDPROC previous = kept_.previousWindowProc;
  if (previous && ReadOwnProperty(window, kFormProcedureProperty) != reinterpret_cast<intptr_t>(previous))
    SetProcedureProperty(window, previous);
}

int SkinForm::FindFreeBoundWindowSlot(HWND owner) {
  RegistryEntry* entry = RegistryEntryOf(owner);
  if (!entry) return 0;
  for (std::size_t i = 0; i < entry->boundWindows.size(); ++i)
    if (entry->boundWindows[i].free) return static_cast<int>(i + 1);
  return 0;
}

void SkinForm::RefreshRequest(bool rebuild, bool replace) {
  if (replace) MoveAndResize();
  Refresh(rebuild);
}

intptr_t SkinForm::DefaultProcessing(const FormMessage& m) {
  if (kept_.className.empty()) {
    // A taken-over window keeps its own procedure. Teardown takes the property away before
    // the last message gets here; the procedure still has it.
    auto procedure = reinterpret_cast<WNDPROC>(ReadOwnProperty(m.window, kFormProcedureProperty));
    if (!procedure && m.message == WM_NCDESTROY) procedure = kept_.previousWindowProc;
    if (procedure) return CallWindowProcW(procedure, m.window, m.message, m.wParam, m.lParam);
  }
  return DefWindowProcW(m.window, m.message, m.wParam, m.lParam);
}
