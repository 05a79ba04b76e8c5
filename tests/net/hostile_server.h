#pragma once

#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Servers that misbehave on purpose, and the bounds a client's call against one must keep:
// it ends in its limit as a failure, the process stays small meanwhile, and once the call has
// given up the server can send no more than what the sockets' buffers hold.

namespace test {

// FatRedirects: three redirects, each with a head of 60,000 bytes, then an answer: each head is
// within a client's header cap, all three together are over a call's head budget, which counts
// over every hop. UnendedHead: "200 OK", a Content-Length of 100,000 and one more header line,
// then silence: a head without its blank line, which a time-out that cuts it may make look whole.
enum class Hostility { EndlessBody, EndlessHeaders, HeaderTrickle, Silence, NeverAccepts, FatRedirects, UnendedHead };
inline constexpr Hostility kEveryHostility[] = {Hostility::EndlessBody, Hostility::EndlessHeaders,
                                                Hostility::HeaderTrickle, Hostility::Silence,
                                                Hostility::NeverAccepts, Hostility::FatRedirects,
                                                Hostility::UnendedHead};

const char* NameOf(Hostility hostility);

// A server on 127.0.0.1 that answers every request in one hostile way, counting the bytes it
// manages to send. NeverAccepts fills its listen queue, so that a further connect is never
// completed.
class HostileServer {
 public:
  explicit HostileServer(Hostility hostility);
  ~HostileServer();
  HostileServer(const HostileServer&) = delete;
  HostileServer& operator=(const HostileServer&) = delete;

  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  uint16_t Port() const { return port_; }
  unsigned long long BytesSent() const { return sent_.load(); }
  int Requests() const { return requests_.load(); }
  // No connection of this server is open any more: each ended on the client's side.
  bool AllConnectionsEnded() const;

 private:
  void Accept();
  bool Send(SOCKET client, const std::string& data);
  bool Pause(DWORD ms) const;
  void Serve(SOCKET client);

  Hostility hostility_;
  SOCKET listener_ = INVALID_SOCKET;
  uint16_t port_ = 0;
  HANDLE stopping_ = nullptr;
  std::thread acceptor_;
  std::vector<std::thread> workers_;
  std::vector<SOCKET> fillers_;
  mutable std::mutex mutex_;
  std::vector<SOCKET> open_;
  std::atomic<unsigned long long> sent_{0};
  std::atomic<int> requests_{0};
};

// What one call did: its time, how far the working set rose above its level before the
// call, whether it failed, and what the server sent after the call had returned.
struct Outcome {
  ULONGLONG elapsedMs = 0;
  std::size_t growth = 0;
  bool failed = false;
  unsigned long long sentAfter = 0;
  bool serverLetGo = false;
};

// How far the working set rose above its level before the call, while the call ran.
std::size_t PeakGrowth(const std::function<void()>& call);

// One call against the server; call answers whether it failed.
Outcome Measure(HostileServer& server, const std::function<bool()>& call);

// The working set a call rises by against a server that answers it at once, once what the
// first call loads is loaded (the hostile calls come after it): the least of a few.
std::size_t NormalGrowth(const std::function<void()>& call);

// The bounds: the growth of the same call against a server that answers at once, plus the body
// cap, the relay's buffers and thread, and the hostile server's threads (some 3 MB here for a
// server that sends nothing); what the sockets' buffers of a loopback connection can hold.
inline constexpr std::size_t kGrowthOverNormal = 6 << 20;
inline constexpr unsigned long long kSentAfterBound = 8ull << 20;
// The time a cut takes to act beyond a call's limit.
inline constexpr ULONGLONG kCutSlackMs = 1500;

// The outcome's line of the run's output.
void PrintOutcome(const std::string& what, const Outcome& outcome);
// Checks the outcome against the bounds (gtest expectations, each naming what).
void ExpectWithinBounds(const std::string& what, const Outcome& outcome, bool shouldFail, ULONGLONG timeBoundMs,
                        std::size_t normalGrowth);

// The three clients as the hostile tables call them.
enum class Client { WinHttp, Com, WinInet };
const char* NameOf(Client client);

// One call of the client with that limit; true when it failed as a failed request (nothing
// kept). The automation object sends a HEAD: under Wine a GET through it whose connection
// fails in the headers never ends (the object's body loop takes the failed receive for 4 GB
// to come, and its buffer's size, doubled until it is enough, overflows). timeoutSeconds, when
// not 0, is the call's own time-out of each phase (WinINet's call has none but its limit).
bool CallFails(Client client, const std::string& url, int limitSeconds, int timeoutSeconds = 0);

}  // namespace test
