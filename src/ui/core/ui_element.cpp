#include "ui/core/ui_element.h"

#include <algorithm>
#include <utility>

#include "app/shell/text.h"
#include "ui/core/component_registry.h"
#include "ui/core/form_shadow.h"
#include "ui/core/input_helpers.h"
#include "ui/core/private_messages.h"
#include "ui/core/window_support.h"
#include "ui/drawing/visual_state.h"

namespace {

// The visual state an event writes into the component's record, -1 for none.
int VisualStateOf(int event) {
  switch (event) {
    case kEventLeftDown: return kVisualPressed;
    case kEventLeftUp: return kVisualReleased;
    case kEventMouseEnter:
    case kEventFocusGained: return kVisualHot;
    case kEventMouseLeave:
    case kEventFocusLost: return kVisualNormal;
    default: return -1;
  }
}

const std::vector<int> kNoChildren;
const UserRoutine kNoRoutine;

// A record for the element from the window's entry; the element then places itself and joins
// its parent's children, which are the parent element's to keep.
ComponentRegistration Register(HWND window, UiElement& element, int parentIndex, ControlKind kind, const RECT& rect,
                               bool reuseReleased) {
  const int registryIndex = RegistryIndexOf(window);
  if (registryIndex == 0 || !ComponentRegistry.Exists()) return {};
  RegistryEntryHandle handle = ComponentRegistry->HandleOf(registryIndex);
  RegistryEntry* entry = handle.Find();
  if (!entry) return {};
  RecordPlacement placement{.reuseReleased = reuseReleased};
  if (const ComponentRecord* parent = entry->Component(parentIndex); parent && reuseReleased) {
    const std::vector<int>& siblings = parent->Children();
    placement.paintAfter = siblings.empty() ? parentIndex : siblings.back();
  }
  const int index = ComponentRegistry->AddRecord(registryIndex, element, kind, placement);
  if (index == 0) return {};
  element.PlaceInRegistry(parentIndex, rect);
  if (ComponentRecord* parent = entry->Component(parentIndex))
    if (parent->element) parent->element->AddChild(index);
  return ComponentRegistration(std::move(handle), index);
}

}  // namespace

int ComponentRecord::ParentIndex() const { return element ? element->GetParentIndex() : 0; }
bool ComponentRecord::IsVisible() const { return element && element->GetVisibleFlag(); }
bool ComponentRecord::IsDisabled() const { return element && element->GetDisabledFlag(); }
RECT ComponentRecord::FormRect() const { return element ? element->GetBounds() : RECT{}; }
int ComponentRecord::BorderWidth() const { return element ? element->GetBorderWidth() : 0; }
int ComponentRecord::CornerRadius() const { return element ? element->GetCornerRadius() : 0; }
const std::vector<int>& ComponentRecord::Children() const { return element ? element->ChildIndexes() : kNoChildren; }
const UserRoutine& ComponentRecord::DrawHook() const { return element ? element->GetDrawHook() : kNoRoutine; }
bool ComponentRecord::DrawHookEnabled() const { return element && element->GetDrawHookEnabled(); }

ComponentRegistration AddComponent(HWND window, UiElement& element, int parentIndex, ControlKind kind, const RECT& rect) {
  return Register(window, element, parentIndex, kind, rect, false);
}

ComponentRegistration AddControlComponent(HWND window, UiElement& element, int parentIndex, ControlKind kind,
                                          const RECT& rect) {
  return Register(window, element, parentIndex, kind, rect, true);
}

ComponentRegistration::ComponentRegistration(ComponentRegistration&& other) noexcept
    : entry_(std::exchange(other.entry_, RegistryEntryHandle{})),
      componentIndex_(std::exchange(other.componentIndex_, 0)) {}

ComponentRegistration& ComponentRegistration::operator=(ComponentRegistration&& other) noexcept {
  if (this != &other) {
    Release();
    entry_ = std::exchange(other.entry_, RegistryEntryHandle{});
    componentIndex_ = std::exchange(other.componentIndex_, 0);
  }
  return *this;
}

ComponentRecord* ComponentRegistration::Record() const {
  RegistryEntry* entry = entry_.Find();
  ComponentRecord* record = entry ? entry->Component(componentIndex_) : nullptr;
  return record && !record->released ? record : nullptr;
}

