#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

// The program's constants, set once by InitProgramConstants before any window exists.
extern std::string ServerBaseUrl;
extern std::string AppId;
extern std::string ApiKey;
extern std::string ApiSecret;
extern int32_t SignRequests;
extern std::string AppVersion;
extern std::string ProductName;
// The application-data folder + "tessun\" + ProductName + "\"; empty when the system has
// no application-data folder (then nothing is written).
extern std::string SettingsFolder;
// SettingsFolder + "pelot.dll"; empty with SettingsFolder.
extern std::string SettingsFilePath;
extern std::string WebSite;
extern COLORREF ThemeColor;
extern std::string CompanyName;
extern std::string ContactNumber;
extern COLORREF LabelTextColor;
extern std::string AppFontName;

// Names the single-instance event. Object names are visible to every process, so this is
// a constant of its own, not a secret.
inline constexpr char kInstanceEventName[] = "MarloCountdownSingleInstance0201";

// Sets the constants, runs the single-instance guard (a second instance ends here, before
// anything is written), makes the settings folder and writes the built-in ringtones into
// it unless the folder holds the marker file.
void InitProgramConstants();

// appDataFolder + "tessun\" + productName + "\"; empty for an empty application-data folder.
std::string SettingsFolderFor(std::string appDataFolder, const std::string& productName);

// The built-in ringtones: file name in the settings folder and resource id.
struct BuiltInRingtone {
  const char* fileName;
  int resourceId;
};
inline constexpr int kBuiltInRingtoneCount = 4;
extern const BuiltInRingtone kBuiltInRingtones[kBuiltInRingtoneCount];
// Stops the writing of the ringtones when it exists in the settings folder.
inline constexpr char kRingtoneMarkerName[] = "新_铃声mp3";

// Writes every built-in ringtone of the running executable into the folder where the file is
// missing or differs, unless the folder is empty or holds the marker. Failures pass silently.
void WriteBuiltInRingtones(const std::string& folder);

bool DirectoryExists(const std::string& path);
// Creates the folder and every missing parent; true when the folder exists afterwards.
bool CreateDirectoryPath(const std::string& path);
// True when a font family of that name is installed. With an empty name the UTF-16 name is
// used; with neither, any family counts.
bool IsFontInstalled(const std::string& name, std::wstring_view wideName = {});
// True when a file or folder of that name exists.
bool FileExists(const std::string& path);
