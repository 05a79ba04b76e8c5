#include "ui/core/component_registry.h"

#include "ui/core/fonts.h"
#include "ui/core/private_messages.h"
#include "ui/core/ui_element.h"

GlobalObject<RegistryTable> ComponentRegistry;

bool GlowEffect::IsActive() const {
  if (size <= 0) return false;
  if (mode == 0) return value1 != 0;
  if (mode == 1) return !normalImage.empty();
  return true;
}

ComponentRecord* RegistryEntry::Component(int componentIndex) {
  if (componentIndex < 1 || componentIndex > ComponentCount()) return nullptr;
  return components[static_cast<std::size_t>(componentIndex - 1)].get();
}

RegistryTable::RegistryTable() { SetLibraryWindowList(this); }

RegistryTable::~RegistryTable() { SetLibraryWindowList(nullptr); }

RegistryEntry* RegistryTable::Entry(int index) {
  if (index < 1 || index > Count()) return nullptr;
  return entries_[static_cast<std::size_t>(index - 1)].get();
}

ComponentRecord* RegistryTable::Component(int registryIndex, int componentIndex) {
  RegistryEntry* entry = Entry(registryIndex);
  return entry ? entry->Component(componentIndex) : nullptr;
}

int RegistryTable::Acquire() {
  const int index = FindFreeRegistryEntry();
  if (index == 0) {
    entries_.push_back(std::make_unique<RegistryEntry>());
    return Count();
  }
  // A reused entry starts clean: nothing of its previous holder (font, hooks, glow,
  // flatten mode) carries over to the new window.
  *entries_[static_cast<std::size_t>(index - 1)] = RegistryEntry{};
  return index;
}

void RegistryTable::Release(int index) {
  RegistryEntry* entry = Entry(index);
  if (!entry) return;
  if (entry->window && ComponentFontTable.Exists())
    ComponentFontTable->Delete(ComponentFontSection(entry->window));
  // Moved out first: tearing the records down must not find them still listed.
  auto components = std::move(entry->components);
  entry->components.clear();
  entry->boundWindows.clear();
  entry->embeddedWindows.clear();
  entry->zOrder.clear();
  entry->topLayer.clear();
  entry->captureComponent = 0;
  entry->window = nullptr;
  entry->form = nullptr;
  entry->modal = false;
  entry->free = true;
}

HWND RegistryTable::EntryWindow(std::size_t entry) const {
  return entry >= 1 && entry <= entries_.size() ? entries_[entry - 1]->window : nullptr;
}

bool RegistryTable::EntryReleased(std::size_t entry) const {
  return entry >= 1 && entry <= entries_.size() && entries_[entry - 1]->free;
}

void RegistryTable::RemoveLastEntry() {
  if (!entries_.empty()) entries_.pop_back();
}

int RegistryIndexOf(HWND window) {
  if (!IsOwnProcessWindow(window)) return 0;
  return static_cast<int>(reinterpret_cast<intptr_t>(GetPropW(window, kRegistryIndexProperty)));
}

RegistryEntry* RegistryEntryOf(HWND window) {
  if (!ComponentRegistry.Exists()) return nullptr;
  return ComponentRegistry->Entry(RegistryIndexOf(window));
}

UiElement* ComponentElement(HWND window, int componentIndex) {
  RegistryEntry* entry = RegistryEntryOf(window);
  ComponentRecord* record = entry ? entry->Component(componentIndex) : nullptr;
  return record && !record->released ? record->element : nullptr;
}

int FindFreeRegistryEntry() {
  if (!ComponentRegistry.Exists()) return 0;
  for (int index = 1; index <= ComponentRegistry->Count(); ++index)
    if (ComponentRegistry->Entry(index)->free) return index;
  return 0;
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
      still->WindowProc(window, private_message::kRefreshGlow, 0, 0);
  }
  return result;
}

bool HasGlowEffect(int registryIndex, int componentIndex) {
  RegistryEntry* entry = ComponentRegistry.Exists() ? ComponentRegistry->Entry(registryIndex) : nullptr;
  if (!entry) return false;
  ComponentRecord* record = entry->Component(componentIndex);
  return record ? record->glow.IsActive() : entry->glow.IsActive();
}

namespace {

// The registry's answers to the drawing kit.
class RegistryLookup final : public ComponentLookup {
 public:
  int RegistryIndexOf(HWND window) const override { return ::RegistryIndexOf(window); }

  bool HasEntry(int registryIndex) const override { return EntryAt(registryIndex) != nullptr; }

  bool FindDrawHook(int registryIndex, intptr_t componentIndex, UserRoutine* routine,
                    DrawHookInfo* info) const override {
    RegistryEntry* entry = EntryAt(registryIndex);
    if (!entry) return false;
    const ComponentRecord* record = componentIndex >= 1 && componentIndex <= entry->ComponentCount()
                                        ? entry->Component(static_cast<int>(componentIndex))
                                        : nullptr;
    const UserRoutine& hook = record ? record->drawHook : entry->drawHook;
    const bool enabled = record ? record->drawHookEnabled : entry->drawHookEnabled;
    if (!hook || !enabled) return false;
    // Copies: the hook may replace itself or its values while it runs.
    if (routine) *routine = hook;
    if (info) {
      // An index past the last component names neither a component nor the window.
      if (record) *info = record->drawHookInfo;
      else if (componentIndex <= 0) *info = entry->drawHookInfo;
      else *info = DrawHookInfo{};
    }
    return true;
  }

  int VisualState(HWND window, intptr_t componentIndex) const override {
    RegistryEntry* entry = RegistryEntryOf(window);
    if (!entry || componentIndex < 1 || componentIndex > entry->ComponentCount()) return kVisualNormal;
    return entry->Component(static_cast<int>(componentIndex))->visualState;
  }

  int BrushFlattenMode(int registryIndex) const override {
    RegistryEntry* entry = EntryAt(registryIndex);
    return entry ? entry->brushFlattenMode : 0;
  }

  RECT ComponentRect(HWND window, int componentIndex, bool relative) const override {
    // The component's own bounds, read directly rather than through an address it answers.
    UiElement* element = ComponentElement(window, componentIndex);
    if (!element) return RECT{0, 0, 0, 0};
    return relative ? element->GetLocalBounds() : element->GetBounds();
  }

 private:
  static RegistryEntry* EntryAt(int registryIndex) {
    return ComponentRegistry.Exists() ? ComponentRegistry->Entry(registryIndex) : nullptr;
  }
};

const RegistryLookup registryLookup;

}  // namespace

void InstallRegistryLookup() { InstallComponentLookup(&registryLookup); }
