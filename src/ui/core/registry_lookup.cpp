#include "ui/core/registry_lookup.h"

#include "ui/core/component_registry.h"
#include "ui/core/ui_element.h"

namespace {

const UserRoutine kNoRoutine;

// The registry's answers to the drawing kit.
RegistryEntry* LiveEntryAt(int registryIndex) {
  return ComponentRegistry.Exists() ? ComponentRegistry->Entry(registryIndex) : nullptr;
}

bool AnswerHasEntry(int registryIndex) { return LiveEntryAt(registryIndex) != nullptr; }

bool AnswerDrawHook(int registryIndex, intptr_t componentIndex, UserRoutine* routine, DrawHookInfo* info) {
  RegistryEntry* entry = LiveEntryAt(registryIndex);
  if (!entry) return false;
  const ComponentRecord* record = componentIndex >= 1 && componentIndex <= entry->ComponentCount()
                                      ? entry->Component(static_cast<int>(componentIndex))
                                      : nullptr;
  // The window's own hook is its form's; a free entry's form is gone or going.
  const UiElement* form = entry->free ? nullptr : entry->form;
  const UserRoutine& hook = record ? record->DrawHook() : form ? form->GetDrawHook() : kNoRoutine;
  const bool enabled = record ? record->DrawHookEnabled() : form && form->GetDrawHookEnabled();
  if (!hook || !enabled) return false;
  // Copies: the hook may replace itself or its values while it runs.
  if (routine) *routine = hook;
  if (info) {
    // An index past the last component names neither a component nor the window.
    if (record) *info = record->drawHookInfo;
    else if (componentIndex <= 0) *info = entry->drawHookInfo;
    else *info = DrawHookInfo{};
  }
  return true;
}

int AnswerVisualState(HWND window, intptr_t componentIndex) {
  RegistryEntry* entry = RegistryEntryOf(window);
  if (!entry || componentIndex < 1 || componentIndex > entry->ComponentCount()) return kVisualNormal;
  return entry->Component(static_cast<int>(componentIndex))->visualState;
}

int AnswerBrushFlattenMode(int registryIndex) {
  RegistryEntry* entry = LiveEntryAt(registryIndex);
  return entry ? entry->brushFlattenMode : 0;
}

RECT AnswerComponentRect(HWND window, int componentIndex, bool relative) {
  // The component's own bounds, read directly rather than through an address it answers.
  UiElement* element = ComponentElement(window, componentIndex);
  if (!element) return RECT{0, 0, 0, 0};
  return relative ? element->GetLocalBounds() : element->GetBounds();
}

const ComponentLookup registryLookup{&RegistryIndexOf,   &AnswerHasEntry,         &AnswerDrawHook,
                                     &AnswerVisualState, &AnswerBrushFlattenMode, &AnswerComponentRect};

}  // namespace

void InstallRegistryLookup() { InstallComponentLookup(&registryLookup); }
