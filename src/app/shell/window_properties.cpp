#include "app/shell/window_properties.h"

bool IsOwnProcessWindow(HWND window) {
  DWORD process = 0;
  return window && GetWindowThreadProcessId(window, &process) && process == GetCurrentProcessId();
}

intptr_t ReadOwnProperty(HWND window, const wchar_t* name) {
  if (!IsOwnProcessWindow(window)) return 0;
  return reinterpret_cast<intptr_t>(GetPropW(window, name));
}

void SetNumberProperty(HWND window, const wchar_t* name, intptr_t value) {
  SetPropW(window, name, reinterpret_cast<HANDLE>(value));
}

bool IsLayeredWindow(HWND window) { return (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_LAYERED) != 0; }
