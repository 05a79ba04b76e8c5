#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>

// Worker threads and the waits that keep the user-interface thread's windows alive.

// CreateThread with default security and stack; 0 when the system refuses.
HANDLE StartThread(LPTHREAD_START_ROUTINE routine, void* parameter, DWORD* threadId = nullptr);

enum class WaitOutcome { Signalled, TimedOut, Failed, QuitQueued };

// What a pumped wait does once a WM_QUIT is queued, which stays queued for the message loop
// either way: wait on, answering only the messages other threads send (the default), or
// answer QuitQueued at once, for a wait whose owner must act on the program's end itself.
enum class OnQuit { WaitOn, Return };

// The one message-pumping wait of the program: waits for the handle (or, with no handle,
// only for the time) while dispatching every message that arrives. kNoTimeLimit waits without
// limit.
inline constexpr uint64_t kNoTimeLimit = UINT64_MAX;
WaitOutcome PumpedWait(HANDLE handle, uint64_t timeoutMs, OnQuit onQuit = OnQuit::WaitOn);

// True when a WM_QUIT is queued for this thread; it stays queued.
bool QuitQueued();

// Waits without limit for the handle while answering the messages other threads send to
// this thread's windows, so that a thread which sends to us before it ends cannot deadlock
// the wait; posted messages stay queued. True when the handle was signalled.
bool WaitAnsweringSentMessages(HANDLE handle);

// True when the handle was signalled; false on time-out or failure (a null handle).
// A time-out of 0 means no limit.
bool WaitWithMessages(HANDLE handle, uint64_t timeoutMs = 0);

enum class WaitUnit { Milliseconds = 0, Seconds = 1, Minutes = 2, Hours = 3 };
// The same wait for amount x unit, with no handle. Always true.
bool WaitPumpingMessages(int64_t amount, WaitUnit unit = WaitUnit::Milliseconds);
// Mode 1 sleeps without processing messages; any other mode waits with messages flowing.
void TimerDelay(int64_t milliseconds, int mode);
// True when the handle was signalled; waits without processing messages. A time-out of 0
// or below means no limit.
bool WaitForHandle(HANDLE handle, int timeoutMs = 0);

// Starts work on a worker thread; an exception that escapes it is reported under routineName.
// The caller owns the handle: KillThread joins the worker, CloseHandle lets it run on alone.
// Null when no thread could be started (the work did not run). The program's few workers need
// no more than this, and it keeps a thread library's worth of code out of the product.
HANDLE StartWorker(std::function<void()> work, const char* routineName);

// StartWorker for a worker that holds a device or a system library, under which the process may
// not end (under Wine, ExitProcess while a thread plays a track through GStreamer crashed it):
// until the work returns, StopWorkersForEnd calls stop and waits for the thread at most limitMs.
// stop runs on the ending thread while the worker runs: it only signals (an event, a flag).
// Null, and the work not run, once the end has begun.
HANDLE StartStoppableWorker(std::function<void()> work, const char* routineName, std::function<void()> stop,
                            DWORD limitMs);

// The orderly end's stop of the workers above: signals every one still running, then waits for
// each until its own limit from the signal; one still running then is let go with what it holds.
// The first call does it and refuses every later start; later calls return at once. ExitProgram
// calls it first; a session end calls it before it answers, as the system may end the process
// once it has.
void StopWorkersForEnd();

// For a test that ends the workers in a process that goes on to other tests: when the scope
// closes, the end's refusal of later starts is as the scope found it, so that workers start again
// after it. The program's own end is for good; nothing in the program makes one.
class ScopedWorkersEndForTesting {
 public:
  ScopedWorkersEndForTesting();
  ~ScopedWorkersEndForTesting();
  ScopedWorkersEndForTesting(const ScopedWorkersEndForTesting&) = delete;
  ScopedWorkersEndForTesting& operator=(const ScopedWorkersEndForTesting&) = delete;

 private:
  bool endedBefore_;
};

// Joins an ended worker and closes its handle. Never terminates a running thread: it waits
// for it to end.
void KillThread(HANDLE thread);

// Runs work on a worker thread and waits for it with messages flowing. Whatever the work
// writes is safe to read once this returns. False when no thread could be started (the work
// did not run).
bool RunWorkerAndWait(std::function<void()> work);

// Dispatches queued messages until the queue is empty or the next one is WM_QUIT, which
// stays queued.
void DispatchPendingMessages();

bool IsWindowAlive(HWND window);
