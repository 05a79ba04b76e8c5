// Which windowless component is under the mouse: the system only knows the form's window,
// so the form walks its own lists. Nothing here keeps state between calls.

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ui/core/component_registry.h"
#include "ui/core/input_helpers.h"
#include "ui/core/ui_element.h"
#include "ui/forms/form_input.h"
#include "ui/forms/form_window_helpers.h"
#include "ui/forms/skin_form.h"

namespace {

// The squares at the bottom corners of a resizable form that belong to sizing, never to a
// component. The left one reaches x = 6, so it is one pixel wider than the right one.
constexpr int kResizeCornerSize = 6;

bool Contains(const RECT& rect, int x, int y) {
  return x >= rect.left && x <= rect.right && y >= rect.top && y <= rect.bottom;
}

bool IsLiveCandidate(const ComponentRecord* record) {
  return record && !record->released && record->IsVisible() && !record->IsDisabled();
}

int GlowSizeOf(const ComponentRecord& record) { return record.glow.IsActive() ? record.glow.size : 0; }

// The point inside every ancestor's rectangle (edges included); with enabledOnly, every
// ancestor must be enabled as well. An ancestor's visibility does not count.
bool InsideAncestors(RegistryEntry& entry, const ComponentRecord& record, POINT point, bool enabledOnly) {
  const ComponentRecord* current = &record;
  // A parent index that loops back would never end: no tree is deeper than its records.
  for (int steps = 0; current->ParentIndex() > 0 && steps < entry.ComponentCount(); ++steps) {
    const ComponentRecord* container = entry.Component(current->ParentIndex());
    if (!container) break;
    if (!Contains(container->FormRect(), point.x, point.y)) return false;
    if (enabledOnly && container->IsDisabled()) return false;
    current = container;
  }
  return true;
}

bool IsPointOverComponent(HWND window, int component, POINT point) {
  RegistryEntry* entry = RegistryEntryOf(window);
  const ComponentRecord* record = entry && component >= 1 ? entry->Component(component) : nullptr;
  if (!record || !Contains(record->FormRect(), point.x, point.y)) return false;
  return InsideAncestors(*entry, *record, point, false);
}

// Reads the component's own picture where the point falls, clamped to the picture: alpha 0
// is empty, whatever the colour. Where an ancestor or the form's rounded border clips the
// component away, nothing of it shows, so that is empty as well.
bool IsComponentPixelEmptyAt(HWND window, int component, POINT point) {
  RegistryEntry* entry = RegistryEntryOf(window);
  const ComponentRecord* record = entry && component >= 1 ? entry->Component(component) : nullptr;
  if (!record) return false;
  if (!IsPointInsideComponentClip(window, component, point)) return true;
  const MemoryDc& surface = record->surface;
  // A component that has not painted yet shows nothing.
  if (!surface.Bits() || surface.Width() < 1 || surface.Height() < 1) return true;
  // The picture stands at the rectangle's top-left corner, its glow frame included.
  const int x = std::clamp(static_cast<int>(point.x - record->FormRect().left), 0, surface.Width() - 1);
  const int y = std::clamp(static_cast<int>(point.y - record->FormRect().top), 0, surface.Height() - 1);
  GdiFlush();
  const uint32_t pixel =
      surface.Bits()[static_cast<std::size_t>(surface.Height() - 1 - y) * static_cast<std::size_t>(surface.Width()) +
                     static_cast<std::size_t>(x)];
  return (pixel >> 24) == 0;
}

}  // namespace

bool IsCursorOverComponent(HWND window, int component) {
  return IsPointOverComponent(window, component, GetMouseInClient(window));
}

bool TestComponentPixelAtCursor(HWND window, int component) {
  return IsComponentPixelEmptyAt(window, component, GetMouseInClient(window));
}

int FormInput::IsComponentTransparentAtCursor(int component) {
  return IsComponentTransparentAt(component, GetMouseInClient(form_.WindowHandle()));
}

int FormInput::IsComponentTransparentAt(int component, POINT point) {
  HWND window = form_.WindowHandle();
  // A component that cannot be reached catches nothing.
  const UiElement* element = ComponentElement(window, component);
  if (!element || element->PassesMouseThrough()) return 1;
  if (!element->TestsMouseByPixel()) return 0;
  return IsComponentPixelEmptyAt(window, component, point) ? 1 : 0;
}

int FormInput::HitTestComponents(int x, int y) {
  HWND window = form_.WindowHandle();
  RegistryEntry* entry = RegistryEntryOf(window);
  if (!entry) return 0;

  const int formWidth = form_.Placement().WindowWidth();
  const int formHeight = form_.Placement().WindowHeight();
  const int borderWidth = form_.Frame().BorderWidth();
  if (form_.Frame().IsResizable() && borderWidth > 0 && y >= formHeight - kResizeCornerSize &&
      (x >= formWidth - kResizeCornerSize || x <= kResizeCornerSize))
    return 0;

  // Copies: a component answering a message may add or remove components, or take the
  // entry away, so the entry is looked up again after each answer.
  const std::vector<int> topLayer = entry->topLayer;
  const std::vector<int> zOrder = entry->zOrder;

  // In the top layer only the component's own disabled flag counts.
  const POINT point{x, y};
  for (auto it = topLayer.rbegin(); it != topLayer.rend(); ++it) {
    if (!IsLiveCandidate(entry->Component(*it)) || !IsPointOverComponent(window, *it, point)) continue;
    if (IsComponentTransparentAt(*it, point) == 0) return *it;
    if (!(entry = RegistryEntryOf(window))) return 0;
  }

  // The band along the form's edge, one pixel wider than its border, never hits a component.
  const bool inInnerArea = borderWidth + 1 < x && x < formWidth - borderWidth - 1 && borderWidth + 1 < y &&
                           y < formHeight - borderWidth - 1;
  if (!inInnerArea) return 0;
  for (auto it = zOrder.rbegin(); it != zOrder.rend(); ++it) {
    const ComponentRecord* record = entry->Component(*it);
    if (!IsLiveCandidate(record)) continue;
    // A glowing component's picture, and so its hit area, stands shifted by the glow size.
    const int glow = GlowSizeOf(*record);
    RECT hitRect = record->FormRect();
    OffsetRect(&hitRect, glow, glow);
    if (!Contains(hitRect, x, y) || !InsideAncestors(*entry, *record, point, true)) continue;
    if (IsComponentTransparentAt(*it, point) == 0) return *it;
    if (!(entry = RegistryEntryOf(window))) return 0;
  }
  return 0;
}

RECT FormInput::GetComponentRect(int component) const {
  RegistryEntry* entry = RegistryEntryOf(form_.WindowHandle());
  const ComponentRecord* record = entry && component >= 1 ? entry->Component(component) : nullptr;
  return record ? record->FormRect() : RECT{0, 0, 0, 0};
}
