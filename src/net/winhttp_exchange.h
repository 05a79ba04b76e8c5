#pragma once

#include <windows.h>
#include <winhttp.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "net/connection_relay.h"
#include "net/http_text.h"
#include "net/winhttp_library.h"

// One exchange of a WinHTTP hop through the call's relay (net/connection_relay.h): the one road
// by which the WinHTTP functions client (net/http_request.h) and the download
// (net/update_download.h) talk to a server. Each hop is a request of its own on a session that
// names the relay as its proxy, and the caller follows redirects itself; it adds only its own
// options, the reading of its body and its limits.
//
// Wine's WinHTTP takes a head cut off by a failed receive (its own time-out, a reset) for a
// whole one, with its read buffer's count broken: a read after it, or after any failed read,
// copies from past the buffer, and so does a request sent again on it (which drains first). So:
//   - the request's own time-outs stand behind the relay's limit (twice it and a second): the
//     relay, which the caller can ask whether it cut (ConnectionRelay::Cut), ends a silent server;
//   - a head is whole only when the raw headers WinHTTP keeps end with their blank line; no other
//     head is read from or answered;
//   - nothing is read after a failed read, and a body that ends short of its Content-Length (a
//     connection that ends early reads like the end of a body) is a failure.
//
// Every handle is opened, used and closed on the calling thread, which holds a WinHttpUse around
// them; the session outlives the exchange, and the relay outlives both.

// A session whose hops go through the relay at relayAddress ("127.0.0.1:port"); agent may be null.
WinHttpHandle OpenRelaySession(const wchar_t* agent, const std::wstring& relayAddress);

// Where a hop goes.
struct WinHttpHop {
  std::wstring host;
  INTERNET_PORT port = 0;
  std::wstring object;  // the path and query
  bool secure = false;
};

class WinHttpExchange {
 public:
  // The step that failed.
  enum class Failure { None, Connect, Request, Timeouts, Redirects, Send, NoResponse, Read };

  // Through the relay, whose limit for the hop is relayLimitMs. answered, when given, is asked
  // after every call that waited on the server: false ends the exchange (a limit of the
  // caller's), true is a sign of life.
  WinHttpExchange(ConnectionRelay& relay, DWORD relayLimitMs, std::function<bool()> answered = {});
  WinHttpExchange(const WinHttpExchange&) = delete;
  WinHttpExchange& operator=(const WinHttpExchange&) = delete;

  // The hop's connection and its request on the session, with the verb and the flags of
  // WinHttpOpenRequest (WINHTTP_FLAG_SECURE added for a secure hop); the request's own time-outs
  // behind the relay (ownTimeoutMs instead, when not 0: tests make it come first); WinHTTP's own
  // redirects off. The caller may then set options of its own on Request().
  bool Open(HINTERNET session, const WinHttpHop& hop, std::wstring_view verb, DWORD flags, DWORD ownTimeoutMs = 0);
  HINTERNET Request() const { return request_.get(); }

  // Sends the request with the headers and body, and receives the response's head, whole.
  // Behind a proxy, a 407 of its own is answered once more with the logged-on user's logon where
  // its scheme allows it (AnswerProxyWithLogon); otherwise the 407 is the response. False on a
  // failed step, a cut, a head that did not end, or answered saying so.
  bool Send(std::wstring_view headers, std::string_view body, bool behindProxy);

  // Once sent: the response's head (CR LF line ends, its blank line included), its status, one
  // of its headers as WinHTTP reads it, and its body's framing, whose announced length is 0 for
  // a response that has no body whatever its header says.
  const std::string& Head() const { return head_; }
  DWORD Status() const;
  std::string HeaderText(DWORD query) const;
  const BodyLength& Length() const { return length_; }

  // The body's next piece, at most size bytes and no further than its announced length (a
  // server may send more on a connection it closes); read is 0 once the body has ended. False on
  // a failed read, a cut, answered saying so, or a body that ended short of its length; nothing
  // is read after a false.
  bool Read(void* into, DWORD size, DWORD& read);

  Failure Failed() const { return failed_; }

 private:
  bool Fail(Failure failure);
  // After a call that waited on the server: false when it is not to go on.
  bool Waited();
  bool SendOnce(std::wstring_view headers, std::string_view body);

  ConnectionRelay& relay_;
  DWORD relayLimitMs_;
  std::function<bool()> answered_;
  std::wstring verb_;
  WinHttpHandle connection_, request_;  // the request closes first
  std::string head_;
  BodyLength length_;
  uint64_t received_ = 0;
  Failure failed_ = Failure::None;
};
