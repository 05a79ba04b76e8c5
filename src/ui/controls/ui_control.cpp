// Creation, registration and release of a control; its geometry, visibility, focus and
// background.

#include "ui/controls/ui_control.h"

#include <algorithm>

#include "app/shell/text.h"
#include "app/shell/window_properties.h"
#include "ui/core/private_messages.h"
#include "ui/core/component_registry.h"
#include "ui/core/input_helpers.h"
#include "ui/core/window_support.h"
#include "ui/forms/form_properties.h"

namespace {

constexpr int kDefaultWidth = 100;
constexpr int kDefaultHeight = 60;
// WM_MOVE's drawing modes between the library and a control.
constexpr WPARAM kMoveRender = 1;
constexpr WPARAM kMoveRenderAndRepaintForm = 2;
constexpr WPARAM kMoveNotice = 3;

LPARAM PackSize(int width, int height) {
  return static_cast<LPARAM>(static_cast<uint32_t>(height & 0xFFFF) << 16 | static_cast<uint32_t>(width & 0xFFFF));
}

}  // namespace

UserRoutine ComponentHook;
UserRoutine ComponentMessageMonitor;

UiControl::~UiControl() {
  // An object that goes while still registered leaves nothing of itself in the form, nor
  // in its parent's children, which a later control may take the index of.
  if (ComponentRecord* record = Record()) {
    record->surface.Reset();
    LeaveFormInput();
    if (UiElement* parent = ComponentElement(hostWindow, parentIndex)) parent->RemoveChild(componentIndex);
  }
  // No tick may reach the object after it has gone.
  StopAllTimers();
  DestroyOwnCursor();
}

void UiControl::NotifyComponentHook(int event) const {
  if (!ComponentHook) return;
  const ComponentRecord* record = Record();
  const UserRoutine hook = ComponentHook;
  CallRoutineWithArgs(hook, EventArgs{reinterpret_cast<intptr_t>(hostWindow), parentIndex, componentIndex,
                                      record ? record->kind : 0, event});
}

void UiControl::LeaveFormInput() const {
  if (ComponentHost* host = Host()) host->ForgetComponent(componentIndex);
}

ComponentRecord* UiControl::Record() const { return componentRegistration.Record(); }

int UiControl::Create(HWND host, const ControlCreateOptions& options) {
  if (componentIndex >= 1) return componentIndex;
  registryIndex = RegistryIndexOf(host);
  RegistryEntry* entry = RegistryEntryOf(host);
  if (!entry) return 0;
  const ControlPlacement place = options.place.WithDefaultSize(kDefaultWidth, kDefaultHeight);
  int parent = place.parent;
  const ComponentRecord* parentRecord = entry->Component(parent);
  if (!parentRecord || parentRecord->released) parent = 0;

  SetHostWindow(host);
  StyleName("0");
  const int placedWidth = *place.width, placedHeight = *place.height;
  POINT origin{0, 0};
  if (parent > 0) origin = POINT{parentRecord->rect.left, parentRecord->rect.top};
  const int hostX = origin.x + place.x;
  const int hostY = origin.y + place.y;
  const StatePainter none;
  const StatePainter& style = options.style ? *options.style : none;
  SetGeometry({.formX = hostX, .formY = hostY, .localX = place.x, .localY = place.y, .width = placedWidth, .height = placedHeight,
               .shadowOn = style.IsConfigured(), .shadowStyle = &style, .visible = options.visible,
               .disabled = options.disabled, .borderWidth = options.borderWidth,
               .cornerRadius = options.cornerRadius});
  SetTitle(options.caption);
  SetBackground(options.backColor, options.backAlpha);

  // The parent's last child before this one anchors it in the painting order.
  componentRegistration =
      AddControlComponent(host, *this, parent, options.kind, RECT{hostX, hostY, hostX + placedWidth, hostY + placedHeight});
  ComponentRecord* record = componentRegistration.Record();
  if (!record) return 0;
  parentIndex = parent;
  componentIndex = componentRegistration.ComponentIndex();
  record->focusable = options.focusable;
  record->borderWidth = options.borderWidth;
  record->cornerRadius = options.cornerRadius;
  record->visible = options.visible;
  record->disabled = options.disabled;
  state.kindText = std::to_string(options.kind);

  if (!options.visible) {
    record->hiddenByOwnSetting = true;
  } else if (parent > 0 && !RegistryEntryOf(host)->Component(parent)->visible) {
    // Shown together with the parent later.
    record->visible = false;
    SetVisibleFlag(false);
  }
  NotifyComponentHook(0);
  state.savedHostProcedure = ReadOwnProperty(host, kFormProcedureProperty);
  if (parent > 0) SendComponentMessage(parent, host, private_message::kAddChild, static_cast<WPARAM>(componentIndex), 0);
  Redraw();
  return componentIndex;
}

void UiControl::CloseComponent() {
  if (componentIndex > 0) SendComponentMessage(componentIndex, hostWindow, WM_DESTROY, 0, 0);
}

