#include "ui/core/fonts.h"

#include "ui/core/component_registry.h"
#include "ui/core/ui_element.h"

namespace {

constexpr int kDefaultSetSize = 14;

// Gives every live component of the entry (of one kind, or all for kind 0) a copy of the
// record and tells it.
void HandOutFont(HWND window, RegistryEntry& entry, const FontRecord& record, int kind) {
  for (int index = 1; index <= entry.ComponentCount(); ++index) {
    ComponentRecord* component = entry.Component(index);
    if (!component || component->released || (kind != 0 && component->kind != kind)) continue;
    component->font = record;
    if (UiElement* element = ComponentElement(window, component->ownIndex)) element->OnFontChanged();
  }
}

}  // namespace

FontRecord MakeFontRecord(const std::string& name, COLORREF colour, COLORREF glowColour, int size, int style,
                          bool glowOn, int glowRadius) {
  return FontRecord{name, size, style, colour, glowOn, glowColour, glowRadius};
}

bool SetComponentFont(HWND window, int kind, FontRecord& record) {
  record.name = LibraryFontName;
  if (record.size < 1) record.size = kDefaultSetSize;

  if (!window) {
    if (kind == 0) {
      if (record.name.empty()) return false;
      *DefaultFont = record;
      return true;
    }
    RecordComponentFont(nullptr, record, kind);
    return true;
  }

  RegistryEntry* entry = RegistryEntryOf(window);
  if (!entry) return false;
  RecordComponentFont(window, record, kind);
  if (kind == 0) entry->font = record;
  HandOutFont(window, *entry, record, kind);
  return true;
}
