#include "app/shell/settings_file.h"

#include <algorithm>
#include <vector>

#include "app/shell/program_constants.h"
#include "app/shell/text.h"

namespace {

// The profile functions keep the file in the system's ANSI code page (936 on the users' systems),
// a file they create included, and convert each value through it. Program bytes passed through
// that same code page both ways come out of the file as they went in, as they did through the A
// functions. Those cannot carry a long value: they count its length in 16 bits on the way in, so
// Wine writes a value of 64 KB as nothing, and one whose UTF-16 passes 64 KB as whatever the
// unset string it then hands on points at (stray bytes at 32 bits, nothing or other text at 64).
std::wstring ProfileText(std::string_view text) { return ToWide(text, CP_ACP); }

// A longer value is read cut at this many characters (a buffer of 128 MB at most); the file
// still holds it whole.
constexpr std::size_t kLargestSetting = std::size_t{1} << 26;

std::size_t SettingsFileSize() {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(ToWide(SettingsFilePath).c_str(), GetFileExInfoStandard, &data)) return 0;
  const uint64_t size = uint64_t{data.nFileSizeHigh} << 32 | data.nFileSizeLow;
  return static_cast<std::size_t>(std::min<uint64_t>(size, kLargestSetting));
}

// Blanks around a value are dropped when it is written and read, and a pair of quotes around it
// when it is read: a value that begins or ends with either goes into the file between quotes,
// which the reading takes off again.
bool NeedsQuotes(std::wstring_view value) {
  const auto edge = [](wchar_t c) { return (c >= 0x09 && c <= 0x0D) || c == 0x1A || c == L' ' || c == L'"' || c == L'\''; };
  return !value.empty() && (edge(value.front()) || edge(value.back()));
}

}  // namespace

std::string ReadSetting(std::string_view key) {
  if (SettingsFilePath.empty()) return {};
  const std::wstring section = ProfileText(key);
  const std::wstring path = ToWide(SettingsFilePath);
  std::vector<wchar_t> buffer(1024);
  for (;;) {
    const DWORD length = GetPrivateProfileStringW(section.c_str(), L"zhi", L"", buffer.data(),
                                                  static_cast<DWORD>(buffer.size()), path.c_str());
    // A value that filled the buffer may have been cut, and Wine takes one character more off a
    // quoted value that just fills it: only one with room to spare is whole.
    if (length + 2 < buffer.size()) return FromWide(std::wstring_view(buffer.data(), length), CP_ACP);
    if (buffer.size() >= kLargestSetting) return FromWide(std::wstring_view(buffer.data(), length), CP_ACP);
    // No value has more characters than the file has bytes, so room for the whole file is one
    // more read; doubling covers a file that grew meanwhile.
    buffer.resize(std::min(std::max(SettingsFileSize() + 3, buffer.size() * 2), kLargestSetting));
  }
}

void WriteSetting(std::string_view key, std::string_view value) {
  if (SettingsFilePath.empty()) return;
  std::wstring text = ProfileText(value);
  if (NeedsQuotes(text)) text = L'"' + text + L'"';
  WritePrivateProfileStringW(ProfileText(key).c_str(), L"zhi", text.c_str(), ToWide(SettingsFilePath).c_str());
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
