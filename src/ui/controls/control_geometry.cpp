// A control's place and size, its visibility, disabled state and caption. Each setter tells
// the control by its own messages (WM_MOVE, WM_SIZE, WM_SHOWWINDOW), so that a class that
// follows its place hears of every change, and repaints as asked.

#include <vector>

#include "ui/controls/ui_control.h"
#include "ui/core/component_registry.h"
#include "ui/core/private_messages.h"

namespace {

// WM_MOVE's drawing modes between the library and a control.
constexpr WPARAM kMoveRender = 1;
constexpr WPARAM kMoveRenderAndRepaintForm = 2;
constexpr WPARAM kMoveNotice = 3;

LPARAM PackSize(int width, int height) {
  return static_cast<LPARAM>(static_cast<uint32_t>(height & 0xFFFF) << 16 | static_cast<uint32_t>(width & 0xFFFF));
}

}  // namespace

POINT UiControl::ParentOrigin() const {
  if (parentIndex < 1) return POINT{0, 0};
  const UiElement* parent = ComponentElement(hostWindow, parentIndex);
  if (!parent) return POINT{0, 0};
  const RECT bounds = parent->GetBounds();
  return POINT{bounds.left, bounds.top};
}

void UiControl::RepaintContainer() {
  if (parentIndex < 1) {
    if (ComponentHost* host = Host()) {
      host->BackgroundChanged();
      host->RepaintFromCache();
    }
  } else {
    if (UiControl* parent = GetComponentObject(hostWindow, parentIndex)) parent->Present();
  }
}

int UiControl::Left(std::optional<int> value, int redraw) {
  if (!IsCreated()) return 0;
  if (!value) return localX;
  RECT placed{*value, localY, *value + width, localY + height};
  SendComponentMessage(componentIndex, hostWindow, WM_MOVE, redraw == 1 ? kMoveRenderAndRepaintForm : kMoveRender,
                       reinterpret_cast<LPARAM>(&placed));
  return *value;
}

int UiControl::Top(std::optional<int> value, int redraw) {
  if (!IsCreated()) return 0;
  if (!value) return localY;
  RECT placed{localX, *value, localX + width, *value + height};
  SendComponentMessage(componentIndex, hostWindow, WM_MOVE, redraw == 1 ? kMoveRenderAndRepaintForm : kMoveRender,
                       reinterpret_cast<LPARAM>(&placed));
  return *value;
}

int UiControl::Width(std::optional<int> value, int redraw) {
  if (!IsCreated()) return 0;
  if (!value || *value == width) return width;
  width = *value;
  SendComponentMessage(componentIndex, hostWindow, WM_SIZE, 1, PackSize(width, height));
  if (redraw == 1) RepaintContainer();
  return width;
}

int UiControl::Height(std::optional<int> value, int redraw) {
  if (!IsCreated()) return 0;
  if (!value || *value == height) return height;
  height = *value;
  SendComponentMessage(componentIndex, hostWindow, WM_SIZE, 1, PackSize(width, height));
  if (redraw == 1) RepaintContainer();
  return height;
}

int UiControl::Disabled(std::optional<int> value) {
  if (!IsCreated()) return 0;
  if (!value) return disabled ? 1 : 0;
  disabled = *value != 0;
  if (ComponentRecord* record = Record()) record->visualState = disabled ? kVisualDisabled : kVisualNormal;
  Paint(PaintReason::Redraw);
  return disabled ? 1 : 0;
}

int UiControl::Visible(std::optional<int> value, ShowRedraw redraw) {
  if (!IsCreated() || !RegistryEntryOf(hostWindow)) return 0;
  if (!value) return visible ? 1 : 0;
  WPARAM apply = *value != 0 ? 1 : 0;
  ShowFlags flags{redraw, ShowSource::Own};
  if (apply == 1) {
    RegistryEntry* entry = RegistryEntryOf(hostWindow);
    for (int up = parentIndex; up > 0;) {
      const ComponentRecord* ancestor = entry->Component(up);
      if (!ancestor || ancestor->released) break;
      if (!ancestor->IsVisible()) {
        // Shown together with that ancestor.
        if (ComponentRecord* record = Record()) record->hiddenByOwnSetting = false;
        apply = 0;
        flags.source = ShowSource::Ancestor;
        break;
      }
      up = ancestor->ParentIndex();
    }
  }
  SendComponentMessage(componentIndex, hostWindow, WM_SHOWWINDOW, apply, flags.ToLParam());
  return static_cast<int>(apply);
}

std::string UiControl::Text(std::optional<std::string> text, std::optional<int> redraw) {
  if (!text) return title;
  SetTitle(*text);
  if (redraw.value_or(1) != 0) {
    FinishFades();
    Paint(PaintReason::Redraw);
  }
  return title;
}

void UiControl::SetBounds(std::optional<int> x, std::optional<int> y, std::optional<int> newWidth,
                          std::optional<int> newHeight, bool repaintForm, bool render) {
  const int left = x.value_or(localX), top = y.value_or(localY);
  const int appliedWidth = newWidth.value_or(width), appliedHeight = newHeight.value_or(height);
  ApplyBounds(left, top, appliedWidth, appliedHeight, repaintForm, render || repaintForm);
  if (!IsCreated()) return;
  RECT placed{left, top, left + appliedWidth, top + appliedHeight};
  SendComponentMessage(componentIndex, hostWindow, WM_MOVE, kMoveNotice, reinterpret_cast<LPARAM>(&placed));
}

void UiControl::ApplyBounds(std::optional<int> x, std::optional<int> y, std::optional<int> newWidth,
                            std::optional<int> newHeight, bool repaintForm, bool render) {
  if (!IsCreated() || !Record()) return;
  Reposition(x, y, newWidth, newHeight, false, false);
  render = render || repaintForm;
  const std::vector<int> children = childIndexes;
  for (int child : children) {
    const UiElement* element = ComponentElement(hostWindow, child);
    if (!element) continue;
    RECT placed = element->GetLocalBounds();
    SendComponentMessage(child, hostWindow, WM_MOVE, 0, reinterpret_cast<LPARAM>(&placed));
  }
  if (!visible) return;
  if (render) Paint(PaintReason::Render);
  if (repaintForm) RepaintContainer();
}

void UiControl::Reposition(std::optional<int> x, std::optional<int> y, std::optional<int> newWidth,
                           std::optional<int> newHeight, bool repaintForm, bool children) {
  ComponentRecord* record = Record();
  if (!IsCreated() || !record) return;
  const int left = x.value_or(localX), top = y.value_or(localY);
  const int appliedWidth = newWidth.value_or(width), appliedHeight = newHeight.value_or(height);
  const POINT origin = ParentOrigin();
  const int hostX = origin.x + left, hostY = origin.y + top;
  const bool resized = appliedWidth != width || appliedHeight != height;
  SetGeometry({.formX = hostX, .formY = hostY, .localX = left, .localY = top, .width = appliedWidth, .height = appliedHeight});
  if (resized) SendComponentMessage(componentIndex, hostWindow, WM_SIZE, 0, PackSize(width, height));
  if (children) {
    const std::vector<int> kids = childIndexes;
    for (int child : kids)
      if (UiControl* control = GetComponentObject(hostWindow, child)) control->Reposition(std::nullopt, std::nullopt, std::nullopt, std::nullopt, false, true);
  }
  if (repaintForm)
    if (ComponentHost* host = Host()) host->Refresh(false, false);
}
