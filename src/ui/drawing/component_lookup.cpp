#include "ui/drawing/component_lookup.h"

#include "ui/drawing/visual_state.h"

namespace {
const ComponentLookup* installedLookup = nullptr;
}  // namespace

void InstallComponentLookup(const ComponentLookup* lookup) { installedLookup = lookup; }

int LookupRegistryIndex(HWND window) {
  return installedLookup && installedLookup->registryIndexOf ? installedLookup->registryIndexOf(window) : 0;
}

bool LookupHasEntry(int registryIndex) {
  return installedLookup && installedLookup->hasEntry && installedLookup->hasEntry(registryIndex);
}

bool LookupDrawHook(int registryIndex, intptr_t componentIndex, UserRoutine* routine, DrawHookInfo* info) {
  return installedLookup && installedLookup->findDrawHook &&
         installedLookup->findDrawHook(registryIndex, componentIndex, routine, info);
}

int LookupVisualState(HWND window, intptr_t componentIndex) {
  return installedLookup && installedLookup->visualState ? installedLookup->visualState(window, componentIndex)
                                                         : kVisualNormal;
}

int LookupBrushFlattenMode(int registryIndex) {
  return installedLookup && installedLookup->brushFlattenMode ? installedLookup->brushFlattenMode(registryIndex) : 0;
}

RECT QueryComponentRect(HWND window, int componentIndex, bool relative) {
  if (!installedLookup || !installedLookup->componentRect) return RECT{0, 0, 0, 0};
  return installedLookup->componentRect(window, componentIndex, relative);
}
