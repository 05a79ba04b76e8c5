#include "ui/forms/form_creation.h"

#include <cmath>
#include <utility>

#include "app/shell/exception_boundary.h"
#include "app/shell/message_dispatch.h"
#include "app/shell/text.h"

namespace {

RECT SystemWorkArea() {
  RECT area{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  return area;
}

WorkAreaRoutine workAreaRoutine = nullptr;
MessageFilterRoutine messageFilterRoutine = nullptr;

RECT WorkArea() { return workAreaRoutine ? workAreaRoutine() : SystemWorkArea(); }

int CentredOn(double start, double extent, int size) { return static_cast<int>(std::trunc(start + (extent - size) / 2)); }

BOOL CALLBACK CollectThreadWindow(HWND window, LPARAM list) {
  // A system callback: nothing may leave it as an exception. A list that cannot grow ends the walk.
  BOOL more = FALSE;
  RunGuarded("CollectThreadWindow", [&] {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    more = TRUE;
  });
  return more;
}

thread_local std::vector<std::string> t_classesToUnregister;
thread_local UINT_PTR t_unregisterTimer = 0;

void CALLBACK UnregisterPendingClasses(HWND, UINT, UINT_PTR id, DWORD) {
  // A timer routine: converting a class name allocates, and nothing may leave as an exception.
  RunGuarded("UnregisterPendingClasses", [&] {
    KillRoutineTimer(nullptr, id);
    t_unregisterTimer = 0;
    // A class whose name a new window took meanwhile stays: UnregisterClass refuses it.
    for (const std::string& name : std::exchange(t_classesToUnregister, {})) UnregisterWindowClass(name);
  });
}

}  // namespace

RECT GetWorkArea() { return WorkArea(); }

int GetWorkAreaWidth() {
  const RECT area = WorkArea();
  return area.right - area.left;
}

int GetWorkAreaHeight() {
  const RECT area = WorkArea();
  return area.bottom - area.top;
}

void SetWorkAreaRoutineForTesting(WorkAreaRoutine routine) { workAreaRoutine = routine; }

POINT PlaceNewForm(std::optional<int> x, std::optional<int> y, int width, int height, HWND owner) {
  POINT at{};
  if (owner) {
    RECT rect{};
    GetWindowRect(owner, &rect);
    at.x = x ? *x : CentredOn(rect.left, rect.right - rect.left, width);
    at.y = y ? *y : CentredOn(rect.top, rect.bottom - rect.top, height);
  } else {
    // A taskbar at the top or left moves the work area's corner off the screen's.
    const RECT area = WorkArea();
    at.x = x ? *x : CentredOn(area.left, area.right - area.left, width);
    at.y = y ? *y : CentredOn(area.top, area.bottom - area.top, height);
  }
  return at;
}

bool UnregisterWindowClass(const std::string& name) {
  return UnregisterClassW(ToWide(name).c_str(), GetModuleHandleW(nullptr)) != FALSE;
}

void UnregisterWindowClassOnceItsWindowIsGone(const std::string& name) {
  if (name.empty()) return;
  t_classesToUnregister.push_back(name);
  if (t_unregisterTimer == 0) t_unregisterTimer = SetRoutineTimer(nullptr, 0, 0, UnregisterPendingClasses);
}

std::vector<HWND> ListThreadWindows() {
  std::vector<HWND> windows;
  EnumThreadWindows(GetCurrentThreadId(), CollectThreadWindow, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

void LoadDefaultIcons(HICON& small, HICON& big) {
  small = big = nullptr;
  const HMODULE module = GetModuleHandleW(nullptr);
  HRSRC group = FindResourceW(module, MAKEINTRESOURCEW(129), MAKEINTRESOURCEW(14));  // RT_GROUP_ICON
  if (!group) group = FindResourceW(module, L"DEFAULT_ICON", MAKEINTRESOURCEW(14));
  if (!group) return;
  HGLOBAL groupData = LoadResource(module, group);
  auto* directory = static_cast<BYTE*>(LockResource(groupData));
  if (!directory) return;
  for (const int size : {16, 32}) {
    const int id = LookupIconIdFromDirectoryEx(directory, TRUE, size, size, LR_DEFAULTCOLOR);
    if (id == 0) continue;
    HRSRC icon = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(3));  // RT_ICON
    if (!icon) continue;
    auto* bits = static_cast<BYTE*>(LockResource(LoadResource(module, icon)));
    if (!bits) continue;
    HICON made = CreateIconFromResourceEx(bits, SizeofResource(module, icon), TRUE, 0x00030000, 0, 0,
                                          LR_DEFAULTCOLOR);
    (size == 16 ? small : big) = made;
  }
}

bool HasUser32Export(const char* library, const char* routine) {
  HMODULE module = LoadLibraryA(library);
  if (!module) return false;
  const bool found = GetProcAddress(module, routine) != nullptr;
  FreeLibrary(module);
  return found;
}

void SetMessageFilterRoutineForTesting(MessageFilterRoutine routine) { messageFilterRoutine = routine; }

void AcceptDroppedFiles(HWND window, bool accept) {
  if (!IsWindow(window)) return;
  const LONG_PTR style = GetWindowLongPtrW(window, GWL_EXSTYLE);
  SetWindowLongPtrW(window, GWL_EXSTYLE, accept ? style | WS_EX_ACCEPTFILES : style & ~static_cast<LONG_PTR>(WS_EX_ACCEPTFILES));
}

bool AllowFileDropMessages(HWND window) {
  MessageFilterRoutine filter = messageFilterRoutine;
  if (!filter) {
    // Loaded by name: older systems lack it. user32 stays loaded for the process's life.
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    FARPROC found = user32 ? GetProcAddress(user32, "ChangeWindowMessageFilterEx") : nullptr;
    if (!found) return false;
    filter = reinterpret_cast<MessageFilterRoutine>(reinterpret_cast<void*>(found));
  }
  constexpr DWORD kAllow = 1;            // MSGFLT_ALLOW
  constexpr UINT kCopyGlobalData = 0x49;  // carries the drop's data between processes
  const bool drops = filter(window, WM_DROPFILES, kAllow, nullptr) != FALSE;
  const bool data = filter(window, kCopyGlobalData, kAllow, nullptr) != FALSE;
  return drops && data;
}
