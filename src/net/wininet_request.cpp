#include "net/wininet_request.h"

#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "app/shell/owned_handle.h"
#include "net/call_bounds.h"
#include "net/connection_relay.h"
#include "net/held_aborts.h"
#include "net/http_text.h"
#include "net/redirects.h"
#include "net/url_parts.h"

namespace {

using InternetHandle = OwnedHandle<InternetCloseHandle>;

constexpr std::string_view kCrLf = "\r\n";

// The raw header block; none when it is over the cap.
std::optional<std::string> RawHeaders(HINTERNET request) {
  DWORD size = 0;
  HttpQueryInfoW(request, HTTP_QUERY_RAW_HEADERS_CRLF, nullptr, &size, nullptr);
  if (size / sizeof(wchar_t) > kResponseHeaderCap) return std::nullopt;
  if (size == 0) return std::string();
  std::wstring headers(size / sizeof(wchar_t) + 1, L'\0');
  if (!HttpQueryInfoW(request, HTTP_QUERY_RAW_HEADERS_CRLF, headers.data(), &size, nullptr)) return std::string();
  headers.resize(std::min<std::size_t>(headers.find(L'\0'), size / sizeof(wchar_t)));
  return FromWide(headers);
}

}  // namespace

std::string WinInetAgent(std::string_view headers) {
  if (!ContainsNoCase(headers, "User-Agent:")) return kWinInetDefaultAgent;
  std::string agent = TrimBlanks(TextBetween(std::string(headers) + std::string(kCrLf), "User-Agent:", kCrLf, 0, true));
  if (agent.empty()) agent = HeaderValue(headers);
  return agent;
}

std::string BuildWinInetHeaders(std::string_view address, const WinInetRequestOptions& options) {
  std::string headers = options.normaliseHeaderNames ? NormaliseHeaderNames(options.headers) : options.headers;
  if (options.completeHeaders) {
    if (headers.empty()) headers = "Accept: */*";
    const bool post = HttpVerb(options.method) == std::string_view("POST");
    const std::pair<const char*, std::string> standard[] = {
        {"Accept:", "Accept: */*"},
        {"Referer:", "Referer: " + std::string(address)},
        {"Accept-Language:", "Accept-Language: zh-cn"},
        {"Content-Type:", post ? "Content-Type: application/x-www-form-urlencoded" : std::string()},
    };
    for (const auto& [name, line] : standard)
      if (!line.empty() && !ContainsNoCase(headers, name)) headers += std::string(kCrLf) + line;
  }
  if (!options.cookies.empty()) {
    if (!headers.empty()) headers += kCrLf;
    headers += ContainsNoCase(options.cookies, "Cookie:") ? options.cookies : "Cookie: " + options.cookies;
  }
  return headers;
}

