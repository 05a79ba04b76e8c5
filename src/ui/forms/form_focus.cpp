// The keyboard focus belongs to the form's window; which windowless component gets the keys
// is the form's own bookkeeping. Also the form's own mouse capture and the cursor queries.

#include <windows.h>

#include "ui/core/component_registry.h"
#include "ui/core/input_helpers.h"
#include "ui/forms/form_input.h"
#include "ui/forms/skin_form.h"

namespace {

// A control of this kind takes the Tab key as input, so Tab never moves the focus off it.
constexpr int kTabTakingKind = 29;

// What was recorded when a form-level capture began: dragging was off, or on.
constexpr int kDragWasOff = 1;
constexpr int kDragWasOn = 2;

bool HasDisabledParent(RegistryEntry& entry, const ComponentRecord& record) {
  const ComponentRecord* parent = record.ParentIndex() > 0 ? entry.Component(record.ParentIndex()) : nullptr;
  return parent && parent->IsDisabled();
}

bool IsTabStop(const ComponentRecord* record) {
  return record && !record->released && record->focusable && !record->IsDisabled() && record->IsVisible();
}

POINT CursorPosition() {
  POINT cursor{0, 0};
  if (!GetCursorPos(&cursor)) cursor = POINT{0, 0};
  return cursor;
}

}  // namespace

void FormInput::SetFocus(HWND window) { ::SetFocus(window); }

int FormInput::SetFocusedComponent(int component) {
  HWND window = form_.WindowHandle();
  RegistryEntry* entry = RegistryEntryOf(window);
  const ComponentRecord* record = entry ? entry->Component(component) : nullptr;
  // Only the direct parent is asked: the component's own disabled and visible flags are the
  // caller's business, so a press can focus a component that is greyed out.
  if (!record || !record->focusable || HasDisabledParent(*entry, *record)) return 0;

  // The keys come to the form's window only when it has the keyboard focus; a focus
  // elsewhere in the same window family moves here, one outside it stays.
  HWND focus = GetFocus();
  if (focus != window && focus && GetAncestor(focus, GA_ROOTOWNER) == window) SetFocus(window);

  const int previous = state_.focused;
  // The components' handlers see the new focus already.
  state_.focused = component;
  if (previous > 0 && previous != component) SendComponentMessage(previous, window, WM_KILLFOCUS, 0, 0);
  SendComponentMessage(component, window, WM_SETFOCUS, 0, 0);
  return 1;
}

void FormInput::FocusNextComponent() {
  HWND window = form_.WindowHandle();
  RegistryEntry* entry = RegistryEntryOf(window);
  if (!entry) return;
  if (const ComponentRecord* focused = entry->Component(state_.focused); focused && focused->kind == kTabTakingKind)
    return;

  // The Tab order is the component index: the order of creation, a new component taking
  // the lowest free record.
  int first = 0;
  for (int index = 1; index <= entry->ComponentCount(); ++index) {
    const ComponentRecord* record = entry->Component(index);
    if (!IsTabStop(record)) continue;
    if (first == 0) first = index;
    if (index <= state_.focused) continue;
    if (HasDisabledParent(*entry, *record)) continue;
    SetFocusedComponent(index);
    return;
  }
  // Round to the first; a disabled parent makes SetFocusedComponent refuse it.
  if (first > 0) SetFocusedComponent(first);
}

int FormInput::GetMouseX() const {
  RECT rect{};
  GetWindowRect(form_.WindowHandle(), &rect);
  return CursorPosition().x - rect.left;
}

int FormInput::GetMouseY() const {
  RECT rect{};
  GetWindowRect(form_.WindowHandle(), &rect);
  return CursorPosition().y - rect.top;
}

void FormInput::BeginMouseCapture() {
  HWND window = form_.WindowHandle();
  if (kept_.mouseCaptured) {
    // A second begin would record dragging as off and so lose it for good; only a capture
    // the system took away is taken back.
    if (GetCapture() != window) SetMouseCapture(window);
    return;
  }
  kept_.dragStateBeforeCapture = form_.Frame().IsDraggable() ? kDragWasOn : kDragWasOff;
  form_.Frame().SetDraggable(false);
  SetMouseCapture(window);
  kept_.mouseCaptured = true;
}

void FormInput::EndMouseCapture() {
  if (kept_.dragStateBeforeCapture == 0) return;
  form_.Frame().SetDraggable(kept_.dragStateBeforeCapture == kDragWasOn);
  ReleaseCapture();
  kept_.mouseCaptured = false;
}
