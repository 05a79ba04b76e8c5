// A control's creation and registration on its form, and its release: what binds it to the
// system (timers, fades, its own cursor) goes first, then its place in the form.

#include <string>
#include <vector>

#include "app/shell/window_properties.h"
#include "ui/controls/ui_control.h"
#include "ui/core/component_registry.h"
#include "ui/core/private_messages.h"

namespace {

constexpr int kDefaultWidth = 100;
constexpr int kDefaultHeight = 60;

}  // namespace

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
                                      record ? static_cast<int>(record->kind) : 0, event});
}

void UiControl::LeaveFormInput() const {
  if (ComponentHost* host = Host()) host->ForgetComponent(componentIndex);
}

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
  if (parent > 0) {
    const RECT parentRect = parentRecord->FormRect();
    origin = POINT{parentRect.left, parentRect.top};
  }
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
  SetVisibleFlag(options.visible);
  state.kindText = std::to_string(static_cast<int>(options.kind));

  if (!options.visible) {
    record->hiddenByOwnSetting = true;
  } else if (parent > 0 && !RegistryEntryOf(host)->Component(parent)->IsVisible()) {
    // Shown together with the parent later.
    SetVisibleFlag(false);
  }
  NotifyComponentHook(0);
  if (const ComponentHost* formHost = Host()) state.savedHostProcedure = formHost->UnhandledProcedure();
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
  if (parentIndex < 1) SetVisible(false);
  NotifyComponentHook(1);
  if (parentIndex > 0)
    if (UiElement* container = ComponentElement(host, parentIndex)) container->RemoveChild(index);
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
