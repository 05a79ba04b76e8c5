#pragma once

#include <windows.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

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
extern std::atomic<long> LibraryQuitFlag;

// What a filter makes of a message the loop took.
enum class FilterVerdict {
  Pass,      // not the filter's: the next filter, then the dispatch
  Dispatch,  // the filter's own: dispatched now, no filter after it asked
  Taken,     // the filter handled it: not dispatched
};
using MessageFilter = std::function<FilterVerdict(const MSG&)>;

// Puts a filter at the head of the thread's chain for its lifetime. A modal run, a form's
// own loop and the like take what is theirs there, before any filter installed earlier.
class ScopedMessageFilter {
 public:
  explicit ScopedMessageFilter(MessageFilter filter);
  ~ScopedMessageFilter();
  ScopedMessageFilter(const ScopedMessageFilter&) = delete;
  ScopedMessageFilter& operator=(const ScopedMessageFilter&) = delete;

 private:
  MessageFilter filter_;
};

// Run when the thread has handled what its queue held, before a loop or a pumping wait blocks
// (and when DispatchPendingMessages has emptied the queue): the UI library presents there,
// once, what changed while the batch was handled. One routine per thread; nullptr removes it.
using QueueEmptyRoutine = void (*)();
void SetQueueEmptyRoutine(QueueEmptyRoutine routine);
void RunQueueEmptyRoutine();
// How many messages the thread's own loops and waits have dispatched: a count that stands
// still while messages flow tells that a loop of the system's (a window drag, a common
// dialog) runs, which never calls the routine above.
uint64_t MessagesDispatchedByOwnLoops();

// Hands one message taken from the queue to the thread's filters, then translates and
// dispatches it unless a filter took it. Every loop and pumping wait goes through here.
void DispatchThroughFilters(const MSG& message);

// How one run of the message loop ends, besides a failing GetMessage.
struct MessageRun {
  // Asked before each wait and after each message; true ends the run.
  std::function<bool()> finished;
  // A nested run ends on WM_QUIT and posts it again, so that every enclosing run ends too;
  // the outermost one ends with it.
  bool nested = true;
};

// The thread's one message loop: GetMessage for every window of the thread, the filters,
// TranslateMessage and the dispatch. Answers WM_QUIT's exit code, 0 when it ended otherwise.
WPARAM RunMessages(const MessageRun& run);

enum class MessageLoopMode {
  Plain,     // until WM_QUIT
  Watching,  // also ends when the last library window is gone or LibraryQuitFlag is set
  Window,    // while the given window exists
};

// The program's loops on the one loop above. Answers WM_QUIT's exit code, 0 when the loop
// ended otherwise.
WPARAM RunMessageLoop(MessageLoopMode mode = MessageLoopMode::Plain, HWND window = nullptr);

// Lets tests drive the loop's failure path; nullptr restores GetMessageW.
using GetMessageRoutine = BOOL(WINAPI*)(LPMSG, HWND, UINT, UINT);
void SetGetMessageRoutineForTesting(GetMessageRoutine routine);
