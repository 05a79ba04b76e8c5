#include "net/tls_twin.h"

#include <ws2tcpip.h>

#include <cstdlib>
#include <optional>

#include "app/shell/files.h"

namespace test {

TlsTwin::TlsTwin(uint16_t plainPort) {
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
  const std::string help = std::string(" (CTest starts it for these tests as the fixture tls_front; by hand: python3 "
                                       "tests/net/tls_front.py start ") + TLS_FRONT_STATE_LINUX + " " +
                           TLS_FRONT_CERT_LINUX + " " + TLS_FRONT_KEY_LINUX + ")";
  const std::string portFile = std::string(TLS_FRONT_STATE_DIR) + "\\port";
  const std::optional<ByteSet> text = ReadWholeFile(portFile);
  if (!text) {
    failure_ = "the tests' https front is not running: no " + portFile + help;
    return;
  }
  const int controlPort = std::atoi(std::string(text->begin(), text->end()).c_str());
  control_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<u_short>(controlPort));
  if (control_ == INVALID_SOCKET || connect(control_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    failure_ = "the tests' https front does not answer on 127.0.0.1:" + std::to_string(controlPort) + help;
    return;
  }
  const std::string request = "forward " + std::to_string(plainPort) + "\n";
  std::string answer;
  if (send(control_, request.data(), static_cast<int>(request.size()), 0) == static_cast<int>(request.size())) {
    char c;
    while (answer.size() < 16 && recv(control_, &c, 1, 0) == 1 && c != '\n') answer += c;
  }
  const int port = std::atoi(answer.c_str());
  if (port <= 0 || port > 65535) {
    failure_ = "the tests' https front gave no port for " + std::to_string(plainPort) + help;
    return;
  }
  port_ = static_cast<uint16_t>(port);
}

TlsTwin::~TlsTwin() {
  if (control_ != INVALID_SOCKET) closesocket(control_);
  WSACleanup();
}

}  // namespace test
