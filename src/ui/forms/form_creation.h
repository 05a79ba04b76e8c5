#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

// What only the creation of a form needs: placement, window classes, the thread's windows,
// icons and the file-drop permission.

// Unregisters a window class of the program's own module; false when there was none.
bool UnregisterWindowClass(const std::string& name);
// The class of a window being destroyed cannot go while the window exists: it goes at the first
// timer tick the thread dispatches after it (or with the next window made under its name).
void UnregisterWindowClassOnceItsWindowIsGone(const std::string& name);
// The desktop work area and its size, through a seam that tests may replace.
int GetWorkAreaWidth();
int GetWorkAreaHeight();
RECT GetWorkArea();
using WorkAreaRoutine = RECT (*)();
void SetWorkAreaRoutineForTesting(WorkAreaRoutine routine);  // nullptr: the system's
// The top-left corner of a new form: its given position, else centred on the owner's window
// rectangle, else on the work area.
POINT PlaceNewForm(std::optional<int> x, std::optional<int> y, int width, int height, HWND owner);
// Every top-level window of the calling thread.
std::vector<HWND> ListThreadWindows();
// The program's own icon at 16 and 32 pixels; null icons when it has none.
void LoadDefaultIcons(HICON& small, HICON& big);
// Lets dropped files reach a window of a process with raised rights, on that window only.
bool AllowFileDropMessages(HWND window);
// Whether the window takes dropped files: what the shell's DragAcceptFiles does, without
// loading the shell's DLL for it while forms are created.
void AcceptDroppedFiles(HWND window, bool accept);
using MessageFilterRoutine = BOOL(WINAPI*)(HWND, UINT, DWORD, void*);
void SetMessageFilterRoutineForTesting(MessageFilterRoutine routine);  // nullptr: the system's
// Whether the module loads and exports the routine.
bool HasUser32Export(const char* library, const char* routine);
