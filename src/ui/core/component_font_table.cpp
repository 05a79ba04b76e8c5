#include "ui/core/component_font_table.h"

#include <cstdlib>

#include "ui/drawing/glow_text.h"

GlobalObject<FontRecord> DefaultFont;
GlobalObject<IniDocument> ComponentFontTable;

namespace {

std::string KeyPrefix(int kind) { return "组件" + std::to_string(kind); }

}  // namespace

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

void ForgetWindowFonts(HWND window) {
  if (window && ComponentFontTable.Exists()) ComponentFontTable->Delete(ComponentFontSection(window));
}
