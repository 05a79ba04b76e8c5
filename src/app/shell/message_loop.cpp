#include "app/shell/message_loop.h"

#include <utility>
#include <vector>

#include "app/shell/message_dispatch.h"

std::atomic<long> LibraryQuitFlag{0};

namespace {

LibraryWindowList* g_libraryWindows = nullptr;
GetMessageRoutine g_getMessage = GetMessageW;
// Newest first is asked first; the filters are the UI thread's own.
thread_local std::vector<const MessageFilter*> t_filters;
thread_local QueueEmptyRoutine t_queueEmpty = nullptr;
thread_local uint64_t t_dispatched = 0;

std::size_t EntryCount() { return g_libraryWindows ? g_libraryWindows->EntryCount() : 0; }

// True when the registry holds exactly one entry and its window is gone.
bool LastLibraryWindowGone() {
  if (EntryCount() != 1) return false;
  if (g_libraryWindows->EntryReleased(1)) return true;
  HWND window = g_libraryWindows->EntryWindow(1);
  return window && !IsWindow(window);
}

// Drops a released entry from the end of the registry; one per message at most. Entries
// that are still in use (a popup menu keeps no window in its entry) are never dropped.
void DropReleasedLastEntry() {
  const std::size_t count = EntryCount();
  if (count > 0 && g_libraryWindows->EntryReleased(count)) g_libraryWindows->RemoveLastEntry();
}

// When the program's last library window is gone (or, asked, the library was told to quit),
// the whole program's loop ends.
bool ProgramLoopEnds(bool onQuitFlag) {
  if (!LastLibraryWindowGone() && !(onQuitFlag && LibraryQuitFlag.load() != 0)) return false;
  PostQuitMessage(0);
  return true;
}

}  // namespace

void SetLibraryWindowList(LibraryWindowList* list) { g_libraryWindows = list; }

void SetGetMessageRoutineForTesting(GetMessageRoutine routine) { g_getMessage = routine ? routine : GetMessageW; }

ScopedMessageFilter::ScopedMessageFilter(MessageFilter filter) : filter_(std::move(filter)) {
  t_filters.push_back(&filter_);
}

ScopedMessageFilter::~ScopedMessageFilter() { std::erase(t_filters, &filter_); }

void SetQueueEmptyRoutine(QueueEmptyRoutine routine) { t_queueEmpty = routine; }

void RunQueueEmptyRoutine() {
  if (t_queueEmpty) t_queueEmpty();
}

uint64_t MessagesDispatchedByOwnLoops() { return t_dispatched; }

void DispatchThroughFilters(const MSG& message) {
  ++t_dispatched;
  // A copy: a filter may end its own run, and with it its place in the chain.
  const std::vector<const MessageFilter*> filters = t_filters;
  for (auto it = filters.rbegin(); it != filters.rend(); ++it) {
    const FilterVerdict verdict = (**it)(message);
    if (verdict == FilterVerdict::Taken) return;
    if (verdict == FilterVerdict::Dispatch) break;
  }
  TranslateMessage(&message);
  DispatchQueuedMessage(message);
}

WPARAM RunMessages(const MessageRun& run) {
  MSG message{};
  for (;;) {
    if (run.finished && run.finished()) return 0;
    // Only the types still queued count; the bits of what is new stay for the waits.
    if (HIWORD(GetQueueStatus(QS_ALLINPUT)) == 0) RunQueueEmptyRoutine();
    const BOOL got = g_getMessage(&message, nullptr, 0, 0);
    if (got < 0) return 0;
    if (got == 0) {
      if (run.nested) PostQuitMessage(static_cast<int>(message.wParam));
      return message.wParam;
    }
    DispatchThroughFilters(message);
  }
}

WPARAM RunMessageLoop(MessageLoopMode mode, HWND window) {
  switch (mode) {
    case MessageLoopMode::Plain:
      return RunMessages({.finished = nullptr, .nested = false});
    case MessageLoopMode::Watching:
      return RunMessages({.finished = [] { return ProgramLoopEnds(true) || (DropReleasedLastEntry(), false); },
                          .nested = false});
    case MessageLoopMode::Window:
      return RunMessages({.finished = [window] {
                            return !IsWindow(window) || ProgramLoopEnds(false) || (DropReleasedLastEntry(), false);
                          },
                          .nested = true});
  }
  return 0;
}