void ComponentRegistration::Release() {
  ComponentRecord* record = Record();
  RegistryEntry* entry = entry_.Find();
  const int index = std::exchange(componentIndex_, 0);
  entry_ = RegistryEntryHandle{};
  if (!record) return;
  const int parentIndex = record->ParentIndex();
  entry->ReleaseComponent(index);
  if (ComponentRecord* parent = entry->Component(parentIndex))
    if (parent->element) parent->element->RemoveChild(index);
}

intptr_t SendComponentMessage(int componentIndex, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  UiElement* element = ComponentElement(window, componentIndex);
  if (!element) return -1;
  const intptr_t result = element->WindowProc(window, message, wParam, lParam);
  const bool stateChange = message == WM_LBUTTONDOWN || message == WM_LBUTTONUP || message == WM_MOUSEHOVER ||
                           message == WM_MOUSELEAVE;
  if (stateChange && HasGlowEffect(RegistryIndexOf(window), componentIndex)) {
    // The component may have gone while it handled the message.
    if (UiElement* still = ComponentElement(window, componentIndex))
      still->RefreshLook();
  }
  return result;
}

UiElement::~UiElement() {
  componentRegistration.Release();
  formRegistration.Release();
  ForgetShadowStyle(&shadowStyle);
}

void UiElement::SetGeometry(const ElementGeometry& values) {
  if (values.formX) formX = *values.formX;
  if (values.formY) formY = *values.formY;
  if (values.localX) localX = *values.localX;
  if (values.localY) localY = *values.localY;
  if (values.width) width = *values.width;
  if (values.height) height = *values.height;
  if (values.shadowOn) shadowOn = *values.shadowOn;
  if (values.shadowStyle && values.shadowStyle != &shadowStyle) shadowStyle = *values.shadowStyle;
  if (values.visible) visible = *values.visible;
  if (values.disabled) disabled = *values.disabled;
  if (values.borderWidth) borderWidth = *values.borderWidth;
  if (values.cornerRadius) cornerRadius = *values.cornerRadius;
  ++geometryCount;
  if (values.formFlag) formFlag = *values.formFlag;
  // The creator's call (the first) never asks: the form lays itself out as it is made.
  if (shadowOn && shadowStyle.IsConfigured() && geometryCount >= 2 && formFlag)
    if (ComponentHost* host = Host()) host->ApplyShadowStyle();
}

void UiElement::PlaceInRegistry(int parent, const RECT& rect) {
  parentIndex = parent;
  formX = rect.left;
  formY = rect.top;
  width = rect.right - rect.left;
  height = rect.bottom - rect.top;
  visible = true;
}

ShowFlags ShowFlags::FromLParam(LPARAM packed) {
  return {LowWord(packed) == 1 ? ShowRedraw::Present : ShowRedraw::Render,
          HighWord(packed) == 1 ? ShowSource::Ancestor : ShowSource::Own};
}

int UiElement::ComponentVisible(std::optional<int> value, ShowRedraw redraw, ShowSource source) {
  const int index = RegistryIndexOf(hostWindow);
  if (componentIndex == 0) return 0;
  if (!value) return visible ? 1 : 0;
  if (index == 0 || !ComponentRegistry.Exists()) return 0;
  ComponentRecord* record = ComponentRegistry->Component(index, componentIndex);
  if (!record) return 0;

  const bool shown = *value != 0;
  const bool before = visible;
  if (source == ShowSource::Ancestor) {
    if (record->hiddenByOwnSetting) {
      visible = false;
      return 0;
    }
  } else {
    record->hiddenByOwnSetting = !shown;
  }
  visible = shown;

  // A child's handling may change the registry: records are looked up again each time.
  const std::vector<int> children = childIndexes;
  for (int child : children) {
    ComponentRecord* childRecord = ComponentRegistry->Component(index, child);
    if (!childRecord) continue;
    WPARAM show = shown ? 1 : 0;
    if (childRecord->hiddenByOwnSetting) {
      if (childRecord->element) childRecord->element->SetVisibleFlag(false);
      show = 0;
    }
    SendComponentMessage(child, hostWindow, WM_SHOWWINDOW, show,
                         ShowFlags{ShowRedraw::Render, ShowSource::Ancestor}.ToLParam());
  }

  if (ComponentHost* host = Host()) {
    if (!visible) host->DropFocus(componentIndex);
    if (visible != before) host->ComponentVisibilityChanged(componentIndex);
  }

  record = ComponentRegistry->Component(index, componentIndex);
  if (record && record->kind != kKindContainer) Paint(redraw == ShowRedraw::Present ? PaintReason::Redraw : PaintReason::Render);
  return visible ? 1 : 0;
}

