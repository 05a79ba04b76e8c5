#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The program's one way to bound a client's connections to servers, so that it can leave them
// at any moment. The platform's HTTP clients cannot be interrupted while they read a
// response's headers, read them without a total limit, and under Wine are not stopped by
// closing their handles from another thread: a server that sends header lines for ever, or
// trickles them, would hold the calling thread and grow the process without end. Every call
// therefore names a relay of its own as its proxy: a port on 127.0.0.1 that carries every
// connection the client opens during the call, at once or in turn. It carries them only to the
// server of the hop the client is on: the one it is made for, then each hop the client names
// with Aim before it goes there (the clients follow redirects themselves); once another is
// named, an earlier hop's server is refused unless named again. Any other request closes its
// connection at once, so another process that finds the port is carried nowhere else:
//
//   - a CONNECT is a tunnel to its target, whose bytes the relay never reads;
//   - a request with an absolute target goes to that host and port, its target made a path
//     (the form a server expects), its Host as the client wrote it;
//   - a request with a path goes to the client's hop, whatever its Host says; a Host that names
//     the relay (a client that takes the relay for its server), or none, becomes the hop's;
//   - a client that starts TLS without a CONNECT (a proxy and a server of the same host text)
//     is tunnelled to its hop;
//   - made for the user's proxy, the relay passes every request on to the proxy as it is, once
//     its head has named the hop's server, and a tunnel's bytes once the client's TLS begins.
//     It takes a connection only when its client is to open one: one for each hop named (before
//     a request for it has gone), and one after a connection that ends before the head has
//     come (a proxy that asks who the user is may end it). The owner of a connection cannot be
//     read under Wine, so the one taken goes to whoever connects first in the moments after a
//     hop is named: another process that connects just then is carried through the user's
//     proxy to that hop's server, and the client's own connection is refused.
//
// A name is tried at each of its addresses in turn, IPv6 and IPv4, within the connect limit.
// The relay connects to its first hop (or the proxy) as soon as it is made, so that the client's
// first request there does not wait for a connect; a connection on which that server speaks or
// ends before a request comes is closed unused, and the request connects anew.
// A connection that carries a second request to another server is connected there anew: no
// request is answered by a server it did not name. The call's limits count across all its
// connections:
//
//   - until the client has read the response's headers (HeadRead), at most the head budget
//     comes from the servers, and at most the total budget in all. Over the head budget the
//     relay holds the servers' bytes (the client then waits until its own time-out, the due
//     tick or a stop); with cutOverBudget (a call) it cuts every connection when the client
//     has not said it has its headers within a second, and one byte past the total budget
//     cuts them at once;
//   - once stopped (Stop, or the stop condition holds), its due tick passed, or nothing carried
//     for its quiet time, every connection closes at once: the client's blocked call returns,
//     nothing more is read from a server, and a server's next sends fail;
//   - it listens on loopback addresses only (127.0.0.1, and those AddressAt asks for), takes at
//     most `connections` connections, and none once the call is over.
//
// One thread of the process carries every relay's connections; it ends by itself when no
// relay has been alive for a moment, and a relay's port is used again by a later call (a
// client's kept-alive connection to it then finds it closed). A name's resolution, which the
// system cannot interrupt, runs on a thread of its own that ends by itself.

// What may come from the server before the download's response headers have been read: the
// TLS handshake's certificates and a head of any reasonable size.
inline constexpr uint64_t kRelayHeadBudget = 256 * 1024;

struct RelayLimits {
  uint32_t connectMs = 30000;  // a connection's request head, and each connect to a server
  uint64_t dueTick = UINT64_MAX;            // a GetTickCount64 tick at which every connection closes
  // Nothing carried for this long (no byte from the client or a server, no connection made or
  // reached) closes every connection, as the due tick does: a call's time-out of each phase.
  uint32_t quietMs = UINT32_MAX;
  uint64_t headBudget = kRelayHeadBudget;   // from the servers before HeadRead
  uint64_t totalBudget = UINT64_MAX;        // from the servers in all
  bool cutOverBudget = false;               // over a budget: cut, rather than hold the servers' bytes
  bool toProxy = false;  // the host is the user's proxy: the client's bytes go on as they are
  uint32_t connections = 1;  // taken in all, at once or in turn
};

class ConnectionRelay {
 public:
  // Listens at once, for a client sent to host:port, or, with limits.toProxy, through the proxy
  // at host:port to the servers named with Aim. stopWhen, when given, is asked on the relay's
  // thread every few tens of milliseconds until the relay is destroyed; what it reads must
  // outlive the relay.
  ConnectionRelay(const std::string& host, int port, const RelayLimits& limits, std::function<bool()> stopWhen = {});
  // Every connection of the relay closes at once; nothing more is read from a server.
  ~ConnectionRelay();
  ConnectionRelay(const ConnectionRelay&) = delete;
  ConnectionRelay& operator=(const ConnectionRelay&) = delete;

  // "127.0.0.1:port" for the client's proxy setting; empty when the relay could not start.
  std::wstring ProxyAddress() const;
  // The relay's address at another loopback address (127.0.0.0/8), for a client that takes the
  // relay for its server and keeps servers apart by the address it sends to: "a.b.c.d:port",
  // or empty when the relay cannot listen there.
  std::wstring AddressAt(const std::string& loopbackAddress);
  // The client's next hop: from now on requests go to its server only (those that name the
  // relay, and TLS started straight at it, included), an earlier hop's refused. Before the hop
  // connects: made for the proxy, the relay then takes the hop's connection.
  void Aim(const std::string& host, int port);
  // The client has the response's headers: the body may flow, up to the total budget.
  void HeadRead();
  // Every connection closes at once, from any thread.
  void Stop();
  // True once the relay cut the connections (a stop, the due tick, a budget): what the client
  // read from them may be incomplete, its headers too, and is to be dropped as a failure.
  bool Cut() const;

  struct Call;

 private:
  std::shared_ptr<Call> call_;
  uint16_t proxyPort_ = 0;
};

// For tests: a name's addresses (numeric texts, tried in their order) in place of the system's
// lookup; an empty function gives the system's back. Set while no relay is alive.
using RelayNameLookup = std::function<std::vector<std::string>(const std::string& name)>;
void SetRelayNameLookupForTesting(RelayNameLookup lookup);
// For tests: the ports the live relays of this process listen on.
std::vector<uint16_t> LiveRelayPortsForTesting();
// For tests: where the live relays of this process listen, "a.b.c.d:port" each.
std::vector<std::string> LiveRelayAddressesForTesting();
