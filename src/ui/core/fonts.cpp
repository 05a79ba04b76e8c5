#include "ui/core/fonts.h"

#include <cstdlib>

#include "ui/core/component_registry.h"
#include "ui/core/private_messages.h"

GlobalObject<FontRecord> DefaultFont;
GlobalObject<IniDocument> ComponentFontTable;

namespace {

constexpr int kDefaultSetSize = 14;

std::string KeyPrefix(int kind) { return "组件" + std::to_string(kind); }

// Gives every live component of the entry (of one kind, or all for kind 0) a copy of the
// record and tells it.
void HandOutFont(HWND window, RegistryEntry& entry, const FontRecord& record, int kind) {
  for (int index = 1; index <= entry.ComponentCount(); ++index) {
    ComponentRecord* component = entry.Component(index);
    if (!component || component->released || (kind != 0 && component->kind != kind)) continue;
    component->font = record;
    SendComponentMessage(component->ownIndex, window, private_message::kFontChanged, 0, 0);
  }
}

}  // namespace

FontRecord MakeFontRecord(const std::string& name, COLORREF colour, COLORREF glowColour, int size, int style,
                          bool glowOn, int glowRadius) {
  return FontRecord{name, size, style, colour, glowOn, glowColour, glowRadius};
}

std::string ComponentFontSection(HWND window) {
  return "待补字体" + std::to_string(reinterpret_cast<intptr_t>(window));
}

void RecordComponentFont(HWND window, const FontRecord& record, int kind) {
  const std::string section = ComponentFontSection(window);
  const std::string prefix = KeyPrefix(kind);
  ComponentFontTable->SetValue(section, prefix + "字体名称", record.name);
  ComponentFontTable->SetValue(section, prefix + "字体大小", std::to_string(record.size));
  ComponentFontTable->SetValue(section, prefix + "字体颜色", std::to_string(record.colour));
  ComponentFontTable->SetValue(section, prefix + "字体风格", std::to_string(record.style));
  ComponentFontTable->SetValue(section, prefix + "字体发光", record.glowOn ? "真" : "假");
  ComponentFontTable->SetValue(section, prefix + "字体发光色", std::to_string(record.glowColour));
  ComponentFontTable->SetValue(section, prefix + "字体发光半径", std::to_string(record.glowRadius));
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

std::optional<FontRecord> LookUpComponentFont(HWND window, int kind) {
  if (!ComponentFontTable.Exists() || !ComponentFontTable->HasSections()) return std::nullopt;
  const IniDocument& table = *ComponentFontTable;
  auto hasFamily = [&](const std::string& section, const std::string& prefix) {
    return !table.GetValue(section, prefix + "字体名称", "").empty();
  };

  const std::string windowSection = ComponentFontSection(window);
  const std::string everyWindow = ComponentFontSection(nullptr);
  std::string section, prefix;
  if (hasFamily(windowSection, KeyPrefix(kind))) {
    section = windowSection, prefix = KeyPrefix(kind);
  } else if (hasFamily(windowSection, KeyPrefix(0))) {
    section = windowSection, prefix = KeyPrefix(0);
  } else if (hasFamily(everyWindow, KeyPrefix(kind))) {
    section = everyWindow, prefix = KeyPrefix(kind);
  } else {
    return std::nullopt;
  }

  auto read = [&](const char* key, const char* fallback) { return table.GetValue(section, prefix + key, fallback); };
  auto readNumber = [&](const char* key, const char* fallback) {
    return static_cast<int>(std::strtol(read(key, fallback).c_str(), nullptr, 10));
  };
  FontRecord font;
  font.name = read("字体名称", LibraryFontName.c_str());
  font.size = readNumber("字体大小", "14");
  font.colour = static_cast<COLORREF>(std::strtoul(read("字体颜色", "0").c_str(), nullptr, 10));
  font.style = readNumber("字体风格", "0");
  font.glowOn = IsTrueText(read("字体发光", "假"));
  font.glowColour = static_cast<COLORREF>(std::strtoul(read("字体发光色", "0").c_str(), nullptr, 10));
  font.glowRadius = static_cast<int>(std::strtod(read("字体发光半径", "4").c_str(), nullptr));
  return font;
}
