#include "ui/core/component_registry.h"

#include <algorithm>
#include <utility>

#include "ui/core/component_font_table.h"
#include "ui/core/component_host.h"

GlobalObject<RegistryTable> ComponentRegistry{"ComponentRegistry"};

bool GlowEffect::IsActive() const {
  if (size <= 0) return false;
  if (mode == GlowMode::Colour) return normalColour != 0;
  if (mode == GlowMode::Image) return !normalImage.empty();
  return true;
}

ComponentRecord* RegistryEntry::Component(int componentIndex) {
  if (componentIndex < 1 || componentIndex > ComponentCount()) return nullptr;
  return components[static_cast<std::size_t>(componentIndex - 1)].get();
}

void RegistryEntry::ReleaseComponent(int componentIndex) {
  ComponentRecord* record = Component(componentIndex);
  if (!record) return;
  record->released = true;
  record->element = nullptr;
  auto drop = [componentIndex](std::vector<int>& list) {
    list.erase(std::remove(list.begin(), list.end(), componentIndex), list.end());
  };
  drop(zOrder);
  drop(topLayer);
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
  int index = FindFree();
  if (index == 0) {
    entries_.push_back(std::make_unique<RegistryEntry>());
    index = Count();
  } else {
    // A reused entry starts clean: nothing of its previous holder (font, hooks, glow,
    // flatten mode) carries over to the new window.
    *entries_[static_cast<std::size_t>(index - 1)] = RegistryEntry{};
  }
  Entry(index)->stamp = ++lastStamp_;
  return index;
}

int RegistryTable::FindFree() const {
  for (std::size_t entry = 0; entry < entries_.size(); ++entry)
    if (entries_[entry]->free) return static_cast<int>(entry + 1);
  return 0;
}

RegistryEntryHandle RegistryTable::HandleOf(int index) {
  RegistryEntry* entry = Entry(index);
  if (!entry || entry->free) return {};
  return RegistryEntryHandle{self_, index, entry->stamp};
}

FormRegistration RegistryTable::RegisterForm(UiElement& form) {
  const int index = Acquire();
  Entry(index)->form = &form;
  return FormRegistration(HandleOf(index));
}

int RegistryTable::AddRecord(int registryIndex, UiElement& element, ControlKind kind,
                             const RecordPlacement& placement) {
  RegistryEntry* entry = HandleOf(registryIndex).Find();
  if (!entry) return 0;
  int index = 0;
  if (placement.reuseReleased)
    for (int at = 1; at <= entry->ComponentCount() && index == 0; ++at)
      if (entry->Component(at)->released) index = at;
  if (index == 0) {
    entry->components.push_back(std::make_unique<ComponentRecord>());
    index = entry->ComponentCount();
  } else {
    // Nothing of the previous holder (font, glow, draw hook, surface) reaches the new one;
    // the record keeps its address for anyone still looking it up.
    *entry->Component(index) = ComponentRecord{};
  }
  ComponentRecord* record = entry->Component(index);
  record->kind = kind;
  record->ownIndex = index;
  record->element = &element;
  if (!placement.paintAfter) {
    entry->zOrder.push_back(index);
  } else {
    auto at = std::find(entry->zOrder.begin(), entry->zOrder.end(), *placement.paintAfter);
    if (at != entry->zOrder.end()) entry->zOrder.insert(at + 1, index);
  }
  return index;
}

void RegistryTable::Release(int index) {
  RegistryEntry* entry = Entry(index);
  if (!entry) return;
  ForgetWindowFonts(entry->window);
  // A window still there no longer reaches the entry, nor the form it goes on naming.
  if (entry->window && RegistryIndexOf(entry->window) == index) RemovePropW(entry->window, kRegistryIndexProperty);
  // Every field starts again, so nothing of this window (records, hooks, font, glow, flatten
  // mode) reaches the next holder. Only the stamp stays, and the form that used the entry
  // last: a freed index still names it until that object goes (FormRegistration::Release).
  RegistryEntry released;
  released.stamp = entry->stamp;
  released.form = entry->form;
  released.free = true;
  // Swapped out first and torn down after: tearing the records down must not find them
  // still listed.
  std::swap(*entry, released);
}

int RegistryTable::IndexOfWindow(HWND window) const {
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i]->window == window && !entries_[i]->free) return static_cast<int>(i + 1);
  return 0;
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
  if (!window) return 0;
  // The table names its windows itself: a walk of its few entries answers in-process, where
  // a property read is a round trip to the window manager on every mouse move and paint.
  if (ComponentRegistry.Exists()) {
    if (const int index = ComponentRegistry->IndexOfWindow(window)) return index;
  }
  if (!IsOwnProcessWindow(window)) return 0;
  return static_cast<int>(reinterpret_cast<intptr_t>(GetPropW(window, kRegistryIndexProperty)));
}

RegistryEntry* RegistryEntryOf(HWND window) {
  if (!ComponentRegistry.Exists()) return nullptr;
  return ComponentRegistry->Entry(RegistryIndexOf(window));
}

ComponentHost* HostOf(HWND window) {
  RegistryEntry* entry = RegistryEntryOf(window);
  return entry && !entry->free ? entry->host : nullptr;
}

UiElement* ComponentElement(HWND window, int componentIndex) {
  RegistryEntry* entry = RegistryEntryOf(window);
  ComponentRecord* record = entry ? entry->Component(componentIndex) : nullptr;
  return record && !record->released ? record->element : nullptr;
}

int FindFreeRegistryEntry() { return ComponentRegistry.Exists() ? ComponentRegistry->FindFree() : 0; }

FormRegistration RegisterForm(UiElement& form) {
  return ComponentRegistry.Exists() ? ComponentRegistry->RegisterForm(form) : FormRegistration{};
}

RegistryEntry* RegistryEntryHandle::Find() const {
  const std::shared_ptr<RegistryTable*> owner = table.lock();
  if (!owner) return nullptr;
  RegistryEntry* entry = (*owner)->Entry(index);
  return entry && !entry->free && entry->stamp == stamp ? entry : nullptr;
}

FormRegistration::FormRegistration(FormRegistration&& other) noexcept
    : held_(std::exchange(other.held_, RegistryEntryHandle{})) {}

FormRegistration& FormRegistration::operator=(FormRegistration&& other) noexcept {
  if (this != &other) {
    Release();
    held_ = std::exchange(other.held_, RegistryEntryHandle{});
  }
  return *this;
}

void FormRegistration::Release() {
  const RegistryEntryHandle held = std::exchange(held_, RegistryEntryHandle{});
  if (RegistryEntry* entry = held.Find()) {
    if (entry->window && RegistryIndexOf(entry->window) == held.index)
      RemovePropW(entry->window, kRegistryIndexProperty);
    (*held.table.lock())->Release(held.index);
    return;
  }
  // The window gave the entry back already. Until another holder takes the entry it still
  // names this registration's form, which may be going now: the index must not keep it.
  const std::shared_ptr<RegistryTable*> table = held.table.lock();
  RegistryEntry* released = table ? (*table)->Entry(held.index) : nullptr;
  if (released && released->free && released->stamp == held.stamp) released->form = nullptr;
}

bool HasGlowEffect(int registryIndex, int componentIndex) {
  RegistryEntry* entry = ComponentRegistry.Exists() ? ComponentRegistry->Entry(registryIndex) : nullptr;
  if (!entry) return false;
  ComponentRecord* record = entry->Component(componentIndex);
  return record ? record->glow.IsActive() : entry->glow.IsActive();
}