bool UiElement::ApplyShadow(StatePainter* styleCopy, std::optional<int> apply) {
  if (apply.value_or(0) == 1 && !IsLayeredWindow(hostWindow) && styleName == "0") {
    CreateFormShadow(hostWindow, shadowStyle, true);
    UpdateFormShadow(hostWindow, shadowStyle, true);
  }
  if (styleCopy) *styleCopy = shadowStyle;
  return shadowOn;
}

intptr_t UiElement::WindowProc(HWND, UINT, WPARAM, LPARAM) { return 0; }

void UiElement::Paint(PaintReason, intptr_t, intptr_t) {}

void UiElement::OnTimer(HWND, UINT, UINT_PTR, DWORD) {}

void UiElement::OnFadeTimer(HWND, UINT, UINT_PTR, DWORD) {}

void UiElement::ReservedHandler(intptr_t, intptr_t, intptr_t) {}

intptr_t UiElement::FilterMessage(HWND, UINT, WPARAM, LPARAM) { return 0; }

void UiElement::SetClosedHandler(UserRoutine routine) { destroyedRoutine = std::move(routine); }

const UserRoutine* UiElement::GetEventHandler(int event) {
  if (event < 0 || event >= kUserEventCount) return nullptr;
  const int state = VisualStateOf(event);
  if (state >= 0 && ComponentRegistry.Exists()) {
    // The cached registry index is used as it is.
    if (ComponentRecord* record = ComponentRegistry->Component(registryIndex, componentIndex))
      record->visualState = state;
  }
  const UserRoutine& routine =
      event == kEventDestroyed ? destroyedRoutine : eventRoutines[static_cast<std::size_t>(event)];
  if (!routine && event <= kEventFocusLost && parentIndex >= 1) {
    UiElement* parent = ComponentElement(hostWindow, parentIndex);
    return parent ? parent->GetEventHandler(event) : nullptr;
  }
  return routine ? &routine : nullptr;
}

intptr_t UiElement::RunBoundOperation(ElementOperation operation, const EventArgs& args, int ownOperation) {
  const auto window = reinterpret_cast<HWND>(args[0]);
  const auto message = static_cast<UINT>(args[1]);
  switch (operation) {
    case ElementOperation::WindowProc:
      return WindowProc(window, message, static_cast<WPARAM>(args[2]), static_cast<LPARAM>(args[3]));
    case ElementOperation::FilterMessage:
      return FilterMessage(window, message, static_cast<WPARAM>(args[2]), static_cast<LPARAM>(args[3]));
    case ElementOperation::Paint:
      Paint(static_cast<PaintReason>(args[0]), args[1], args[2]);
      return 0;
    case ElementOperation::GetEventHandler:
      return reinterpret_cast<intptr_t>(GetEventHandler(static_cast<int>(args[0])));
    case ElementOperation::OnTimer:
      OnTimer(window, message, static_cast<UINT_PTR>(args[2]), static_cast<DWORD>(args[3]));
      return 0;
    case ElementOperation::OnFadeTimer:
      OnFadeTimer(window, message, static_cast<UINT_PTR>(args[2]), static_cast<DWORD>(args[3]));
      return 0;
    case ElementOperation::ReservedHandler:
      ReservedHandler(args[0], args[1], args[2]);
      return 0;
    case ElementOperation::OwnOperation:
      return CallOwnOperation(ownOperation, args);
  }
  return 0;
}

void UiElement::SetMessageHook(UserRoutine routine, int phase) {
  messageHook = std::move(routine);
  messageHookPhase = phase;
}

