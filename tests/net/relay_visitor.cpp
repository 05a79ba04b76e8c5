// Another process on the machine that finds a call's relay port: it asks to be carried to a
// canary server three ways (a tunnel, an absolute target, a path with the canary as its Host)
// and prints, one line each, what came back.
//   relay_visitor <relay port> <canary port>

#include <winsock2.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// What the relay answered to the request: the first line, or "closed" when nothing came.
std::string Visit(u_short relayPort, const std::string& request) {
  const SOCKET client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  DWORD timeout = 3000;
  setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(relayPort);
  std::string received;
  if (connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      send(client, request.data(), static_cast<int>(request.size()), 0) > 0) {
    char piece[4096];
    for (int got; received.find("\r\n") == std::string::npos && (got = recv(client, piece, sizeof piece, 0)) > 0;)
      received.append(piece, static_cast<std::size_t>(got));
  }
  closesocket(client);
  return received.empty() ? "closed" : received.substr(0, received.find("\r\n"));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
  const auto relayPort = static_cast<u_short>(std::atoi(argv[1]));
  const std::string canary = std::string("127.0.0.1:") + argv[2];
  std::printf("tunnel: %s\n", Visit(relayPort, "CONNECT " + canary + " HTTP/1.1\r\nHost: " + canary + "\r\n\r\n").c_str());
  std::printf("absolute: %s\n",
              Visit(relayPort, "GET http://" + canary + "/absolute HTTP/1.1\r\nHost: " + canary + "\r\n\r\n").c_str());
  std::printf("host: %s\n", Visit(relayPort, "GET /host HTTP/1.1\r\nHost: " + canary + "\r\n\r\n").c_str());
  WSACleanup();
  return 0;
}
