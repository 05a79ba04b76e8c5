#pragma once

// The road from the process entry to the message loop and back out.

// Creates the globals, registers the shut-down, starts the library and the application,
// and ends through ExitProgram with code 0.
[[noreturn]] void ProgramEntry();

// The application's start-up, then the message loop; answers 0 when the loop ends.
int StartupRoutine();
