#include "net/local_http_server.h"

#include <ws2tcpip.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace test {
namespace {

char Fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Fold(x) == Fold(y); });
}

std::string Trim(std::string_view text) {
  const std::size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string_view::npos) return {};
  return std::string(text.substr(begin, text.find_last_not_of(" \t") - begin + 1));
}

bool SendAll(SOCKET socket, const char* data, std::size_t size, std::atomic<uint64_t>& counted) {
  while (size > 0) {
    const int sent = send(socket, data, static_cast<int>(std::min<std::size_t>(size, 1 << 20)), 0);
    if (sent <= 0) return false;
    counted += static_cast<uint64_t>(sent);
    data += sent;
    size -= static_cast<std::size_t>(sent);
  }
  return true;
}

// Reads the request: its head up to the empty line, then the body its Content-Length gives.
bool ReadRequest(SOCKET socket, HttpExchange& exchange) {
  std::string data;
  std::size_t headEnd;
  char buffer[8192];
  while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
    if (data.size() > (1 << 20)) return false;
    const int got = recv(socket, buffer, sizeof buffer, 0);
    if (got <= 0) return false;
    data.append(buffer, static_cast<std::size_t>(got));
  }
  const std::string head = data.substr(0, headEnd);
  std::size_t lineEnd = head.find("\r\n");
  const std::string requestLine = head.substr(0, lineEnd);
  const std::size_t first = requestLine.find(' '), last = requestLine.rfind(' ');
  if (first == std::string::npos || last == first) return false;
  exchange.method = requestLine.substr(0, first);
  exchange.target = requestLine.substr(first + 1, last - first - 1);
  exchange.version = requestLine.substr(last + 1);
  while (lineEnd != std::string::npos) {
    const std::size_t start = lineEnd + 2;
    lineEnd = head.find("\r\n", start);
    const std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
    const std::size_t colon = line.find(':');
    if (colon != std::string::npos) exchange.headers.emplace_back(line.substr(0, colon), Trim(line.substr(colon + 1)));
  }
  exchange.body = data.substr(headEnd + 4);
  const std::string length = exchange.Header("Content-Length");
  const std::size_t wanted = length.empty() ? 0 : std::stoul(length);
  while (exchange.body.size() < wanted) {
    const int got = recv(socket, buffer, sizeof buffer, 0);
    if (got <= 0) return false;
    exchange.body.append(buffer, static_cast<std::size_t>(got));
  }
  return true;
}

}  // namespace

std::string HttpExchange::Header(std::string_view name) const {
  for (const auto& [key, value] : headers)
    if (SameName(key, name)) return value;
  return {};
}

int HttpExchange::HeaderCount(std::string_view name) const {
  return static_cast<int>(std::count_if(headers.begin(), headers.end(), [&](const auto& h) { return SameName(h.first, name); }));
}

HttpReply HttpReply::Text(std::string body, std::string contentType) {
  HttpReply reply;
  reply.body = std::move(body);
  reply.headers.emplace_back("Content-Type", std::move(contentType));
  return reply;
}

std::string HttpDateNow() {
  SYSTEMTIME now;
  GetSystemTime(&now);
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char text[64];
  std::snprintf(text, sizeof text, "%s, %02u %s %04u %02u:%02u:%02u GMT", kDays[now.wDayOfWeek], now.wDay,
                kMonths[now.wMonth - 1], now.wYear, now.wHour, now.wMinute, now.wSecond);
  return text;
}

SOCKET ListenOnLoopback(int backlog, uint16_t& port) {
  WSADATA data;
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return INVALID_SOCKET;
  SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (listener == INVALID_SOCKET) return INVALID_SOCKET;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int size = sizeof address;
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, backlog) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    closesocket(listener);
    return INVALID_SOCKET;
  }
  port = ntohs(address.sin_port);
  return listener;
}

LocalHttpServer::LocalHttpServer(HttpHandler handler) : handler_(std::move(handler)) {
  stopping_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  listener_ = ListenOnLoopback(SOMAXCONN, port_);
  if (listener_ == INVALID_SOCKET) return;
  acceptor_ = std::thread([this] { AcceptLoop(); });
}

LocalHttpServer::~LocalHttpServer() {
  if (stopping_) SetEvent(stopping_);
  if (listener_ != INVALID_SOCKET) {
    closesocket(listener_);
    acceptor_.join();
  }
  std::vector<std::thread> workers;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (SOCKET client : clients_) shutdown(client, SD_BOTH);
    workers.swap(workers_);
  }
  for (std::thread& worker : workers) worker.join();
  if (stopping_) CloseHandle(stopping_);
  WSACleanup();
}

std::string LocalHttpServer::Url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

std::vector<HttpExchange> LocalHttpServer::Exchanges() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return exchanges_;
}

