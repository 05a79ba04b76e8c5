#include "ui/drawing/component_lookup.h"

namespace {
const ComponentLookup* installedLookup = nullptr;
}  // namespace

void InstallComponentLookup(const ComponentLookup* lookup) { installedLookup = lookup; }

const ComponentLookup* InstalledComponentLookup() { return installedLookup; }

RECT QueryComponentRect(HWND window, int componentIndex, bool relative) {
  if (!installedLookup) return RECT{0, 0, 0, 0};
  return installedLookup->ComponentRect(window, componentIndex, relative);
}
