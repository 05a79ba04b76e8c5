#include "app/shell/global_object.h"

#include <windows.h>

#include <string>

void StopOnGlobalObjectMisuse(std::string_view name, bool destroyed) {
  std::string text = "fatal: ";
  text.append(name);
  text += destroyed ? " used after its destruction\n" : " used before its creation\n";
  OutputDebugStringA(text.c_str());
  HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  if (error && error != INVALID_HANDLE_VALUE) {
    DWORD written = 0;
    WriteFile(error, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  }
  // No exit routine, destructor or DLL notification runs on state that cannot be trusted.
  TerminateProcess(GetCurrentProcess(), kExitGlobalObjectMisuse);
  ExitProcess(kExitGlobalObjectMisuse);
}
