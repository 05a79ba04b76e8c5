#pragma once

#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace test {

// One request as the server received it.
struct HttpExchange {
  std::string method, target, version;
  std::vector<std::pair<std::string, std::string>> headers;  // in their order, names as sent
  std::string body;

  // The value of the first header of that name (any case); empty without one.
  std::string Header(std::string_view name) const;
  int HeaderCount(std::string_view name) const;
};

// What the server answers, and how.
struct HttpReply {
  int status = 200;
  std::string reason = "OK";
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  bool sendContentLength = true;  // else the end of the connection ends the body
  bool sendDate = true;
  std::size_t cutAfter = std::string::npos;  // the connection ends after this many body bytes
  std::size_t pieceSize = 1 << 16;
  DWORD pieceDelayMs = 0;        // a slow server
  DWORD delayBeforeReplyMs = 0;  // a silent one
  // After this many body bytes the server falls silent, the connection held open.
  std::size_t silentAfter = std::string::npos;
  bool endless = false;  // the body again and again until the client leaves
  bool chunked = false;  // Transfer-Encoding: chunked, a chunk for each piece; no Content-Length
  bool inOneSend = false;  // the head and the whole body in one send
  std::optional<std::string> contentLength;  // sent as the Content-Length, whatever the body is
  // The head never ends: after the status line, one byte of a header every this many ms.
  DWORD headTrickleMs = 0;
  // The head never ends, as fast as the client reads: header lines of this many bytes, or one
  // endless line for npos.
  std::size_t headFloodLine = 0;

  static HttpReply Text(std::string body, std::string contentType = "text/plain");
};

using HttpHandler = std::function<HttpReply(const HttpExchange&)>;

// A plain HTTP server on 127.0.0.1 at a free port, in the test's own process: each
// connection gets one reply and is closed. Stopped (its connections cut) with the object.
class LocalHttpServer {
 public:
  explicit LocalHttpServer(HttpHandler handler);
  ~LocalHttpServer();
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  bool Running() const { return listener_ != INVALID_SOCKET; }
  uint16_t Port() const { return port_; }
  // "http://127.0.0.1:port" followed by the path.
  std::string Url(std::string_view path = "") const;
  std::vector<HttpExchange> Exchanges() const;
  // Ends every open connection at once, as the server's stop does; safe from any thread.
  void CutConnections();
  // Every byte sent on every connection so far, heads included.
  uint64_t BytesSent() const { return bytesSent_; }
  // Connections still being served: a client that has left ends its connection at the
  // server's next send.
  std::size_t OpenConnections() const;

 private:
  void AcceptLoop();
  void Serve(SOCKET client);
  bool Pause(DWORD ms) const;  // false when the server stops meanwhile

  HttpHandler handler_;
  SOCKET listener_ = INVALID_SOCKET;
  uint16_t port_ = 0;
  HANDLE stopping_ = nullptr;
  std::thread acceptor_;
  mutable std::mutex mutex_;
  std::vector<std::thread> workers_;
  std::vector<SOCKET> clients_;
  std::vector<HttpExchange> exchanges_;
  std::atomic<uint64_t> bytesSent_{0};
};

// A socket listening on 127.0.0.1 at a free port, with that port; INVALID_SOCKET when none.
// Winsock is started for the caller (each start is ended by the process's end).
SOCKET ListenOnLoopback(int backlog, uint16_t& port);

// The system clock as an HTTP date (RFC 1123).
std::string HttpDateNow();

// Cuts the server's connections unless released first: a client held by a server must not keep
// a test from ending, whatever the code under test does.
class ServerGuard {
 public:
  ServerGuard(LocalHttpServer& server, DWORD ms)
      : released_(CreateEventW(nullptr, TRUE, FALSE, nullptr)), thread_([this, &server, ms] {
          if (WaitForSingleObject(released_, ms) == WAIT_TIMEOUT) server.CutConnections();
        }) {}
  ~ServerGuard() {
    SetEvent(released_);
    thread_.join();
    CloseHandle(released_);
  }
  ServerGuard(const ServerGuard&) = delete;
  ServerGuard& operator=(const ServerGuard&) = delete;

 private:
  HANDLE released_;
  std::thread thread_;
};

}  // namespace test
