#pragma once

#include <cstdint>
#include <memory>
#include <string>

// The download's own way to the server, so that the program can leave a server at any moment.
// The platform's HTTP client cannot be interrupted while it reads a response's headers, and
// reads them without a total limit: a server that sends header lines for ever would hold its
// thread and grow the process without end. The download therefore talks to the server through
// this relay, a proxy on 127.0.0.1 that carries its one connection to the one server it was
// made for (a CONNECT tunnel for https, whose bytes it never reads; a plain request otherwise):
//
//   - until the client has the response's headers, at most kRelayHeadBudget bytes come from
//     the server (a longer head leaves the client waiting until its receive time-out);
//   - once the control is abandoned (a close, a limit, a failure), or its due tick has passed,
//     both connections close at once: the client's blocked call returns, and nothing more is
//     read from the server;
//   - it connects only to the host and port it was made for, whatever the client asks.
//
// Its thread holds only its sockets and ends by itself; a name's resolution the system cannot
// interrupt is let run on it.

class DownloadControl;

// What may come from the server before the response's headers have been read: the TLS
// handshake's certificates and a head of any reasonable size.
inline constexpr uint64_t kRelayHeadBudget = 256 * 1024;

class DownloadRelay {
 public:
  // Listens at once; the control must outlive the relay's thread (the download's caller keeps
  // it past the download), and connectMs bounds the connect to the server.
  DownloadRelay(const std::string& host, int port, DownloadControl& control, uint32_t connectMs);
  ~DownloadRelay();  // closes both connections; the thread ends by itself
  DownloadRelay(const DownloadRelay&) = delete;
  DownloadRelay& operator=(const DownloadRelay&) = delete;

  // "127.0.0.1:port" for the client's proxy setting; empty when the relay could not start.
  std::wstring ProxyAddress() const;
  // The client has the response's headers: the body may flow.
  void HeadRead();

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
  uint16_t proxyPort_ = 0;
};
