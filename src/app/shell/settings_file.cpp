#include "app/shell/settings_file.h"

#include <algorithm>
#include <vector>

#include "app/shell/program_constants.h"
#include "app/shell/text.h"

namespace {

// A longer value is read cut at this length.
constexpr std::size_t kLargestSetting = std::size_t{1} << 24;

std::size_t SettingsFileSize() {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExA(SettingsFilePath.c_str(), GetFileExInfoStandard, &data)) return 0;
  const uint64_t size = uint64_t{data.nFileSizeHigh} << 32 | data.nFileSizeLow;
  return static_cast<std::size_t>(std::min<uint64_t>(size, kLargestSetting));
}

}  // namespace

std::string ReadSetting(std::string_view key) {
  if (SettingsFilePath.empty()) return {};
  const std::string section(key);
  std::vector<char> buffer(1024);
  for (;;) {
    const DWORD length = GetPrivateProfileStringA(section.c_str(), "zhi", "", buffer.data(),
                                                  static_cast<DWORD>(buffer.size()), SettingsFilePath.c_str());
    // A value that filled the buffer may have been cut: try again with more room.
    if (length + 1 < buffer.size()) return std::string(buffer.data(), length);
    if (buffer.size() >= kLargestSetting) return std::string(buffer.data(), length);
    // No value is longer than the file that holds it, so room for the whole file is one
    // more read; doubling covers a file that grew meanwhile.
    buffer.resize(std::min(std::max(SettingsFileSize() + 2, buffer.size() * 2), kLargestSetting));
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
