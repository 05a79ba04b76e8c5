#pragma once

// The one orderly way out of the process.

// Exit code after the out-of-memory message.
inline constexpr int kExitOutOfMemory = 3;
// Exit code when an exception escaped the program's entry road.
inline constexpr int kExitEscapedException = 4;

// COM for the calling (user-interface) thread; remembers whether CoUninitialize is owed.
void InitializeComForThread();

// The routine that ExitProgram runs once, on every orderly exit.
void RegisterShutdownRoutine(void (*routine)());

// Stops the workers that hold a device or a system library (StopWorkersForEnd), runs the
// shut-down routine exactly once, uninitialises COM and ends the process with the code. Ends
// the process directly, so no frame of the caller continues; a nested call made while the
// shut-down runs ends the process with the first call's code.
[[noreturn]] void ExitProgram(int exitCode);

// Makes running out of memory show "内存不足" and end through ExitProgram.
void InstallOutOfMemoryHandler();
