#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

// The guard that lets only one instance run, and the process and window search it uses.

// Returns only in the first instance: a named event marks the running instance for its
// whole life. A later instance (the event exists) optionally tells the user
// ("对不起,该进程已打开!" unless a message is given) and raises the running instance's
// window, then ends through ExitProgram(0). An empty name is replaced, in the caller's
// variable, by the MD5 digest of a fixed text.
void EnsureSingleInstance(std::string& eventName, bool showMessage = false, std::string* message = nullptr,
                          UINT messageBoxStyle = 0, bool activateRunning = false);

// For a test that takes the instance's mark in a process that goes on to other tests: the mark
// taken within the scope is let go when it closes, so that a later one in the same process is a
// first instance again. The program holds its mark for its whole life; nothing in it makes one.
class ScopedInstanceMarkForTesting {
 public:
  ScopedInstanceMarkForTesting();
  ~ScopedInstanceMarkForTesting();
  ScopedInstanceMarkForTesting(const ScopedInstanceMarkForTesting&) = delete;
  ScopedInstanceMarkForTesting& operator=(const ScopedInstanceMarkForTesting&) = delete;

 private:
  HANDLE markBefore_;
};

// What FindWindowOfRunningExe answers when no process of that name runs.
inline const HWND kNoSuchProcess = reinterpret_cast<HWND>(static_cast<intptr_t>(-1));

// The first visible top-level window of the first process with that executable file name
// (case-insensitive), searched for 100 ms: nullptr when none appears, kNoSuchProcess when
// no such process runs. The calling process is not skipped.
HWND FindWindowOfRunningExe(const std::string& exeName);

// Id of the first process whose executable file name matches (exactly, or folding the ASCII
// letters); 0 when none does.
DWORD FindProcessIdByName(const std::string& exeName, bool exactMatch);

// The budget of FindProcessTopWindow that searches until a window appears.
inline constexpr int64_t kSearchWithoutLimit = -1;

// The first visible top-level window of the process. With a title or class part it must
// contain that part (case-sensitive), else the answer is nullptr. The windows are looked
// through once, then again after short pauses in which messages are dispatched, until
// budgetMs is spent (kSearchWithoutLimit: never; 0 or another negative value: after the
// first look); then the answer is nullptr.
HWND FindProcessTopWindow(DWORD processId, const std::string& titlePart = {}, const std::string& classPart = {},
                          int64_t budgetMs = kSearchWithoutLimit, bool visibleOnly = false);

DWORD GetWindowProcessId(HWND window);
std::string GetWindowTitleText(HWND window);
// At most 49 characters.
std::string GetWindowClassText(HWND window);
bool IsWindowMinimized(HWND window);
bool RestoreMinimizedWindow(HWND window);
// To the top of the Z order without moving or sizing; activates unless activate is false.
bool RaiseWindow(HWND window, bool activate = true);