namespace {

// The call's requests, hop by hop, and the answer's body, through the relay.
void Exchange(std::string_view address, const WinInetRequestOptions& options, DWORD limit, ConnectionRelay& relay,
              WinInetResponse& response) {
  const std::wstring agent = ToWide(WinInetAgent(options.headers));
  const std::wstring proxy = relay.ProxyAddress();
  // The library keeps a connection to a proxy in a pool it never takes one from again (Wine
  // looks for it under the server's name), and the relay has closed it anyway: once the
  // handles have closed, the pool lets its connections go.
  struct PoolRelease {
    ~PoolRelease() { InternetSetOptionW(nullptr, INTERNET_OPTION_SETTINGS_CHANGED, nullptr, 0); }
  } const poolRelease;
  InternetHandle internet(InternetOpenW(agent.c_str(), INTERNET_OPEN_TYPE_PROXY, proxy.c_str(), L"", 0));
  if (!internet) return;

  response.sentHeaders = BuildWinInetHeaders(address, options);
  const std::wstring headers = ToWide(response.sentHeaders);
  // The caller's Authorization and cookies go to the first hop's origin only.
  const std::wstring elsewhereHeaders = ToWide(WithoutCallerCredentials(response.sentHeaders));
  const std::string method = HttpVerb(options.method);
  std::string verb = method;
  ByteSet body;
  if (method != "GET")
    body = options.bodyBytes.empty() ? ByteSet(options.bodyText.begin(), options.bodyText.end()) : options.bodyBytes;
  std::string hop(address);
  // The call follows redirects itself, each hop a request of its own that the relay knows of
  // before it connects.
  InternetHandle connection, request;
  std::optional<std::string> received;
  for (int followed = 0;; ++followed) {
    const int port = UrlPort(hop);
    if (port <= 0) return;
    relay.Aim(UrlHost(hop), port);
    request.Reset();
    connection.Reset(InternetConnectW(internet.get(), ToWide(UrlHost(hop)).c_str(), static_cast<INTERNET_PORT>(port),
                                      nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0));
    if (!connection) return;
    DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NEED_FILE | INTERNET_FLAG_NO_AUTO_REDIRECT;
    if (!options.cookies.empty()) flags |= INTERNET_FLAG_NO_COOKIES;
    if (LowerAscii(hop.substr(0, 8)) == "https://") flags |= INTERNET_FLAG_SECURE;
    request.Reset(HttpOpenRequestW(connection.get(), ToWide(verb).c_str(), ToWide(UrlPath(hop)).c_str(), L"HTTP/1.1",
                                   nullptr, nullptr, flags, 0));
    if (!request) return;
    // On the request: under Wine only a request's own time-outs act.
    for (const DWORD option :
         {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_SEND_TIMEOUT, INTERNET_OPTION_RECEIVE_TIMEOUT}) {
      DWORD value = limit;
      InternetSetOptionW(request.get(), option, &value, sizeof value);
    }
    const std::wstring& sent = SameOrigin(hop, address) ? headers : elsewhereHeaders;
    // A failed send leaves no connection for the library to keep or to read on.
    if (!HttpSendRequestW(request.get(), sent.empty() ? nullptr : sent.c_str(), static_cast<DWORD>(sent.size()),
                          body.empty() ? nullptr : body.data(), static_cast<DWORD>(body.size())))
      relay.Stop();
    // A cut connection may leave headers cut short.
    if (relay.Cut()) return;
    received = RawHeaders(request.get());
    if (!received) break;
    const RedirectStep step =
        options.refuseRedirects
            ? RedirectStep{}
            : NextRedirectStep(hop, std::atoi(StatusFromHeaders(*received).c_str()), RedirectTarget(*received), verb,
                               followed);
    if (step.kind == RedirectStep::Kind::Answer) break;
    if (step.kind == RedirectStep::Kind::Fail) {
      relay.Stop();
      return;
    }
    hop = step.address;
    if (step.asGet) {
      verb = "GET";
      body.clear();
    }
  }
  relay.HeadRead();
  // No further than the announced length: a server may send more on a connection it closes.
  const BodyLength framing = received ? ReadBodyLength(*received) : BodyLength();
  const bool bodied = received && ResponseHasBody(verb, std::atoi(StatusFromHeaders(*received).c_str()));
  const uint64_t length = !bodied ? 0 : framing.announced ? *framing.announced : UINT64_MAX;
  for (;;) {
    uint8_t piece[1024];
    DWORD read = 0;
    const uint64_t left = length - std::min<uint64_t>(length, response.body.size());
    const auto wanted = static_cast<DWORD>(std::min<uint64_t>(sizeof piece, left));
    if (wanted == 0 || !InternetReadFile(request.get(), piece, wanted, &read) || read == 0) break;
    if (read > kResponseBodyCap - response.body.size()) {
      relay.Stop();
      break;
    }
    response.body.insert(response.body.end(), piece, piece + read);
  }
  // A cut connection may leave headers cut short, or a body without a length that reads whole.
  if (relay.Cut()) {
    response.body = ByteSet();  // its memory freed, not kept for reuse
    return;
  }
  // Lengths that frame the body two ways are no answer, nor is a body that ended short of its
  // length: a connection that ends early reads like the end of the body.
  if (!received || framing.refused || (length != UINT64_MAX && response.body.size() < length)) {
    relay.Stop();
    response.body = ByteSet();
    return;
  }
  response.headers = std::move(*received);
  response.receivedCookies = ReceivedCookies(response.headers);
  // Merged even when nothing was sent: a response may set a name twice.
  if (options.mergeCookies) response.receivedCookies = MergeCookies(options.cookies, response.receivedCookies);
}

}  // namespace

WinInetResponse HttpRequestWinInet(std::string_view address, const WinInetRequestOptions& options) {
  if (UrlPort(address) <= 0) return {};
  // Through a relay of its own, to the server or to the user's proxy, which ends the call's
  // connection at its limit or when the call gives up: the library reads the headers, and the
  // rest of a body when a request is closed, without a limit of its own, and under Wine
  // connects blocking, whatever time-out it was given. It outlives the exchange's handles, so
  // that it still bounds what the library reads when they close.
  const DWORD limit = CallLimitMs(options.limitSeconds);
  RelayLimits limits = CallRelayLimits(limit);
  limits.toProxy = !options.proxy.empty();
  const std::string server = options.proxy.empty() ? std::string(address) : "http://" + options.proxy;
  ConnectionRelay relay(UrlHost(server), UrlPort(server), limits);
  if (relay.ProxyAddress().empty()) return {};
  // Wine's library ends the process when a TLS handshake through the relay fails; held, the
  // exchange is a failure, and what it holds stays with its thread.
  WinInetResponse response;
  if (!RunHoldingAborts([&] { Exchange(address, options, limit, relay, response); })) {
    relay.Stop();
    return {};
  }
  return response;
}
