#pragma once

// The fixed table of entry points behind MethodThunk, private to it: the system calls an
// entry, and the entry hands its slot number to one shared body, which holds the exception
// guard for all of them.

#include <windows.h>

#include <cstddef>

inline constexpr std::size_t kMethodThunkEntryCount = 256;

#if defined(_WIN64)
#define METHOD_THUNK_BODY
#else
// The slot travels in a register and the system's four arguments stay where the system put
// them, so that each 32-bit entry is a load and a jump.
#define METHOD_THUNK_BODY __attribute__((stdcall, regparm(1)))
#endif

// The shared bodies; they let no exception out.
LRESULT METHOD_THUNK_BODY EnterThunkWindowProc(std::size_t slot, HWND window, UINT message, WPARAM wParam,
                                               LPARAM lParam) noexcept;
void METHOD_THUNK_BODY EnterThunkTimerProc(std::size_t slot, HWND window, UINT message, UINT_PTR timerId,
                                           DWORD time) noexcept;

// The entry point of a slot below kMethodThunkEntryCount.
WNDPROC ThunkWindowProcEntry(std::size_t slot);
TIMERPROC ThunkTimerProcEntry(std::size_t slot);
