#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "app/shell/owned_handle.h"

// The download of the new executable, with progress.

// Told after every read: the announced size (0 when the server sends no Content-Length), the
// bytes received so far and the milliseconds since the transfer began. Runs on the
// downloading thread.
using DownloadProgress = std::function<void(uint32_t total, uint32_t received, uint32_t elapsedMs)>;

// Asked after every read: true stops the transfer, which then counts as failed.
using DownloadCancelled = std::function<bool()>;

inline constexpr uint32_t kDownloadReadSize = 16384;
// Redirects followed, each checked before anything is sent to it.
inline constexpr int kDownloadRedirectLimit = 5;

// When a download gives up on a server. The program keeps the defaults; tests shorten them.
// Only the cap bounds what a server's announced size can make of them.
struct DownloadLimits {
  // No answer for this long fails the download: no headers, or no read of 16 KB (or of the
  // rest of the body), which at the slowest rate below takes 8 s. The relay ends the connection
  // then, which ends the read blocked in it.
  uint32_t stallMs = 30000;
  // The request's own receive time-out, a backstop behind the relay; 0: twice the stall limit
  // and a second, so that the relay acts first.
  uint32_t requestTimeoutMs = 0;
  // The whole transfer may take stallMs plus the expected size at this rate: the announced
  // size, or the cap when the server announces none.
  uint32_t slowestBytesPerSecond = 2048;
  // The most any body may be: a larger announced size is refused before reading, a body that
  // grows past it ends the download. The build's setting.
  uint64_t capBytes;
  // The proxy ("host:port") the download goes through, empty for none; unset: the user's
  // proxy for each address as the system gives it (UserProxyFor). A proxy that answers 407
  // is answered once with the logged-on user's credentials where its scheme allows it.
  std::optional<std::string> proxy;

  DownloadLimits();
};

// What a download shares with a watcher on another thread (the update window): the one
// decision whether its file may still be installed, and the deadlines the watcher enforces.
// Nothing here touches the network, so the watcher never waits on it: it decides at once,
// and the download notices after the call it is in (a call the platform cannot interrupt is
// left to end by itself).
//
//   Running --Abandon: a close, a limit, a failure------------> Abandoned (nothing installs)
//   Running --Commit: the file checked, before the swap-------> Committed (the install goes on)
//   Committed, swapped --AwaitStart--> the watcher's word: AllowStart (the new program starts)
//                                                      or WithholdStart (the program is ending)
//
// Both ends are final; the first to come wins. So is the word on the start: a watcher that gives
// it (StartRule::OnWatchersWord) tells the install whether an end came meanwhile, so that an end
// asked before or during the install is carried over instead of starting the new program. The
// download's file is created and written only while running, under the lock the decision
// takes, and an abandon deletes it before it returns: no file outlives the decision, whatever
// the download's thread is blocked in. The install's file check holds the file so that nobody
// may delete it: abandoned meanwhile, the file goes when the check lets go (local file work),
// and a watcher waits for that (FileHeld) before it tells of the failure.
class DownloadControl {
 public:
  enum class State { Running, Abandoned, Committed };
  // Whether the install waits for the watcher's word before it starts the new program.
  enum class StartRule { Free, OnWatchersWord };

  // wake, when given, is set at every change a watcher acts on; it must outlive the control.
  explicit DownloadControl(HANDLE wake = nullptr, StartRule startRule = StartRule::Free);
  DownloadControl(const DownloadControl&) = delete;
  DownloadControl& operator=(const DownloadControl&) = delete;

  // True when abandoned now or before; false once committed. Waits at most for a write to the
  // local file in progress. The file goes at once, or when the file check lets go of it.
  bool Abandon();
  // True while the install's file check holds the file (an abandoned download's file goes
  // when it ends).
  bool FileHeld() const;
  // True when committed now or before; false once abandoned.
  bool Commit();
  State Current() const;
  bool Abandoned() const { return Current() == State::Abandoned; }

  // When a watcher abandons: the last sign of life plus the stall limit while the body
  // arrives, and the overall limit, until a decision. UINT64_MAX (never) before Begin and
  // after a decision; a tick of GetTickCount64.
  uint64_t DueTick() const;
  // Abandons when the due tick has passed; true when abandoned.
  bool AbandonWhenDue();

  // The download's side.
  void Begin(const DownloadLimits& limits);  // the clocks start; the overall limit for the cap
  void Expect(uint64_t bytes);               // an announced size narrows the overall limit
  void Alive();                              // the server answered a call
  // The file, created (or replaced) and written only while running; false once decided.
  bool MakeFile(const std::string& path);
  bool WriteToFile(const uint8_t* data, DWORD size);
  // The whole body is in the file, which closes; the stall limit no longer applies.
  bool FileArrived();

  // The install's side: the file at the path is held for its check from BeginCheck to
  // EndCheck, after the check has closed it; false (nothing to check) once abandoned.
  bool BeginCheck(const std::string& path);
  void EndCheck();
  // After the swap, before the start: true when the new program may start. Under OnWatchersWord
  // it waits for the word, which a watcher gives once the install asks; false at once when the
  // start was withheld before.
  bool AwaitStart();

  // The watcher's side of the start: true while the install waits for the word. The first word
  // stands; WithholdStart, for the program's end, may come from any thread at any time.
  bool StartAwaited() const;
  void AllowStart() { GiveStartWord(StartWord::Allowed); }
  void WithholdStart() { GiveStartWord(StartWord::Withheld); }

 private:
  enum class StartWord { None, Allowed, Withheld };
  void Wake() const;
  void GiveStartWord(StartWord word);

  HANDLE wake_;
  mutable std::mutex mutex_;
  bool checking_ = false;
  State state_ = State::Running;
  // The download's file: an abandon closes and deletes it at once, on the abandoning thread.
  std::wstring path_;
  OwnedFile file_;
  DownloadLimits limits_;
  std::atomic<uint64_t> begun_{0}, lastSign_{0}, overallDue_{UINT64_MAX};
  std::atomic<bool> bodyArrived_{false};
  StartWord startWord_ = StartWord::None;
  bool startAsked_ = false;
  UniqueHandle startGiven_;  // set with the word, for the install waiting on it
};

// The bar's position for a progress report: received * 100 / total, truncated, at most 100;
// 0 while the total is unknown.
int ProgressPercent(uint32_t total, uint32_t received);

// Fetches the address into the file (created or replaced), in reads of at most 16,384
// bytes. 0 when the whole file arrived; -1 when the address or a redirect's target is not a
// permitted one (checked before anything is sent to it), there are more than
// kDownloadRedirectLimit redirects, the server answers anything but 200, announces a size
// that is no number or over the cap, a step fails, fewer bytes arrive than announced, a
// body passes the cap, a limit runs out, cancelled answers true or the control is abandoned.
// Bytes beyond the announced size are not read; differing Content-Length values, or one beside
// a transfer coding, are refused before the file is made. An address with characters outside
// ASCII is sent percent-encoded as UTF-8. On failure the control is abandoned (the file goes
// with it) before the request closes; a closed request reads nothing more from the server.
int DownloadFile(std::string_view url, const std::string& path, const DownloadProgress& progress,
                 const DownloadCancelled& cancelled = {}, const DownloadLimits& limits = {},
                 DownloadControl* control = nullptr);
