// A control's place in its form's z-order list and top layer. Pure list work: the new order
// shows at the form's next composition.

#include <windows.h>

#include <algorithm>
#include <vector>

#include "ui/controls/ui_control.h"
#include "ui/core/component_registry.h"

namespace {

using LevelMode = UiControl::LevelMode;

bool Contains(const std::vector<int>& list, int item) { return std::find(list.begin(), list.end(), item) != list.end(); }

// The component's descendants, depth first along the children lists (empty entries below 1
// skipped); a damaged list that loops ends at the form's component count.
void CollectDescendants(RegistryEntry& entry, int component, std::vector<int>& out) {
  const ComponentRecord* record = entry.Component(component);
  if (!record) return;
  for (int child : record->Children()) {
    if (child < 1 || static_cast<int>(out.size()) >= entry.ComponentCount()) continue;
    out.push_back(child);
    CollectDescendants(entry, child, out);
  }
}

// The members in the order of the z-order list; those not listed follow in their given order.
std::vector<int> InZOrder(const RegistryEntry& entry, std::vector<int> members) {
  const auto rank = [&entry](int item) {
    const auto at = std::find(entry.zOrder.begin(), entry.zOrder.end(), item);
    return at - entry.zOrder.begin();
  };
  std::stable_sort(members.begin(), members.end(), [&](int first, int second) { return rank(first) < rank(second); });
  return members;
}

std::vector<int> TopLevelOf(RegistryEntry& entry) {
  std::vector<int> members;
  for (int index = 1; index <= entry.ComponentCount(); ++index) {
    const ComponentRecord* record = entry.Component(index);
    if (!record->released && record->ParentIndex() == 0) members.push_back(index);
  }
  return InZOrder(entry, std::move(members));
}

std::vector<int> SiblingsOf(RegistryEntry& entry, int parent) {
  const ComponentRecord* record = entry.Component(parent);
  if (!record) return {};
  std::vector<int> members;
  for (int child : record->Children())
    if (child >= 1) members.push_back(child);
  return InZOrder(entry, std::move(members));
}

// Moves the component, followed by its listed descendants in their present order, in front
// of the anchor, or with after behind the anchor and the descendants that directly follow it.
// An anchor that is not listed, or lies in the component's own subtree, changes nothing.
void MoveInZOrder(RegistryEntry& entry, int component, int anchor, bool after) {
  std::vector<int> subtree{component};
  CollectDescendants(entry, component, subtree);
  if (!Contains(entry.zOrder, anchor) || Contains(subtree, anchor)) return;
  std::vector<int> moved{component};
  std::vector<int> rest;
  for (int item : entry.zOrder) {
    if (item == component) continue;
    (Contains(subtree, item) ? moved : rest).push_back(item);
  }
  auto at = std::find(rest.begin(), rest.end(), anchor);
  if (after) {
    std::vector<int> anchorSubtree;
    CollectDescendants(entry, anchor, anchorSubtree);
    ++at;
    while (at != rest.end() && Contains(anchorSubtree, *at)) ++at;
  }
  rest.insert(at, moved.begin(), moved.end());
  entry.zOrder = std::move(rest);
}

// The place in a level of n members that a level mode moves the member at i to.
size_t LevelTarget(LevelMode mode, size_t i, size_t n) {
  switch (mode) {
    case LevelMode::TopFirst:
    case LevelMode::SiblingsFirst: return 0;
    case LevelMode::TopLast:
    case LevelMode::SiblingsLast: return n - 1;
    case LevelMode::OneUp: return i + 1 < n ? i + 1 : i;
    case LevelMode::OneDown: return i > 0 ? i - 1 : i;
  }
  return i;
}

}  // namespace

int UiControl::SetZOrder(int value) {
  if (value == 0 || value < static_cast<int>(LevelMode::OneDown)) return 0;
  zOrderRequest = value;
  registryIndex = RegistryIndexOf(hostWindow);
  RegistryEntry* entry = RegistryEntryOf(hostWindow);
  const ComponentRecord* record = entry ? entry->Component(componentIndex) : nullptr;
  if (!record || record->released) return 0;
  if (value >= 1) {
    MoveInZOrder(*entry, componentIndex, GetZOrderEntry(hostWindow, value), false);
    return 1;
  }
  const bool child = parentIndex > 0;
  auto mode = static_cast<LevelMode>(value);
  // A child's top-level modes are sibling modes, and a top-level control's the other way.
  if (child && mode == LevelMode::TopFirst) mode = LevelMode::SiblingsFirst;
  if (child && mode == LevelMode::TopLast) mode = LevelMode::SiblingsLast;
  if (!child && mode == LevelMode::SiblingsFirst) mode = LevelMode::TopFirst;
  if (!child && mode == LevelMode::SiblingsLast) mode = LevelMode::TopLast;
  std::vector<int> level = child ? SiblingsOf(*entry, parentIndex) : TopLevelOf(*entry);
  const auto at = std::find(level.begin(), level.end(), componentIndex);
  if (at == level.end()) return 0;
  const size_t from = static_cast<size_t>(at - level.begin());
  const size_t to = LevelTarget(mode, from, level.size());
  if (to != from) MoveInZOrder(*entry, componentIndex, level[to], to > from);
  if (!child) return 1;

  if (to < from) std::rotate(level.begin() + to, level.begin() + from, level.begin() + from + 1);
  else std::rotate(level.begin() + from, level.begin() + from + 1, level.begin() + to + 1);
  if (UiElement* parent = ComponentElement(hostWindow, parentIndex)) {
    // Children outside the painting order keep their places after those in it.
    std::vector<int> order = parent->ChildIndexes();
    std::stable_sort(order.begin(), order.end(), [&level](int first, int second) {
      return std::find(level.begin(), level.end(), first) < std::find(level.begin(), level.end(), second);
    });
    parent->SetChildOrder(std::move(order));
  }
  return 1;
}

int UiControl::TopLayer(bool on, bool apply) {
  RegistryEntry* entry = RegistryEntryOf(hostWindow);
  if (!entry || componentIndex < 1) return 0;
  std::vector<int>& layer = entry->topLayer;
  const bool listed = Contains(layer, componentIndex);
  if (!apply) return listed ? 1 : 0;
  if (on) {
    if (!listed) layer.insert(layer.begin(), componentIndex);
    return 1;
  }
  layer.erase(std::remove(layer.begin(), layer.end(), componentIndex), layer.end());
  return 0;
}

int UiControl::GetRegistryIndex() {
  const RegistryEntry* kept = ComponentRegistry.Exists() ? ComponentRegistry->Entry(registryIndex) : nullptr;
  if (!kept || kept->free || kept->window != hostWindow) registryIndex = RegistryIndexOf(hostWindow);
  return registryIndex;
}

std::vector<int> GetTopLevelComponents(HWND window) {
  RegistryEntry* entry = RegistryEntryOf(window);
  return entry ? TopLevelOf(*entry) : std::vector<int>{};
}

int GetZOrderEntry(HWND window, int position) {
  const RegistryEntry* entry = RegistryEntryOf(window);
  if (!entry || position < 1 || position > static_cast<int>(entry->zOrder.size())) return 0;
  return entry->zOrder[static_cast<size_t>(position - 1)];
}
