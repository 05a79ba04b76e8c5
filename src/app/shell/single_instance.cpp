#include "app/shell/single_instance.h"

#include <tlhelp32.h>

#include <algorithm>

#include "app/shell/hash.h"
#include "app/shell/program_exit.h"
#include "app/shell/text.h"
#include "app/shell/threads.h"

namespace {

// Held for the life of the process: its existence is the mark of the running instance.
HANDLE g_instanceEvent = nullptr;

std::string OwnExeFileName() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring full(path, length);
  return FromWide(full.substr(full.find_last_of(L"\\/") + 1));
}

bool IsRealWindow(HWND window) { return window && window != kNoSuchProcess; }

void ActivateRunningInstance() {
  HWND window = FindWindowOfRunningExe(OwnExeFileName());
  if (!IsRealWindow(window)) return;
  if (IsWindowMinimized(window)) RestoreMinimizedWindow(window);
  RaiseWindow(window, true);
}

}  // namespace

void EnsureSingleInstance(std::string& eventName, bool showMessage, std::string* message, UINT messageBoxStyle,
                          bool activateRunning) {
  if (eventName.empty()) eventName = Md5Hex("你懒得输入，我就写死，略略");
  const std::wstring name = ToWide(eventName);
  HANDLE existing = OpenEventW(EVENT_ALL_ACCESS, FALSE, name.c_str());
  if (!existing) {
    g_instanceEvent = CreateEventW(nullptr, FALSE, FALSE, name.c_str());
    // An instance that started at the same moment may have made it first.
    if (GetLastError() != ERROR_ALREADY_EXISTS) return;
  }
  if (showMessage) {
    std::string fallback;
    std::string& text = message ? *message : fallback;
    if (text.empty()) text = "对不起,该进程已打开!";
    MessageBoxW(nullptr, ToWide(text).c_str(), ToWide("友情提醒:").c_str(), messageBoxStyle);
  }
  if (activateRunning) ActivateRunningInstance();
  if (existing) CloseHandle(existing);
  ExitProgram(0);
}

ScopedInstanceMarkForTesting::ScopedInstanceMarkForTesting() : markBefore_(g_instanceEvent) {}

ScopedInstanceMarkForTesting::~ScopedInstanceMarkForTesting() {
  if (g_instanceEvent && g_instanceEvent != markBefore_) CloseHandle(g_instanceEvent);
  g_instanceEvent = markBefore_;
}

HWND FindWindowOfRunningExe(const std::string& exeName) {
  const DWORD processId = FindProcessIdByName(exeName, false);
  if (processId == 0) return kNoSuchProcess;
  return FindProcessTopWindow(processId, {}, {}, 100);
}

DWORD FindProcessIdByName(const std::string& exeName, bool exactMatch) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  const std::string wanted = exactMatch ? exeName : LowerAscii(exeName);
  DWORD found = 0;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    const std::string name = FromWide(entry.szExeFile);
    if ((exactMatch ? name : LowerAscii(name)) == wanted) {
      found = entry.th32ProcessID;
      break;
    }
  }
  CloseHandle(snapshot);
  return found;
}

HWND FindProcessTopWindow(DWORD processId, const std::string& titlePart, const std::string& classPart,
                          int64_t budgetMs, bool visibleOnly) {
  // Between passes over the top-level windows the search waits this long with messages
  // flowing, instead of spinning.
  constexpr uint64_t kPauseMs = 15;
  uint64_t budget = budgetMs < 0 ? 0 : static_cast<uint64_t>(budgetMs);
  if (budgetMs == kSearchWithoutLimit) budget = kNoTimeLimit;
  const ULONGLONG start = GetTickCount64();
  for (;;) {
    for (HWND window = FindWindowExW(nullptr, nullptr, nullptr, nullptr); window;
         window = FindWindowExW(nullptr, window, nullptr, nullptr)) {
      const bool visible = IsWindowVisible(window) != FALSE;
      if (visibleOnly && !visible) continue;
      if (visible && GetWindowProcessId(window) == processId) {
        const bool titleFits = titlePart.empty() || GetWindowTitleText(window).find(titlePart) != std::string::npos;
        const bool classFits = classPart.empty() || GetWindowClassText(window).find(classPart) != std::string::npos;
        return titleFits && classFits ? window : nullptr;
      }
    }
    const uint64_t elapsed = GetTickCount64() - start;
    if (budget != kNoTimeLimit && elapsed >= budget) return nullptr;
    PumpedWait(nullptr, budget == kNoTimeLimit ? kPauseMs : std::min(kPauseMs, budget - elapsed));
  }
}

DWORD GetWindowProcessId(HWND window) {
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  return processId;
}

std::string GetWindowTitleText(HWND window) {
  const int length = GetWindowTextLengthW(window);
  if (length <= 0) return {};
  std::wstring title(static_cast<std::size_t>(length) + 1, L'\0');
  const int copied = GetWindowTextW(window, title.data(), length + 1);
  title.resize(copied > 0 ? static_cast<std::size_t>(copied) : 0);
  return FromWide(title);
}

std::string GetWindowClassText(HWND window) {
  wchar_t name[50];
  const int length = GetClassNameW(window, name, 50);
  return length > 0 ? FromWide(std::wstring_view(name, static_cast<std::size_t>(length))) : std::string();
}

bool IsWindowMinimized(HWND window) { return IsIconic(window) != FALSE; }

bool RestoreMinimizedWindow(HWND window) { return OpenIcon(window) != FALSE; }

bool RaiseWindow(HWND window, bool activate) {
  UINT flags = SWP_NOSIZE | SWP_NOMOVE;
  if (!activate) flags |= SWP_NOACTIVATE;
  return SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, flags) != FALSE;
}
