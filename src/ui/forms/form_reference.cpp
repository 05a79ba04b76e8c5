// Which form object stands behind a window or a registry index: the registry entry names it.

#include <utility>

#include "ui/core/component_registry.h"
#include "ui/forms/form_properties.h"
#include "ui/forms/form_reference.h"
#include "ui/forms/skin_form.h"

namespace {

SkinForm* FormOfRegistryIndex(int index) {
  RegistryEntry* entry = ComponentRegistry.Exists() ? ComponentRegistry->Entry(index) : nullptr;
  return entry ? dynamic_cast<SkinForm*>(entry->form) : nullptr;
}

}  // namespace

SkinForm* FormOfWindow(HWND window) {
  RegistryEntry* entry = RegistryEntryOf(window);
  return entry ? dynamic_cast<SkinForm*>(entry->form) : nullptr;
}

bool IsPresentedLayered(HWND window) {
  if (const SkinForm* form = FormOfWindow(window)) return form->Painting().IsLayered();
  return ReadOwnProperty(window, kLayeredFormProperty) == 1;
}

bool IsFirstShowDone(HWND window) {
  if (const SkinForm* form = FormOfWindow(window)) return form->Painting().IsFirstShowDone();
  return ReadOwnProperty(window, kFirstShowDoneProperty) == 1;
}

SkinForm* FormReference::BindToWindow(HWND window, int registryIndex) {
  SkinForm* found = FormOfWindow(window);
  if (!found) found = FormOfRegistryIndex(registryIndex);
  if (!found) return nullptr;
  return std::exchange(form_, found);
}

SkinForm* FormReference::BindToWindowHandle(HWND window) {
  SkinForm* found = FormOfWindow(window);
  if (!found) return nullptr;
  return std::exchange(form_, found);
}

int FormReference::AttachObject(SkinForm* form) {
  if (!form) return 0;
  form_ = form;
  return 1;
}
