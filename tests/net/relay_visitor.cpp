// Another process on the machine that finds where a call's relay listens: it asks to be carried
// to each server named on its command line three ways (a tunnel, an absolute target, a path with
// the server as its Host) and prints, one line each, what came back.
//   relay_visitor <relay address:port> <server port on 127.0.0.1>...
// prints "tunnel to 127.0.0.1:<port>: <first line of the answer, or closed>", then "absolute
// to ..." and "host ...".

#include <winsock2.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// What the relay answered to the request: the first line, or "closed" when nothing came.
std::string Visit(const sockaddr_in& relay, const std::string& request) {
  const SOCKET client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  DWORD timeout = 3000;
  setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
  std::string received;
  if (connect(client, reinterpret_cast<const sockaddr*>(&relay), sizeof relay) == 0 &&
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
  if (argc < 3) return 2;
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
  const std::string where = argv[1];
  const std::size_t colon = where.find(':');
  if (colon == std::string::npos) return 2;
  sockaddr_in relay{};
  relay.sin_family = AF_INET;
  relay.sin_addr.s_addr = inet_addr(where.substr(0, colon).c_str());
  relay.sin_port = htons(static_cast<u_short>(std::atoi(where.c_str() + colon + 1)));
  for (int i = 2; i < argc; ++i) {
    const std::string server = std::string("127.0.0.1:") + argv[i];
    std::printf("tunnel to %s: %s\n", server.c_str(),
                Visit(relay, "CONNECT " + server + " HTTP/1.1\r\nHost: " + server + "\r\n\r\n").c_str());
    std::printf("absolute to %s: %s\n", server.c_str(),
                Visit(relay, "GET http://" + server + "/absolute HTTP/1.1\r\nHost: " + server + "\r\n\r\n").c_str());
    std::printf("host %s: %s\n", server.c_str(),
                Visit(relay, "GET /host HTTP/1.1\r\nHost: " + server + "\r\n\r\n").c_str());
  }
  WSACleanup();
  return 0;
}
