#include "app/shell/message_loop.h"

#include "app/shell/message_dispatch.h"
#include "app/shell/threads.h"

volatile long LibraryQuitFlag = 0;

namespace {

LibraryWindowList* g_libraryWindows = nullptr;
GetMessageRoutine g_getMessage = GetMessageW;

std::size_t EntryCount() { return g_libraryWindows ? g_libraryWindows->EntryCount() : 0; }

// True when the registry holds exactly one entry and its window is gone.
bool LastLibraryWindowGone() {
  if (EntryCount() != 1) return false;
  if (g_libraryWindows->EntryReleased(1)) return true;
  HWND window = g_libraryWindows->EntryWindow(1);
  return window && !IsWindowAlive(window);
}

// Drops a released entry from the end of the registry; one per message at most. Entries
// that are still in use (a popup menu keeps no window in its entry) are never dropped.
void DropReleasedLastEntry() {
  const std::size_t count = EntryCount();
  if (count > 0 && g_libraryWindows->EntryReleased(count)) g_libraryWindows->RemoveLastEntry();
}

}  // namespace

void SetLibraryWindowList(LibraryWindowList* list) { g_libraryWindows = list; }

void SetGetMessageRoutineForTesting(GetMessageRoutine routine) { g_getMessage = routine ? routine : GetMessageW; }

WPARAM RunMessageLoop(MessageLoopMode mode, HWND window) {
  MSG msg{};
  switch (mode) {
    case MessageLoopMode::Plain:
      while (g_getMessage(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchQueuedMessage(msg);
      }
      break;
    case MessageLoopMode::Watching:
      while (g_getMessage(&msg, nullptr, 0, 0) > 0) {
        DispatchQueuedMessage(msg);
        if (LastLibraryWindowGone() || LibraryQuitFlag != 0) {
          PostQuitMessage(0);
          break;
        }
        DropReleasedLastEntry();
      }
      break;
    case MessageLoopMode::Window:
      while (IsWindowAlive(window)) {
        if (LastLibraryWindowGone()) {
          PostQuitMessage(0);
          break;
        }
        const BOOL got = g_getMessage(&msg, nullptr, 0, 0);
        if (got == 0) {
          PostQuitMessage(static_cast<int>(msg.wParam));  // so that an enclosing loop ends too
          break;
        }
        if (got < 0) break;
        TranslateMessage(&msg);
        DispatchQueuedMessage(msg);
        DropReleasedLastEntry();
      }
      break;
  }
  return msg.wParam;
}
