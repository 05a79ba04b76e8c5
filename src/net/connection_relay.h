#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// The program's one way to bound a connection to a server, so that it can leave the server at
// any moment. The platform's HTTP clients cannot be interrupted while they read a response's
// headers, read them without a total limit, and under Wine are not stopped by closing their
// handles from another thread: a server that sends header lines for ever, or trickles them,
// would hold the calling thread and grow the process without end. Every call therefore talks
// to its server through a relay of its own, a proxy on 127.0.0.1 that carries one connection
// to the one host and port it was made for (a CONNECT tunnel for https, whose bytes it never
// reads; a plain request otherwise; or, made for the user's proxy, whatever the client sends):
//
//   - until the client has read the response's headers (HeadRead), at most the head budget
//     comes from the server, and at most the total budget in all. Over the head budget the
//     relay holds the server's bytes (the client then waits until its own time-out, the due
//     tick or a stop); with cutOverBudget (a call) it cuts both connections when the client
//     has not said it has its headers within a second, and one byte past the total budget
//     cuts them at once;
//   - once stopped (Stop, or the stop condition holds), or its due tick has passed, both
//     connections close at once: the client's blocked call returns, nothing more is read from
//     the server, and the server's next sends fail;
//   - it listens on 127.0.0.1 only, takes one connection at a time (one in all unless told
//     more), and connects only to the host and port it was made for, whatever the client asks.
//
// Its thread holds only its sockets and a small buffer, and ends by itself; a name's
// resolution the system cannot interrupt is let run on it.

// What may come from the server before the download's response headers have been read: the
// TLS handshake's certificates and a head of any reasonable size.
inline constexpr uint64_t kRelayHeadBudget = 256 * 1024;

struct RelayLimits {
  uint32_t connectMs = 30000;  // accepting the client, its request, and the connect to the server
  uint64_t dueTick = UINT64_MAX;            // a GetTickCount64 tick at which both connections close
  uint64_t headBudget = kRelayHeadBudget;   // from the server before HeadRead
  uint64_t totalBudget = UINT64_MAX;        // from the server in all
  bool cutOverBudget = false;               // over a budget: cut, rather than hold the server's bytes
  bool toProxy = false;  // the host is the user's proxy: the client's requests go on as they are
  uint32_t connections = 1;  // taken one after another (a redirect to the same server)
};

class ConnectionRelay {
 public:
  // Listens at once. stopWhen, when given, is asked on the relay's thread every few tens of
  // milliseconds until the relay is destroyed; what it reads must outlive the relay.
  ConnectionRelay(const std::string& host, int port, const RelayLimits& limits, std::function<bool()> stopWhen = {});
  ~ConnectionRelay();  // closes both connections; the thread ends by itself
  ConnectionRelay(const ConnectionRelay&) = delete;
  ConnectionRelay& operator=(const ConnectionRelay&) = delete;

  // "127.0.0.1:port" for the client's proxy setting; empty when the relay could not start.
  std::wstring ProxyAddress() const;
  // The client has the response's headers: the body may flow, up to the total budget.
  void HeadRead();
  // Both connections close within a look (50 ms), from any thread.
  void Stop();
  // True once the relay cut the connection (a stop, the due tick, a budget): what the client
  // read from it may be incomplete, its headers too, and is to be dropped as a failure.
  bool Cut() const;

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
  uint16_t proxyPort_ = 0;
};
