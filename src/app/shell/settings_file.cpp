#include "app/shell/settings_file.h"

#include <algorithm>
#include <vector>

#include "app/shell/program_constants.h"
#include "app/shell/text.h"

std::string ReadSetting(std::string_view key) {
  if (SettingsFilePath.empty()) return {};
  const std::string section(key);
  std::vector<char> buffer(1024);
  for (;;) {
    const DWORD length = GetPrivateProfileStringA(section.c_str(), "zhi", "", buffer.data(),
                                                  static_cast<DWORD>(buffer.size()), SettingsFilePath.c_str());
    // A value that filled the buffer may have been cut: try again with more room.
    if (length + 1 < buffer.size()) return std::string(buffer.data(), length);
    if (buffer.size() >= (1u << 24)) return std::string(buffer.data(), length);
    // Doubling keeps a long value to a few reads of the file.
    buffer.resize(buffer.size() * 2);
  }
}

void WriteSetting(std::string_view key, std::string_view value) {
  if (SettingsFilePath.empty()) return;
  const std::string section(key);
  const std::string text(value);
  WritePrivateProfileStringA(section.c_str(), "zhi", text.c_str(), SettingsFilePath.c_str());
}

bool ReadSettingSwitch(std::string_view key, bool defaultOn) {
  const std::string value = ReadSetting(key);
  return defaultOn ? value != kSettingOff : value == kSettingOn;
}

void WriteSettingSwitch(std::string_view key, bool on) { WriteSetting(key, on ? kSettingOn : kSettingOff); }

COLORREF ReadSettingColor(std::string_view key, COLORREF defaultColor) {
  const std::optional<int32_t> value = LeadingWholeNumber(ReadSetting(key));
  if (!value || *value < 0 || *value > 0xFFFFFF) return defaultColor;
  return static_cast<COLORREF>(*value);
}

int32_t ReadSettingNumber(std::string_view key, int32_t defaultValue, int32_t low, int32_t high) {
  const std::optional<int32_t> value = LeadingWholeNumber(ReadSetting(key));
  if (!value) return defaultValue;
  return std::clamp(*value, low, high);
}
