#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

// The settings file (SettingsFilePath): a profile file of code page 936 text with one section
// per setting, named after its key, holding the single key "zhi". Read and written only
// through the system's profile functions, so that whatever else the file holds stays.

namespace setting_keys {
inline constexpr char kBackgroundColor[] = "ysz1";
inline constexpr char kFontColor[] = "ysz2";
inline constexpr char kLabelColor[] = "bqztys";
inline constexpr char kOpacity[] = "cktmd";
inline constexpr char kLabelFontSize[] = "bqztdx";
inline constexpr char kRingtonePath[] = "mp3lj";
inline constexpr char kFrostedGlass[] = "mblxg";
inline constexpr char kTransparentWhenMaximised[] = "szxzk2";
inline constexpr char kHideControlsOutside[] = "szxzk3";
inline constexpr char kHideTitlesOutside[] = "szxzk4";
inline constexpr char kRemindOnEnd[] = "wchzdtx";
inline constexpr char kTitle1[] = "btwb1";
inline constexpr char kTitle2[] = "btwb2";
inline constexpr char kPresetHours[] = "yszsjxs";
inline constexpr char kPresetMinutes[] = "yszsjfz";
inline constexpr char kPresetSeconds[] = "yszsjm";
}  // namespace setting_keys

inline constexpr char kSettingOn[] = "zhen";
inline constexpr char kSettingOff[] = "jia";

// The value of the key; empty when the key, its section or the file is missing (and when
// SettingsFilePath is empty). A value reads back as it was written, blanks and quotes at its
// ends included, whatever its length up to 64 M characters.
std::string ReadSetting(std::string_view key);
// Writes the value under the key; the system makes the file and the section when missing.
// Nothing is written without a SettingsFilePath. Failures are not reported.
void WriteSetting(std::string_view key, std::string_view value);

// A switch: with defaultOn it is on unless its value is exactly "jia", otherwise on only
// when its value is exactly "zhen".
bool ReadSettingSwitch(std::string_view key, bool defaultOn);
void WriteSettingSwitch(std::string_view key, bool on);

// A colour (a COLORREF in decimal); the default when the value is not a number within
// 0..0xFFFFFF.
COLORREF ReadSettingColor(std::string_view key, COLORREF defaultColor);
// A number held to [low, high]; the default when the value does not begin with a number.
int32_t ReadSettingNumber(std::string_view key, int32_t defaultValue, int32_t low, int32_t high);