std::size_t LocalHttpServer::OpenConnections() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return clients_.size();
}

void LocalHttpServer::CutConnections() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (SOCKET client : clients_) shutdown(client, SD_BOTH);
}

bool LocalHttpServer::Pause(DWORD ms) const { return ms == 0 || WaitForSingleObject(stopping_, ms) == WAIT_TIMEOUT; }

void LocalHttpServer::AcceptLoop() {
  for (;;) {
    const SOCKET client = accept(listener_, nullptr, nullptr);
    if (client == INVALID_SOCKET) return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (WaitForSingleObject(stopping_, 0) == WAIT_OBJECT_0) {
      closesocket(client);
      return;
    }
    clients_.push_back(client);
    workers_.emplace_back([this, client] { Serve(client); });
  }
}

void LocalHttpServer::Serve(SOCKET client) {
  HttpExchange exchange;
  if (ReadRequest(client, exchange)) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      exchanges_.push_back(exchange);
    }
    const HttpReply reply = handler_(exchange);
    const auto SendAll = [this](SOCKET socket, const char* data, std::size_t size) {
      return test::SendAll(socket, data, size, bytesSent_);
    };
    if (reply.headFloodLine != 0) {
      std::string flood = "HTTP/1.1 200 OK\r\n";
      if (reply.headFloodLine == std::string::npos) {
        flood += "X-Flood: ";
        for (bool open = SendAll(client, flood.data(), flood.size()); open;)
          open = SendAll(client, std::string(reply.pieceSize, 'a').c_str(), reply.pieceSize);
      } else {
        std::string lines;
        for (std::size_t n = 0; lines.size() < reply.pieceSize; ++n) {
          const std::string start = "X-Flood-" + std::to_string(n) + ": ";
          lines += start + std::string(reply.headFloodLine > start.size() + 2 ? reply.headFloodLine - start.size() - 2 : 1, 'a') + "\r\n";
        }
        for (bool open = SendAll(client, flood.data(), flood.size()); open;) open = SendAll(client, lines.data(), lines.size());
      }
    } else if (reply.headTrickleMs != 0) {
      static constexpr char kStart[] = "HTTP/1.1 200 OK\r\nX-Trickle: ";
      for (bool open = SendAll(client, kStart, sizeof kStart - 1); open;)
        open = Pause(reply.headTrickleMs) && SendAll(client, "a", 1);
    } else if (Pause(reply.delayBeforeReplyMs)) {
      std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + reply.reason + "\r\n";
      for (const auto& [name, value] : reply.headers) head += name + ": " + value + "\r\n";
      if (reply.sendDate) head += "Date: " + HttpDateNow() + "\r\n";
      if (reply.contentLength) head += "Content-Length: " + *reply.contentLength + "\r\n";
      else if (reply.sendContentLength && !reply.chunked) head += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
      if (reply.chunked) head += "Transfer-Encoding: chunked\r\n";
      head += "Connection: close\r\n\r\n";
      if (reply.inOneSend && exchange.method != "HEAD") {
        head += reply.body;
        SendAll(client, head.data(), head.size());
        head.clear();
      }
      bool open = head.empty() || SendAll(client, head.data(), head.size());
      if (reply.inOneSend) open = false;
      if (exchange.method != "HEAD") {
        const std::size_t limit =
            reply.endless ? std::string::npos : std::min({reply.body.size(), reply.cutAfter, reply.silentAfter});
        const auto sendPiece = [&](const char* data, std::size_t size) {
          if (!reply.chunked) return SendAll(client, data, size);
          char length[24];
          std::snprintf(length, sizeof length, "%zx\r\n", size);
          return SendAll(client, length, std::strlen(length)) && SendAll(client, data, size) && SendAll(client, "\r\n", 2);
        };
        std::size_t sent = 0;
        while (open && sent < limit && !reply.body.empty()) {
          const std::size_t at = sent % reply.body.size();
          const std::size_t piece = std::min({reply.pieceSize, limit - sent, reply.body.size() - at});
          open = sendPiece(reply.body.data() + at, piece) && Pause(reply.pieceDelayMs);
          sent += piece;
        }
        if (open && reply.chunked && sent == reply.body.size()) SendAll(client, "0\r\n\r\n", 5);
        if (open && reply.silentAfter < reply.body.size()) Pause(INFINITE);
      }
    }
  }
  // An orderly end, so that the client reads everything sent before the close.
  shutdown(client, SD_SEND);
  char drain[256];
  DWORD timeout = 500;
  setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
  while (recv(client, drain, sizeof drain, 0) > 0) {
  }
  std::lock_guard<std::mutex> lock(mutex_);
  clients_.erase(std::find(clients_.begin(), clients_.end(), client));
  closesocket(client);
}

}  // namespace test