void UiControl::ReleaseComponent() {
  if (!hostWindow) return;
  DestroyOwnCursor();
  const HWND host = hostWindow;
  const int index = componentIndex;
  // A component directly on the form leaves the screen now; a child goes with its parent's
  // next picture.
  if (parentIndex < 1) Visible(0);
  NotifyComponentHook(1);
  if (parentIndex > 0) SendComponentMessage(parentIndex, host, private_message::kRemoveChild, static_cast<WPARAM>(index), 0);
  const std::vector<int> children = childIndexes;
  for (int child : children) SendComponentMessage(child, host, WM_DESTROY, 0, 0);
  DropFades();
  if (ComponentRecord* record = Record()) record->surface.Reset();
  // The index may name another control soon: the form must not take it for this one.
  LeaveFormInput();
  // Leaves the painting order, the top layer and the parent's children; the
  // record stays free for the next control of the form.
  componentRegistration.Release();
  ResetControlState();
}

void UiControl::ResetControlState() {
  // What binds to the system went first: the fade timer with the fades, the own cursor.
  state = {};
  ResetState();
  registryIndex = 0;
}

// ---- Geometry ----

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
    SendComponentMessage(parentIndex, hostWindow, private_message::kPresent, 0, 0);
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
  if (ComponentRecord* record = Record()) record->rect.right = record->rect.left + width;
  SendComponentMessage(componentIndex, hostWindow, WM_SIZE, 1, PackSize(width, height));
  if (redraw == 1) RepaintContainer();
  return width;
}

int UiControl::Height(std::optional<int> value, int redraw) {
  if (!IsCreated()) return 0;
  if (!value || *value == height) return height;
  height = *value;
  if (ComponentRecord* record = Record()) record->rect.bottom = record->rect.top + height;
  SendComponentMessage(componentIndex, hostWindow, WM_SIZE, 1, PackSize(width, height));
  if (redraw == 1) RepaintContainer();
  return height;
}

int UiControl::Disabled(std::optional<int> value) {
  if (!IsCreated()) return 0;
  if (!value) return disabled ? 1 : 0;
  disabled = *value != 0;
  if (ComponentRecord* record = Record()) {
    record->disabled = disabled;
    record->visualState = disabled ? kVisualDisabled : kVisualNormal;
  }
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
      if (!ancestor->visible) {
        // Shown together with that ancestor.
        if (ComponentRecord* record = Record()) record->hiddenByOwnSetting = false;
        apply = 0;
        flags.source = ShowSource::Ancestor;
        break;
      }
      up = ancestor->parentIndex;
    }
  }
  SendComponentMessage(componentIndex, hostWindow, WM_SHOWWINDOW, apply, flags.ToLParam());
  return static_cast<int>(apply);
}

std::string UiControl::Text(std::optional<std::string> text, std::optional<int> redraw) {
  if (!text) return title;
  SetTitle(*text);
  if (redraw.value_or(1) != 0) {
    SendComponentMessage(componentIndex, hostWindow, private_message::kFinishFades, 0, 0);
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
  record->rect = RECT{hostX, hostY, hostX + appliedWidth, hostY + appliedHeight};
  SetGeometry({.formX = hostX, .formY = hostY, .localX = left, .localY = top, .width = appliedWidth, .height = appliedHeight});
  if (resized) SendComponentMessage(componentIndex, hostWindow, WM_SIZE, 0, PackSize(width, height));
  if (children) {
    const std::vector<int> kids = record->children;
    for (int child : kids) SendComponentMessage(child, hostWindow, private_message::kParentMoved, 0, 1);
  }
  if (repaintForm)
    if (ComponentHost* host = Host()) host->Refresh(false, false);
}

// ---- Background and focus ----

int32_t UiControl::BackColor(std::optional<int32_t> color, int redraw) {
  if (!color) return state.backColor;
  SetBackground(*color, state.backAlpha);
  if (redraw != 0) Redraw();
  return 0;
}

int UiControl::BackAlpha(std::optional<int> alpha, int redraw) {
  if (!alpha) return state.backAlpha;
  SetBackground(state.backColor, *alpha);
  if (redraw != 0) Redraw();
  return 0;
}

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
    if (!record || record->released || !record->visible) continue;
    // The surface is drawn in the control's own coordinates.
    const RECT& childRect = record->rect;
    Gdiplus::DllExports::GdipSetClipRectI(canvas.GetGraphics(), childRect.left - formX, childRect.top - formY, childRect.right - childRect.left,
                                          childRect.bottom - childRect.top, Gdiplus::CombineModeExclude);
  }
}

void UiControl::ExcludeChildrenFromDc(HDC dc) const {
  RegistryEntry* entry = RegistryEntryOf(hostWindow);
  if (!entry || !dc) return;
  for (int child : childIndexes) {
    const ComponentRecord* record = entry->Component(child);
    if (!record || record->released || !record->visible) continue;
    ExcludeClipRect(dc, record->rect.left - formX, record->rect.top - formY, record->rect.right - formX,
                    record->rect.bottom - formY);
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

void CaptureMouseForComponent(HWND window, int componentIndex, intptr_t cursor) {
  ComponentHost* host = HostOf(window);
  if (!host) return;
  host->CaptureMouse(componentIndex);
  if (cursor == -1) ::SetCursor(LoadStockCursor(9));
  else if (cursor > 0) ::SetCursor(reinterpret_cast<HCURSOR>(cursor));
}

void ReleaseComponentCapture(HWND window) {
  if (ComponentHost* host = HostOf(window)) host->ReleaseMouse(0);
}

LRESULT CALLBACK DefaultWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}
