// Stands in for the program in the self-update tests. At start it finishes an update as the
// program does, then notes the start in probe.log beside itself:
//   start updated=<0|1> set-aside=<0|1>
// (whether it was started by an update, and whether the set-aside executable is still there
// after finishing). With --update URL PIN it downloads, verifies and installs the update and
// ends with the UpdateOutcome's number; the version announced for it is the probe's own,
// "2.02".

#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

#include "app/shell/text.h"
#include "net/address_policy.h"
#include "net/self_update.h"

int main() {
  const std::wstring commandLine = GetCommandLineW();
  const SelfUpdatePaths paths = SelfUpdatePaths::ForThisProgram();
  FinishSelfUpdate(paths, commandLine);

  const bool updated = commandLine.find(kUpdatedFromSwitch) != std::wstring::npos;
  const bool setAside = GetFileAttributesW(ToWide(paths.setAside).c_str()) != INVALID_FILE_ATTRIBUTES;
  const std::string folder = paths.executable.substr(0, paths.executable.find_last_of('\\'));
  const std::string line = "start updated=" + std::to_string(updated) + " set-aside=" + std::to_string(setAside) + "\r\n";
  HANDLE log = CreateFileW(ToWide(folder + "\\probe.log").c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0;
  WriteFile(log, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  CloseHandle(log);

  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(commandLine.c_str(), &count);
  int result = 0;
  if (arguments && count == 4 && std::wstring(arguments[1]) == L"--update") {
    AllowLoopbackHttpForTesting(true);
    const UpdateOutcome outcome = RunSelfUpdate(FromWide(arguments[2]), paths, FromWide(arguments[3]), "2.02", nullptr);
    std::printf("%s\n", UpdateOutcomeName(outcome));
    result = static_cast<int>(outcome);
  }
  LocalFree(arguments);
  return result;
}
