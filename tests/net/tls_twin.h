#pragma once

#include <winsock2.h>

#include <cstdint>
#include <string>

namespace test {

// An https port of the tests' TLS front (tests/net/tls_front.py, which CTest starts for the
// tests that need it): each connection to it is taken with TLS and forwarded, decrypted, to a
// plain port on 127.0.0.1, so that every plain test server gets an https twin. Its certificate
// names localhost and 127.0.0.1 and comes under the tests' root, which TrustTestRoot trusts in
// the tests' prefix. The port and its connections end with the object.
class TlsTwin {
 public:
  explicit TlsTwin(uint16_t plainPort);
  ~TlsTwin();
  TlsTwin(const TlsTwin&) = delete;
  TlsTwin& operator=(const TlsTwin&) = delete;

  bool Running() const { return port_ != 0; }
  uint16_t Port() const { return port_; }
  // Why there is no port: what was missing, and how the front is started.
  const std::string& Failure() const { return failure_; }

 private:
  SOCKET control_ = INVALID_SOCKET;
  uint16_t port_ = 0;
  std::string failure_;
};

}  // namespace test
