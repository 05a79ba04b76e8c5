#pragma once

#include <windows.h>
#include <commdlg.h>

#include <functional>
#include <optional>
#include <string>

// Paths as program text (code page 936) and the system's dialog that picks a file.

// The name after the last separator, with or without its extension; "" for a path that names
// a folder (it ends in a backslash).
std::string FileNameFromPath(const std::string& path, bool keepExtension);
// The extension with its dot, "" when the name has none.
std::string GetFileExtension(const std::string& path);

// The system's open dialog; tests put one of their own in its place. The answer is
// GetOpenFileNameA's: non-zero when a file was chosen (in the record's file buffer).
using OpenFileDialogFunction = std::function<BOOL(OPENFILENAMEA& dialog)>;
// An empty function puts the system's dialog back.
void SetOpenFileDialogForTesting(OpenFileDialogFunction dialog);

struct OpenFileDialogOptions {
  std::optional<std::string> initialFolder{};  // the process's current folder
  std::string title = "打开文件";
  // Names and patterns alternate, separated by "|".
  std::string filter = "所有文件(*.*)|*.*";
  // The dialog may leave the process in the folder it ended in; otherwise it is put back.
  bool keepCurrentFolder = false;
};

// The full path chosen, "" when the dialog was cancelled or failed.
std::string ShowOpenFileDialog(HWND owner, const OpenFileDialogOptions& options = {});
