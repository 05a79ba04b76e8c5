#include <winsock2.h>
#include <ws2tcpip.h>

#include "net/call_deadline.h"

#include <psapi.h>

#include <climits>

namespace {

// The socket functions, taken from the library when it is already loaded: a process that
// has not loaded it has no socket to cut, and the program gains no import for them.
struct SocketFunctions {
  decltype(&::getsockopt) getOption = nullptr;
  decltype(&::getpeername) peerName = nullptr;
  decltype(&::shutdown) shutDown = nullptr;
};

template <typename Function>
Function Find(HMODULE library, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

bool LoadSocketFunctions(SocketFunctions& functions) {
  const HMODULE library = GetModuleHandleW(L"ws2_32.dll");
  if (!library) return false;
  functions.getOption = Find<decltype(&::getsockopt)>(library, "getsockopt");
  functions.peerName = Find<decltype(&::getpeername)>(library, "getpeername");
  functions.shutDown = Find<decltype(&::shutdown)>(library, "shutdown");
  return functions.getOption && functions.peerName && functions.shutDown;
}

// A port as it is stored in an address: most significant byte first. Read by hand, as the
// library's conversion would be an import.
uint16_t PortOf(const u_short& stored) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(&stored);
  return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
}

uint16_t PeerPort(const sockaddr_storage& peer) {
  if (peer.ss_family == AF_INET) return PortOf(reinterpret_cast<const sockaddr_in&>(peer).sin_port);
  if (peer.ss_family == AF_INET6) return PortOf(reinterpret_cast<const sockaddr_in6&>(peer).sin6_port);
  return 0;
}

// The process's private memory: what a read grows, and not the libraries a first call maps.
std::size_t ProcessSize() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
  return counters.PagefileUsage;
}

// Handle values are multiples of 4; a small process's stay far below this.
constexpr uintptr_t kHighestHandle = 0x10000;
// How often the clock looks at the time and the process's size; after a cut, it cuts again
// at each look, for a connection the call opens after it.
constexpr DWORD kTickMs = 100;

}  // namespace

int ShutDownConnectionsTo(uint16_t peerPort, bool connecting) {
  SocketFunctions functions;
  if (peerPort == 0 || !LoadSocketFunctions(functions)) return 0;
  int cut = 0;
  for (uintptr_t value = 4; value < kHighestHandle; value += 4) {
    const auto socket = static_cast<SOCKET>(value);
    int type = 0, size = sizeof type;
    if (functions.getOption(socket, SOL_SOCKET, SO_TYPE, reinterpret_cast<char*>(&type), &size) != 0 ||
        type != SOCK_STREAM)
      continue;
    sockaddr_storage peer{};
    int peerSize = sizeof peer;
    if (functions.peerName(socket, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0) {
      // Not connected: a listener, or a connect still under way, which has no peer to tell
      // whose it is; WinINet under Wine connects blocking, whatever time-out it was given.
      BOOL listening = FALSE;
      int listeningSize = sizeof listening;
      if (connecting && functions.getOption(socket, SOL_SOCKET, SO_ACCEPTCONN, reinterpret_cast<char*>(&listening),
                                            &listeningSize) == 0 &&
          !listening && CancelIoEx(reinterpret_cast<HANDLE>(socket), nullptr))
        ++cut;
      continue;
    }
    if (PeerPort(peer) != peerPort) continue;
    // Under Wine a receive already waiting is not ended by the shutdown (only the next one
    // is): it is cancelled.
    if (functions.shutDown(socket, SD_BOTH) == 0) ++cut;
    CancelIoEx(reinterpret_cast<HANDLE>(socket), nullptr);
  }
  return cut;
}

DWORD CallLimitMs(int seconds) {
  if (seconds <= 0) seconds = kCallLimitSeconds;
  return seconds >= INT_MAX / 1000 ? static_cast<DWORD>(INT_MAX) : static_cast<DWORD>(seconds) * 1000;
}

CallDeadline::CallDeadline(DWORD limitMs, uint16_t peerPort)
    : port_(peerPort), endsAt_(GetTickCount64() + limitMs), startSize_(ProcessSize()) {
  if (!CreateTimerQueueTimer(&timer_, nullptr, &CallDeadline::Tick, this, kTickMs, kTickMs, WT_EXECUTELONGFUNCTION))
    timer_ = nullptr;
}

CallDeadline::~CallDeadline() {
  // INVALID_HANDLE_VALUE: returns only once a running tick has ended.
  if (timer_) DeleteTimerQueueTimer(nullptr, timer_, INVALID_HANDLE_VALUE);
}

void CallDeadline::GiveUp() { Cut(); }

void CallDeadline::Cut() {
  expired_ = true;
  ShutDownConnectionsTo(port_, timeUp_);
}

void CALLBACK CallDeadline::Tick(void* parameter, BOOLEAN) {
  auto* deadline = static_cast<CallDeadline*>(parameter);
  if (GetTickCount64() >= deadline->endsAt_) deadline->timeUp_ = true;
  if (deadline->expired_ || deadline->timeUp_ || ProcessSize() > deadline->startSize_ + kCallGrowthLimit)
    deadline->Cut();
}
