#include "app/settings/file_names.h"

#include <shlwapi.h>

#include "app/shell/text.h"

namespace {

OpenFileDialogFunction dialogForTesting;

}  // namespace

// Through UTF-16: a trail byte of a double-byte character can be a backslash.
std::string FileNameFromPath(const std::string& path, bool keepExtension) {
  const std::wstring wide = ToWide(path);
  const std::wstring name = PathFindFileNameW(wide.c_str());
  if (!name.empty() && name.back() == L'\\') return "";
  if (keepExtension) return FromWide(name);
  const std::wstring extension = PathFindExtensionW(name.c_str());
  return FromWide(name.substr(0, name.size() - extension.size()));
}

std::string GetFileExtension(const std::string& path) {
  const std::wstring wide = ToWide(path);
  return FromWide(PathFindExtensionW(wide.c_str()));
}

void SetOpenFileDialogForTesting(OpenFileDialogFunction dialog) { dialogForTesting = std::move(dialog); }

std::string ShowOpenFileDialog(HWND owner, const OpenFileDialogOptions& options) {
  char current[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, current);
  // Each piece ends in a zero byte, the last in two. A bar can be the trail byte of a
  // double-byte character, so the text is walked by characters.
  std::string filter = options.filter;
  for (std::size_t i = 0; i < filter.size(); i += CharLength(filter, i)) {
    if (filter[i] == '|') filter[i] = '\0';
  }
  filter.append(2, '\0');
  const std::string initialFolder = options.initialFolder.value_or(current);
  char file[512] = {};
  char fileTitle[512] = {};
  OPENFILENAMEA dialog{};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = filter.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = file;
  dialog.nMaxFile = sizeof(file);
  dialog.lpstrFileTitle = fileTitle;
  dialog.nMaxFileTitle = sizeof(fileTitle);
  dialog.lpstrInitialDir = initialFolder.c_str();
  dialog.lpstrTitle = options.title.c_str();
  const BOOL chosen = dialogForTesting ? dialogForTesting(dialog) : GetOpenFileNameA(&dialog);
  if (!options.keepCurrentFolder) SetCurrentDirectoryA(current);
  if (!chosen) return "";
  file[sizeof(file) - 1] = '\0';
  return file;
}
