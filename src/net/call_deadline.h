#pragma once

#include <windows.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

// The bound on one client call, whatever the server does. The platform's HTTP libraries read
// a response's headers inside one call with no limit on their total (under Wine also the
// automation object's body), and a per-receive time-out lets a server that trickles one byte
// at a time hold a call for ever; under Wine a blocked receive is not ended by closing the
// request's handle from another thread either. What ends such a call everywhere is the end of
// its connection. The deadline shuts down this process's TCP sockets connected to the call's
// port, and cancels a receive already waiting on them: when the call's time is up, when the
// process's private memory has grown by kCallGrowthLimit since the call began (a read inside
// the platform that the call cannot see), or when the call gives up itself. The blocked
// receive then fails at once, and the server can send no more than what the sockets' buffers
// hold. When the time is up, a connect still under way in this process is cancelled too
// (WinINet under Wine connects blocking, whatever time-out it was given).
//
// Sockets are found by their peer's port, so another connection of this process to the same
// port, open at that moment, is cut with it; the program's calls to one server run one after
// another. The growth is the process's: another thread's large allocation during the call
// ends the call too, which costs one failed request.

inline constexpr std::size_t kCallGrowthLimit = 16 << 20;

// The bounds every client call keeps. The server's answers are JSON of a few kilobytes and
// the time page is read by its headers: a megabyte of body is far above any of them and keeps
// a 32-bit process small. 64 KB of headers is WinHTTP's own default on Windows (Wine does not
// apply it). 15 s for a whole call is more than a small answer needs on a slow line, and
// keeps the start-up check's three calls within 45 s.
inline constexpr std::size_t kResponseBodyCap = 1 << 20;
inline constexpr std::size_t kResponseHeaderCap = 64 << 10;
inline constexpr int kCallLimitSeconds = 15;

// A call's limit in milliseconds: the given seconds, or kCallLimitSeconds for 0 or less.
DWORD CallLimitMs(int seconds);

// Shuts down (both ways) every TCP socket of this process whose peer has this port and, with
// connecting, cancels every connect still under way (such a socket has no peer to tell whose
// it is); the number of sockets acted on. Finds nothing before the socket library is loaded,
// as then there is no socket.
int ShutDownConnectionsTo(uint16_t peerPort, bool connecting = false);

class CallDeadline {
 public:
  // Starts the clock for a call to a server (or proxy) at peerPort.
  CallDeadline(DWORD limitMs, uint16_t peerPort);
  // Stops the clock; waits for a cut that is under way.
  ~CallDeadline();
  CallDeadline(const CallDeadline&) = delete;
  CallDeadline& operator=(const CallDeadline&) = delete;

  // Ends the call's connections now: before its handles are closed, so that no platform
  // library reads the rest of a response on closing.
  void GiveUp();
  // True once the call was cut: whatever it read is to be dropped as a failure.
  bool Expired() const { return expired_.load(); }

 private:
  static void CALLBACK Tick(void* parameter, BOOLEAN timedOut);
  void Cut();

  uint16_t port_;
  ULONGLONG endsAt_;
  std::size_t startSize_;
  std::atomic<bool> expired_{false};
  std::atomic<bool> timeUp_{false};  // then also a connect under way is cancelled
  HANDLE timer_ = nullptr;
};
