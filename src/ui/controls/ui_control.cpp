// What the other parts of a control ask of it: its record, whether it has the focus or the
// pointer, the clip that leaves its children out, and the library's free routines on
// components. Nothing here paints, fades or changes the control's settings.

#include "ui/controls/ui_control.h"

#include "ui/core/component_registry.h"

UserRoutine ComponentHook;
UserRoutine ComponentMessageMonitor;

ComponentRecord* UiControl::Record() const { return componentRegistration.Record(); }

// ---- Focus and hover ----

bool UiControl::IsFocused() const {
  const ComponentHost* host = IsCreated() ? Host() : nullptr;
  return host && host->FocusedComponent() == componentIndex;
}

bool UiControl::IsHot() const {
  const ComponentHost* host = IsCreated() ? Host() : nullptr;
  return host && host->HotComponent() == componentIndex;
}

bool UiControl::SetFocus(bool activate) {
  if (!IsCreated()) return false;
  ComponentHost* host = Host();
  return host && host->RequestFocus(componentIndex, activate);
}

void UiControl::ExcludeChildrenFromClip(GdipCanvas& canvas) const {
  RegistryEntry* entry = RegistryEntryOf(hostWindow);
  if (!entry || !canvas.GetGraphics()) return;
  for (int child : childIndexes) {
    const ComponentRecord* record = entry->Component(child);
    if (!record || record->released || !record->IsVisible()) continue;
    // The surface is drawn in the control's own coordinates.
    const RECT& childRect = record->FormRect();
    Gdiplus::DllExports::GdipSetClipRectI(canvas.GetGraphics(), childRect.left - formX, childRect.top - formY, childRect.right - childRect.left,
                                          childRect.bottom - childRect.top, Gdiplus::CombineModeExclude);
  }
}

void UiControl::ExcludeChildrenFromDc(HDC dc) const {
  RegistryEntry* entry = RegistryEntryOf(hostWindow);
  if (!entry || !dc) return;
  for (int child : childIndexes) {
    const ComponentRecord* record = entry->Component(child);
    if (!record || record->released || !record->IsVisible()) continue;
    const RECT rect = record->FormRect();
    ExcludeClipRect(dc, rect.left - formX, rect.top - formY, rect.right - formX, rect.bottom - formY);
  }
}

// ---- Free routines ----

int GetComponentKind(HWND window, int componentIndex) {
  RegistryEntry* entry = RegistryEntryOf(window);
  const ComponentRecord* record = entry ? entry->Component(componentIndex) : nullptr;
  return record && !record->released ? record->kind : -1;
}

UiControl* GetComponentObject(HWND window, int componentIndex) {
  return dynamic_cast<UiControl*>(ComponentElement(window, componentIndex));
}

LRESULT CALLBACK DefaultWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}
