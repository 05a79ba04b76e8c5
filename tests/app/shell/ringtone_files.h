#pragma once

#include <windows.h>
#include <shellapi.h>

#include <optional>
#include <string>

#include "app/shell/program_constants.h"
#include "app/shell/text.h"

namespace test {

// The whole content of a file; nullopt when it cannot be read.
inline std::optional<std::string> ReadFileBytes(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::string bytes;
  char buffer[65536];
  DWORD read = 0;
  while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) bytes.append(buffer, read);
  CloseHandle(file);
  return bytes;
}

inline bool WriteFileBytes(const std::wstring& path, const std::string& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                  written == bytes.size();
  CloseHandle(file);
  return ok;
}

// The generated MP3 in resources/ringtones that becomes built-in ringtone i.
inline std::string ExpectedRingtone(int i) {
  static const wchar_t* const names[kBuiltInRingtoneCount] = {L"bell.mp3", L"voice.mp3", L"piano1.mp3",
                                                              L"piano2.mp3"};
  return ReadFileBytes(ToWide(RINGTONE_DIR) + L"\\" + names[i]).value_or("");
}

inline std::wstring RingtonePath(const std::wstring& folder, int i) {
  return folder + ToWide(kBuiltInRingtones[i].fileName);
}

// Removes a folder with everything in it (nothing when it does not exist).
inline void RemoveFolder(const std::wstring& folder) {
  std::wstring from = folder;
  while (!from.empty() && from.back() == L'\\') from.pop_back();
  from += L'\0';  // the list ends with an empty name
  SHFILEOPSTRUCTW operation{};
  operation.wFunc = FO_DELETE;
  operation.pFrom = from.c_str();
  operation.fFlags = FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
  SHFileOperationW(&operation);
}

}  // namespace test
