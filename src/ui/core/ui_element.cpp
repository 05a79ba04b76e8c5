#include "ui/core/ui_element.h"

#include <algorithm>

#include "ui/core/component_registry.h"
#include "ui/core/ui_library.h"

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

}  // namespace

UiElement::UiElement() {
  if (GdiplusToken == 0) StartGdiplus();
}

UiElement::~UiElement() = default;

intptr_t UiElement::WindowProc(HWND, UINT, WPARAM, LPARAM) { return 0; }

void UiElement::Paint(int, intptr_t, intptr_t) {}

void UiElement::OnTimer(HWND, UINT, UINT_PTR, DWORD) {}

void UiElement::OnFadeTimer(HWND, UINT, UINT_PTR, DWORD) {}

void UiElement::ReservedHandler(intptr_t, intptr_t, intptr_t) {}

intptr_t UiElement::FilterMessage(HWND, UINT, WPARAM, LPARAM) { return 0; }

void UiElement::SetClosedHandler(UserRoutine routine) { eventRoutines[kEventDestroyed] = std::move(routine); }

const UserRoutine* UiElement::GetEventHandler(int event) {
  if (event < 0 || event >= kUserEventCount) return nullptr;
  const int state = VisualStateOf(event);
  if (state >= 0 && ComponentRegistry.Exists()) {
    // The cached registry index is used as it is.
    if (ComponentRecord* record = ComponentRegistry->Component(registryIndex, componentIndex))
      record->visualState = state;
  }
  const UserRoutine& routine = eventRoutines[static_cast<std::size_t>(event)];
  if (!routine && event <= kEventFocusLost && parentIndex >= 1) {
    UiElement* parent = ComponentElement(hostWindow, parentIndex);
    return parent ? parent->GetEventHandler(event) : nullptr;
  }
  return routine ? &routine : nullptr;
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
    entry->drawHook = drawHook;
    entry->drawHookEnabled = drawHookEnabled;
    if (spread == 0) return;
    for (int index = 1; index <= entry->ComponentCount(); ++index) {
      ComponentRecord* record = entry->Component(index);
      if (record && !record->released && record->element) record->element->SetDrawHook(drawHook, drawHookEnabled, 0);
    }
    return;
  }
  own->drawHook = drawHook;
  own->drawHookEnabled = drawHookEnabled;
  if (spread != 1) return;
  const std::vector<int> children = own->children;  // a child's call must not disturb the walk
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
    if (index == component || !other->visible || other->released || other->parentIndex != self->parentIndex)
      continue;
    if (IntersectRect(&overlap, &self->rect, &other->rect)) out.push_back(index);
  }
  return static_cast<int>(out.size());
}

std::string UiElement::StyleName(std::optional<std::string> text) {
  if (registryIndex <= 0) registryIndex = RegistryIndexOf(hostWindow);
  if (text) styleName = *text;
  return styleName;
}

void UiElement::ResetState() {
  childIndexes.clear();
  hostWindow = nullptr;
  checkState = false;
  parentIndex = 0;
  componentIndex = 0;
  formX = formY = 0;
  geometryCount = 0;
  localX = localY = 0;
  formFlag = false;
  width = height = 0;
  drawHook = nullptr;
  drawHookEnabled = false;
  messageHook = nullptr;
  messageHookPhase = 0;
  userValue = 0;
  elementTimer.Stop();
  borderWidth = 0;
  visible = false;
  title.clear();
  shadowOn = false;
  for (int event = 0; event < kUserEventCount; ++event)
    if (event != kEventDestroyed) eventRoutines[static_cast<std::size_t>(event)] = nullptr;
}

intptr_t RunMessageHook(const UserRoutine& routine, int hookPhase, int wantedPhase, HWND window, int index,
                        UINT message, WPARAM wParam, LPARAM lParam) {
  if (!routine || hookPhase != wantedPhase) return 0;
  return CallRoutineWithArgs(routine, EventArgs{reinterpret_cast<intptr_t>(window), index,
                                                static_cast<intptr_t>(message), static_cast<intptr_t>(wParam),
                                                static_cast<intptr_t>(lParam)});
}
