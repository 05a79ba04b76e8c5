#pragma once

#include <windows.h>

#include <climits>
#include <cstddef>
#include <cstdint>

#include "net/connection_relay.h"

// The bounds every client call keeps, whatever the server does. The server's answers are
// JSON of a few kilobytes and the time page is read by its headers: a megabyte of body is far
// above any of them and keeps a 32-bit process small. 64 KB of headers is WinHTTP's own
// default on Windows (Wine does not apply it). 15 s for a whole call is more than a small
// answer needs on a slow line, and keeps the start-up check's three calls within 45 s.
//
// The platform's libraries read a response's headers inside one call, with no total limit,
// and cannot be interrupted in it: each call therefore names a relay of its own as its proxy
// (net/connection_relay.h), which carries every connection of the call wherever it goes, ends
// them at the call's limit or when the call gives up, and lets no more than a budget come from
// the servers, summed over every redirect.
inline constexpr std::size_t kResponseBodyCap = 1 << 20;
inline constexpr std::size_t kResponseHeaderCap = 64 << 10;
inline constexpr int kCallLimitSeconds = 15;

// What may come from the server before a call has its headers: the header cap, and as much
// again for a TLS handshake (a server's certificate chain is a few KB, rarely over 16). Half
// the download's: a call's head is checked against the header cap anyway, and less read
// before the cut is less the platform's header parsing grows the process by.
inline constexpr uint64_t kCallHeadBudget = 2 * uint64_t{kResponseHeaderCap};
// What may come in all: the head, the body cap, and room for a chunked body's framing.
inline constexpr uint64_t kCallTotalBudget = kCallHeadBudget + kResponseBodyCap + (64 << 10);

// The connections one call may make through its relay, at once or in turn: the first, and
// one for each of the ten redirects the platform follows, and one for a client that keeps a
// connection while it opens the next.
inline constexpr uint32_t kCallConnections = 12;

// Seconds in milliseconds, otherwise's for 0 or less, at most INT_MAX.
inline DWORD SecondsMs(int seconds, int otherwise) {
  if (seconds <= 0) seconds = otherwise;
  return seconds >= INT_MAX / 1000 ? static_cast<DWORD>(INT_MAX) : static_cast<DWORD>(seconds) * 1000;
}

// A call's limit in milliseconds: the given seconds, or kCallLimitSeconds for 0 or less.
inline DWORD CallLimitMs(int seconds) { return SecondsMs(seconds, kCallLimitSeconds); }

// The relay's limits for a call of limitMs from now: the connection ends at the limit, and a
// server that sends past a budget is cut at once.
inline RelayLimits CallRelayLimits(DWORD limitMs) {
  RelayLimits limits;
  limits.connectMs = limitMs;
  limits.dueTick = GetTickCount64() + limitMs;
  limits.headBudget = kCallHeadBudget;
  limits.totalBudget = kCallTotalBudget;
  limits.cutOverBudget = true;
  limits.connections = kCallConnections;
  return limits;
}
