#include "app/shell/program_constants.h"

#include <shlobj.h>
#include <shlwapi.h>

#include "app/shell/builtin_resources.h"
#include "app/shell/delay_load.h"
#include "app/shell/files.h"
#include "app/shell/product_settings.h"
#include "app/shell/single_instance.h"
#include "app/shell/text.h"
#include "product_version.h"
#include "resource_ids.h"

std::string ServerBaseUrl;
std::string AppId;
std::string ApiKey;
std::string ApiSecret;
int32_t SignRequests = 0;
std::string AppVersion;
std::string ProductName;
std::string SettingsFolder;
std::string SettingsFilePath;
std::string WebSite;
COLORREF ThemeColor = 0;
std::string CompanyName;
std::string ContactNumber;
COLORREF LabelTextColor = 0;
std::string AppFontName;

const BuiltInRingtone kBuiltInRingtones[kBuiltInRingtoneCount] = {
    {"铃声.mp3", IDR_RINGTONE_BELL},
    {"人声.mp3", IDR_RINGTONE_VOICE},
    {"钢琴1.mp3", IDR_RINGTONE_PIANO1},
    {"钢琴2.mp3", IDR_RINGTONE_PIANO2},
};

namespace {

bool EndsWithSeparator(const std::string& path) {
  return !path.empty() && (path.back() == '\\' || path.back() == '/');
}

// shell32 is loaded for this one call and freed: the start needs nothing else of it, and it
// holds a megabyte of pages with the libraries it brings.
std::string AppDataFolder() {
  wchar_t path[MAX_PATH] = {};
  HMODULE shell = LoadSystemLibrary(L"shell32.dll");
  if (!shell) return {};
  using FolderPath = BOOL(WINAPI*)(HWND, LPWSTR, int, BOOL);
  const auto folderPath =
      reinterpret_cast<FolderPath>(reinterpret_cast<void*>(GetProcAddress(shell, "SHGetSpecialFolderPathW")));
  const bool found = folderPath && folderPath(nullptr, path, CSIDL_APPDATA, FALSE);
  FreeLibrary(shell);
  if (!found) return {};
  std::string folder = FromWide(path);
  if (!folder.empty() && !EndsWithSeparator(folder)) folder += '\\';
  return folder;
}

// Runs no code that could throw, so it needs no exception boundary.
int CALLBACK FontEnumProc(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM) noexcept {
  return 0;  // the first font answers the question
}

}  // namespace

std::string SettingsFolderFor(std::string appDataFolder, const std::string& productName) {
  if (appDataFolder.empty()) return {};
  if (!EndsWithSeparator(appDataFolder)) appDataFolder += '\\';
  return appDataFolder + "tessun\\" + productName + "\\";
}

void InitProgramConstants() {
  ServerBaseUrl = PRODUCT_SERVER_BASE_URL;
  AppId = "10022";
  ApiKey = PRODUCT_API_KEY;
  ApiSecret = PRODUCT_API_SECRET;
  SignRequests = 1;
  AppVersion = PRODUCT_VERSION_TEXT;

  std::string eventName = kInstanceEventName;
  EnsureSingleInstance(eventName);

  ProductName = "Marlo倒计时";
  // Without an application-data folder nothing is written: a folder relative to the
  // current directory could be anywhere.
  SettingsFolder = SettingsFolderFor(AppDataFolder(), ProductName);
  if (!SettingsFolder.empty() && !DirectoryExists(SettingsFolder)) CreateDirectoryPath(SettingsFolder);
  SettingsFilePath = SettingsFolder.empty() ? std::string() : SettingsFolder + "pelot.dll";

  WebSite = PRODUCT_WEB_SITE;
  ThemeColor = 16090195;
  CompanyName = PRODUCT_COMPANY_NAME;
  ContactNumber = PRODUCT_CONTACT_NUMBER;
  LabelTextColor = 6316128;

  AppFontName = IsFontInstalled("微软雅黑") ? "微软雅黑" : "宋体";

  WriteBuiltInRingtones(SettingsFolder);
}

void WriteBuiltInRingtones(const std::string& folder) {
  if (folder.empty() || FileExists(folder + kRingtoneMarkerName)) return;
  for (const BuiltInRingtone& ringtone : kBuiltInRingtones) {
    const ByteSet bytes = LoadBuiltinResource(ringtone.resourceId);
    if (bytes.empty()) continue;
    // Every start passes here: a file that already holds the bytes is left alone, which
    // spares the start-up four file writes.
    const std::string path = folder + ringtone.fileName;
    if (ReadWholeFile(path, bytes.size()) == bytes) continue;
    WriteWholeFile(path, bytes, FILE_ATTRIBUTE_ARCHIVE);
  }
}

bool DirectoryExists(const std::string& path) {
  return !path.empty() && PathIsDirectoryW(ToWide(path).c_str()) != FALSE;
}

bool CreateDirectoryPath(const std::string& path) {
  if (path.empty()) return false;
  std::wstring wide = ToWide(path);
  if (wide.back() != L'\\' && wide.back() != L'/') wide += L'\\';
  // The server and share of a UNC path (and the "?" of a \\?\ path) are not folders to make.
  std::size_t skip = wide.rfind(L"\\\\", 0) == 0 ? 4 : 0;
  for (std::size_t i = 0; i < wide.size(); ++i) {
    if (wide[i] != L'\\' && wide[i] != L'/') continue;
    if (skip > 0) {
      --skip;
      continue;
    }
    if (i == 0 || wide[i - 1] == L':') continue;  // the root of a drive
    CreateDirectoryW(wide.substr(0, i).c_str(), nullptr);
  }
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsFontInstalled(const std::string& name, std::wstring_view wideName) {
  const std::wstring face = name.empty() ? std::wstring(wideName) : ToWide(name);
  HDC screen = GetDC(nullptr);
  if (!screen) return false;
  const int result = EnumFontsW(screen, face.empty() ? nullptr : face.c_str(), FontEnumProc, 0);
  ReleaseDC(nullptr, screen);
  return result == 0;
}

bool FileExists(const std::string& path) { return !path.empty() && PathFileExistsW(ToWide(path).c_str()) == TRUE; }
