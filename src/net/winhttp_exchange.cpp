#include "net/winhttp_exchange.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <utility>

#include "app/shell/text.h"
#include "net/user_proxy.h"

namespace {

std::string QueryText(HINTERNET request, DWORD query) {
  DWORD size = 0;
  WinHttp().queryHeaders(request, query, WINHTTP_HEADER_NAME_BY_INDEX, nullptr, &size, WINHTTP_NO_HEADER_INDEX);
  if (size == 0) return {};
  std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
  if (!WinHttp().queryHeaders(request, query, WINHTTP_HEADER_NAME_BY_INDEX, text.data(), &size, WINHTTP_NO_HEADER_INDEX))
    return {};
  text.resize(std::min<std::size_t>(text.find(L'\0'), size / sizeof(wchar_t)));
  return FromWide(text);
}

// The head as the request holds it ends with its blank line only when it was received whole.
bool HeadEnded(const std::string& head) {
  return head.size() >= 4 && head.compare(head.size() - 4, 4, "\r\n\r\n") == 0;
}

}  // namespace

WinHttpHandle OpenRelaySession(const wchar_t* agent, const std::wstring& relayAddress) {
  return WinHttpHandle(
      WinHttp().open(agent, WINHTTP_ACCESS_TYPE_NAMED_PROXY, relayAddress.c_str(), WINHTTP_NO_PROXY_BYPASS, 0));
}

WinHttpExchange::WinHttpExchange(ConnectionRelay& relay, DWORD relayLimitMs, std::function<bool()> answered)
    : relay_(relay), relayLimitMs_(relayLimitMs), answered_(std::move(answered)) {}

bool WinHttpExchange::Fail(Failure failure) {
  if (failed_ == Failure::None) failed_ = failure;
  return false;
}

bool WinHttpExchange::Waited() { return !relay_.Cut() && (!answered_ || answered_()); }

bool WinHttpExchange::Open(HINTERNET session, const WinHttpHop& hop, std::wstring_view verb, DWORD flags,
                           DWORD ownTimeoutMs) {
  verb_ = verb;
  connection_.Reset(WinHttp().connect(session, hop.host.c_str(), hop.port, 0));
  if (!connection_) return Fail(Failure::Connect);
  request_.Reset(WinHttp().openRequest(connection_.get(), verb_.c_str(), hop.object.c_str(), nullptr, WINHTTP_NO_REFERER,
                                       WINHTTP_DEFAULT_ACCEPT_TYPES, flags | (hop.secure ? WINHTTP_FLAG_SECURE : 0)));
  if (!request_) return Fail(Failure::Request);
  // Each wait is bounded, the connect included, behind the relay's limit. Set on the request:
  // some implementations ignore the session's, and a wait for the response's headers has a
  // time-out of its own in some.
  DWORD timeout =
      ownTimeoutMs ? ownTimeoutMs : static_cast<DWORD>(std::min<uint64_t>(uint64_t{relayLimitMs_} * 2 + 1000, INT_MAX));
  timeout = std::min<DWORD>(timeout, INT_MAX);
  const int each = static_cast<int>(timeout);
  if (!WinHttp().setTimeouts(request_.get(), each, each, each, each) ||
      !WinHttp().setOption(request_.get(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &timeout, sizeof timeout))
    return Fail(Failure::Timeouts);
  // The caller follows redirects itself, each hop a request of its own: Wine's WinHTTP, following
  // them, drains each redirect's body, and a cut there read freed memory.
  DWORD redirects = WINHTTP_DISABLE_REDIRECTS;
  if (!WinHttp().setOption(request_.get(), WINHTTP_OPTION_DISABLE_FEATURE, &redirects, sizeof redirects))
    return Fail(Failure::Redirects);
  return true;
}

bool WinHttpExchange::SendOnce(std::wstring_view headers, std::string_view body) {
  const auto bodySize = static_cast<DWORD>(body.size());
  if (!WinHttp().sendRequest(request_.get(), headers.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : headers.data(),
                             static_cast<DWORD>(headers.size()),
                             bodySize ? const_cast<char*>(body.data()) : WINHTTP_NO_REQUEST_DATA, bodySize, bodySize, 0))
    return Fail(Failure::Send);
  if (!Waited() || !WinHttp().receiveResponse(request_.get(), nullptr) || !Waited()) return Fail(Failure::NoResponse);
  head_ = QueryText(request_.get(), WINHTTP_QUERY_RAW_HEADERS_CRLF);
  if (!HeadEnded(head_)) return Fail(Failure::NoResponse);
  return true;
}

bool WinHttpExchange::Send(std::wstring_view headers, std::string_view body, bool behindProxy) {
  if (failed_ != Failure::None || !SendOnce(headers, body)) return false;
  if (behindProxy && Status() == 407 && AnswerProxyWithLogon(request_.get()) && !SendOnce(headers, body)) return false;
  length_ = ReadBodyLength(head_);
  if (!ResponseHasBody(FromWide(verb_), static_cast<int>(Status()))) length_.announced = 0;
  return true;
}

DWORD WinHttpExchange::Status() const { return WinHttpStatusCode(request_.get()); }

std::string WinHttpExchange::HeaderText(DWORD query) const { return QueryText(request_.get(), query); }

bool WinHttpExchange::Read(void* into, DWORD size, DWORD& read) {
  read = 0;
  if (failed_ != Failure::None || head_.empty()) return Fail(Failure::Read);
  const std::optional<uint64_t>& announced = length_.announced;
  if (announced && received_ >= *announced) return true;
  const DWORD wanted = announced ? static_cast<DWORD>(std::min<uint64_t>(size, *announced - received_)) : size;
  if (!WinHttp().readData(request_.get(), into, wanted, &read) || !Waited()) {
    read = 0;
    return Fail(Failure::Read);
  }
  received_ += read;
  // A connection that ends early reads like the end of the body.
  if (read == 0 && announced && received_ < *announced) return Fail(Failure::Read);
  return true;
}
