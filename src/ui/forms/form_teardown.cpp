// A form's window going: what the library attached to the window is undone, the owner is
// told, and the object returns to a state from which it can make a window again. Also the
// operations on the registry as a whole.

#include <algorithm>
#include <utility>

#include "app/shell/window_properties.h"
#include "ui/core/component_registry.h"
#include "ui/core/window_support.h"
#include "ui/drawing/glow_text.h"
#include "ui/drawing/visual_state.h"
#include "ui/forms/form_properties.h"
#include "ui/forms/skin_form.h"

namespace {

// Every property the library puts on a form's window. A taken-over window keeps the ones
// its own code set.
constexpr const wchar_t* kFormWindowProperties[] = {
    kRegistryIndexProperty,    kCreatedByFormProperty,         kFormProcedureProperty,
    kFormCursorProperty,       kLayeredFormProperty,           kSkinBorderProperty,
    kClipRadiusProperty,       kCrossFadeRunningProperty,      kCrossFadeSourceProperty,
    kCrossFadeAlphaProperty,   kBackgroundCacheProperty,       kCompositeProperty,
    kFirstShowDoneProperty,    kShowAnimationStartedProperty,  kEmbeddingParentProperty,
    kBoundLeftAloneProperty,   kEmbeddedFormProperty,          kHiddenEmbeddedFormProperty,
    kShadowWindowProperty,     kPaintStateProperty,
};

// A window bound to a library owner gives its slot up for the next one; a host of another
// library instance is told the window is gone.
void TellOwnerFormIsGone(HWND owner, HWND window) {
  if (!owner) return;
  if (ReadOwnProperty(owner, kCreatedByFormProperty) == 1) {
    RegistryEntry* entry = RegistryEntryOf(owner);
    if (!entry) return;
    for (BoundWindow& bound : entry->boundWindows) {
      if (bound.window != window) continue;
      bound.free = true;
      // A handle left in the list could later name an unrelated window that moves with the owner.
      bound.window = nullptr;
      break;
    }
  } else if (ReadOwnProperty(owner, kForeignHostIndexProperty) > 0) {
    SendMessageW(owner, private_message::kGoneFromForeignHost, 0, reinterpret_cast<LPARAM>(window));
  }
}

void LeaveHostsEmbeddedList(HWND host, HWND window) {
  RegistryEntry* entry = host ? RegistryEntryOf(host) : nullptr;
  if (!entry) return;
  auto& list = entry->embeddedWindows;
  list.erase(std::remove(list.begin(), list.end(), window), list.end());
}

void Retire(std::vector<UserRoutine>& retired, UserRoutine& routine) {
  // Moved, not copied: the running call's own object is the one kept.
  if (routine) retired.push_back(std::move(routine));
}

}  // namespace

void SkinForm::OnNcDestroy(HWND window) {
  // A window that is not the object's current one takes only what is its own.
  const bool ownWindow = binding_.window == window || binding_.window == nullptr;

  if (ownWindow) {
    input_.StopMouseRest(window);
    EndModalRun();
    background_.StopCrossFade(window);
    TellOwnerFormIsGone(binding_.owner, window);
    // The pictures other windows read through the properties go with them.
    painting_.ReleasePictures();
    caption_.ReleaseBackground();
  }
  const auto embeddingParent = reinterpret_cast<HWND>(ReadOwnProperty(window, kEmbeddingParentProperty));
  LeaveHostsEmbeddedList(embeddingParent, window);
  if (ownWindow && binding_.owner != embeddingParent) LeaveHostsEmbeddedList(binding_.owner, window);

  // A taken-over window gets its own procedure back; a window of a library class keeps its
  // class's. The procedure running now is not freed: nothing is generated.
  if (ownWindow && kept_.className.empty()) {
    const intptr_t previous = ReadOwnProperty(window, kFormProcedureProperty);
    if (previous && GetWindowLongPtrW(window, GWLP_WNDPROC) != previous)
      SetWindowLongPtrW(window, GWLP_WNDPROC, previous);
  }

  // The entry goes back to the table; this object is not destroyed, the entry only stops
  // naming the window. The form's registration keeps its handle, so that it makes the freed
  // entry forget the object when the object goes.
  const int index = RegistryIndexOf(window);
  if (RegistryEntry* entry = ComponentRegistry.Exists() ? ComponentRegistry->Entry(index) : nullptr;
      entry && !entry->free && entry->window == window)
    ComponentRegistry->Release(index);

  for (const wchar_t* name : kFormWindowProperties) RemovePropW(window, name);

  if (ownWindow) {
    UnregisterWindowClassOnceItsWindowIsGone(kept_.className);
    ForgetWindow();
  }
}

void SkinForm::ForgetWindow() {
  // Routines are retired before any reset: the one that destroyed the window may be running
  // from its own storage, so they are moved away (which leaves each empty), never written over.
  retired_.handlers = std::move(handlers_);
  retired_.elementRoutines.clear();
  for (UserRoutine* routine : {&messageHook, &drawHook}) Retire(retired_.elementRoutines, *routine);
  for (UserRoutine& routine : eventRoutines) Retire(retired_.elementRoutines, routine);

  binding_ = {};
  input_.Reset();
  painting_.Reset();
  background_.Reset();
  caption_.Reset();
  captionButtons_.Reset();
  frame_.Reset();
  placement_.Reset();
  animations_.Reset();
  ResetState();
}

int SkinForm::CountModalForms() {
  int count = 0;
  if (ComponentRegistry.Exists()) {
    for (int index = 1; index <= ComponentRegistry->Count(); ++index) {
      const RegistryEntry* entry = ComponentRegistry->Entry(index);
      if (!entry->free && entry->modal) ++count;
    }
  }
  return count == 0 ? -1 : count;
}

void SkinForm::ListAllComponents(std::vector<int>& ownIndexes, std::vector<int>& parentIndexes,
                                 std::vector<RECT>& rects) {
  if (!ComponentRegistry.Exists()) return;
  for (int index = 1; index <= ComponentRegistry->Count(); ++index) {
    for (const auto& record : ComponentRegistry->Entry(index)->components) {
      ownIndexes.push_back(record->ownIndex);
      parentIndexes.push_back(record->ParentIndex());
      rects.push_back(record->FormRect());
    }
  }
}
