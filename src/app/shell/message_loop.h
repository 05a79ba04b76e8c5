#pragma once

#include <windows.h>

#include <cstddef>

// What the watching loops need to know of the library's registry of windows.
class LibraryWindowList {
 public:
  virtual std::size_t EntryCount() const = 0;
  // Entries are numbered from 1.
  virtual HWND EntryWindow(std::size_t entry) const = 0;
  virtual bool EntryReleased(std::size_t entry) const = 0;
  virtual void RemoveLastEntry() = 0;

 protected:
  ~LibraryWindowList() = default;
};

// Set by the UI library at its start; the watching loops read it.
void SetLibraryWindowList(LibraryWindowList* list);

// Ends the watching loop when non-zero; cleared by the library start-up.
extern volatile long LibraryQuitFlag;

enum class MessageLoopMode {
  Plain,     // until WM_QUIT
  Watching,  // also ends when the last library window is gone or LibraryQuitFlag is set
  Window,    // while the given window exists
};

// Runs the message loop; answers the wParam of the last message taken (WM_QUIT's exit
// code). A GetMessage failure ends the loop.
WPARAM RunMessageLoop(MessageLoopMode mode = MessageLoopMode::Plain, HWND window = nullptr);

// Lets tests drive the loop's failure path; nullptr restores GetMessageW.
using GetMessageRoutine = BOOL(WINAPI*)(LPMSG, HWND, UINT, UINT);
void SetGetMessageRoutineForTesting(GetMessageRoutine routine);
