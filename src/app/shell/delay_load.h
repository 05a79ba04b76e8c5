#pragma once

#include <windows.h>

// System DLLs that start-up never calls load at the first call of one of their functions
// (cmake/delay_imports.cmake). Where such a DLL or function is missing, the call fails the
// way the function reports failure instead of ending the program: it returns zero (FALSE,
// NULL), or for WinVerifyTrust an error code and for mciSendStringW an MCI error, with the
// last error ERROR_MOD_NOT_FOUND.
void InstallDelayLoadFailureHandler();

// The handler InstallDelayLoadFailureHandler installs, for tests: `notice` is the loader's
// dliFailLoadLib or dliFailGetProc, `procName` the function's name.
FARPROC DelayLoadFailureAnswer(unsigned notice, const char* procName);

// A DLL of the system folder, never one of the same name beside the program. Systems without
// the loader's search flags (Windows 7 before its update) get it by its full path.
HMODULE LoadSystemLibrary(const wchar_t* name);