void UiElement::SetDrawHook(UserRoutine routine, std::optional<bool> enabled, std::optional<int> propagate) {
  drawHook = std::move(routine);
  drawHookEnabled = enabled.value_or(false);
  registryIndex = RegistryIndexOf(hostWindow);
  RegistryEntry* entry = ComponentRegistry.Exists() ? ComponentRegistry->Entry(registryIndex) : nullptr;
  if (!entry) return;

  const int spread = propagate.value_or(0);
  ComponentRecord* own = entry->Component(componentIndex);
  if (!own || (componentIndex == 1 && formFlag)) {
    if (spread == 0) return;
    for (int index = 1; index <= entry->ComponentCount(); ++index) {
      ComponentRecord* record = entry->Component(index);
      if (record && !record->released && record->element) record->element->SetDrawHook(drawHook, drawHookEnabled, 0);
    }
    return;
  }
  if (spread != 1) return;
  const std::vector<int> children = childIndexes;  // a child's call must not disturb the walk
  for (int child : children) {
    if (UiElement* element = ComponentElement(hostWindow, child)) element->SetDrawHook(drawHook, drawHookEnabled, 0);
  }
}

void UiElement::SetDrawHookInfo(int32_t value1, int32_t value2, int32_t value3, int32_t value4,
                                const std::string& names) {
  if (!drawHookEnabled || !drawHook) return;
  registryIndex = RegistryIndexOf(hostWindow);
  RegistryEntry* entry = ComponentRegistry.Exists() ? ComponentRegistry->Entry(registryIndex) : nullptr;
  if (!entry) return;
  DrawHookInfo* target = &entry->drawHookInfo;
  if (componentIndex > 0) {
    ComponentRecord* record = entry->Component(componentIndex);
    if (!record) return;
    target = &record->drawHookInfo;
  }
  *target = DrawHookInfo{value1, value2, value3, value4, names};
}

int UiElement::StartElementTimer(std::optional<int> interval, int threadMode) {
  if (!interval) return 0;
  if (*interval == 0) {
    elementTimer.Stop();
    return 0;
  }
  if (!eventRoutines[kEventElementTimer]) return -1;
  elementTimer.Start(reinterpret_cast<intptr_t>(hostWindow), *interval, eventRoutines[kEventElementTimer], 1,
                     threadMode == 1 ? 1 : 0, componentIndex);
  return 0;
}

intptr_t UiElement::UserValue(std::optional<intptr_t> value) {
  if (value) userValue = *value;
  return userValue;
}

int UiElement::GetChildren(std::vector<int>& out) const {
  out = childIndexes;
  return static_cast<int>(out.size());
}

void UiElement::RemoveChild(int index) {
  auto found = std::find(childIndexes.begin(), childIndexes.end(), index);
  if (found != childIndexes.end()) childIndexes.erase(found);
}

int UiElement::GetOverlappingSiblings(int component, std::vector<int>& out) const {
  RegistryEntry* entry = RegistryEntryOf(hostWindow);
  if (!entry) return 0;
  out.clear();
  const ComponentRecord* self = entry->Component(component);
  if (!self) return 0;
  RECT overlap;
  for (int index = entry->ComponentCount(); index >= 1; --index) {
    const ComponentRecord* other = entry->Component(index);
    if (index == component || other->released || !other->IsVisible() || other->ParentIndex() != self->ParentIndex())
      continue;
    const RECT own = self->FormRect(), theirs = other->FormRect();
    if (IntersectRect(&overlap, &own, &theirs)) out.push_back(index);
  }
  return static_cast<int>(out.size());
}

std::string UiElement::StyleName(std::optional<std::string> text) {
  if (registryIndex <= 0) registryIndex = RegistryIndexOf(hostWindow);
  if (text) styleName = *text;
  return styleName;
}

void UiElement::ResetState() {
  elementTimer.Stop();
  shadowStyle.Reset();
  static_cast<ElementState&>(*this) = {};
  // Emptied, not replaced: the routine running now runs on from its own storage.
  for (UserRoutine* routine : {&messageHook, &drawHook}) *routine = nullptr;
  for (UserRoutine& routine : eventRoutines) routine = nullptr;
}

intptr_t RunMessageHook(const UserRoutine& routine, int hookPhase, int wantedPhase, HWND window, int index,
                        UINT message, WPARAM wParam, LPARAM lParam) {
  if (!routine || hookPhase != wantedPhase) return 0;
  return CallRoutineWithArgs(routine, EventArgs{reinterpret_cast<intptr_t>(window), index,
                                                static_cast<intptr_t>(message), static_cast<intptr_t>(wParam),
                                                static_cast<intptr_t>(lParam)});
}
