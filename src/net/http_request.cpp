#include "net/http_request.h"

#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/shell/owned_handle.h"
#include "app/shell/threads.h"
#include "net/call_bounds.h"
#include "net/connection_relay.h"
#include "net/http_text.h"
#include "net/page_charset.h"
#include "net/redirects.h"
#include "net/url_parts.h"
#include "net/winhttp_exchange.h"
#include "net/winhttp_library.h"

namespace {

using InternetHandle = WinHttpHandle;

constexpr std::string_view kCrLf = "\r\n";

// The standard headers: the text a header is known by, and its line.
struct StandardHeader {
  const char* name;
  const char* line;
  bool postOnly;
};
constexpr StandardHeader kStandardHeaders[] = {
    {"User-Agent: ", "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)", false},
    {"Accept: ", "Accept: text/html, application/xhtml+xml, */*", false},
    {"Accept-Encoding: ", "Accept-Encoding: gbk, GB2312", false},
    {"Accept-Language: ", "Accept-Language: zh-cn", false},
    {"Content-Type:", "Content-Type: application/x-www-form-urlencoded", true},
    {"Cache-Control: ", "Cache-Control: no-cache", false},
};

// WinHTTP keeps connections alive by itself; a second Connection line would only clash.
std::string WithoutKeepAlive(const std::string& headers) {
  if (!ContainsNoCase(headers, "Connection") || GetHeaderValue(headers, "Connection") != "keep-alive") return headers;
  std::string kept;
  bool removed = false;
  for (const std::string& line : SplitText(headers, kCrLf)) {
    if (!removed && HeaderName(line) == "Connection" && HeaderValue(line) == "keep-alive") {
      removed = true;
      continue;
    }
    if (!kept.empty()) kept += kCrLf;
    kept += line;
  }
  if (headers.size() >= 2 && headers.compare(headers.size() - 2, 2, kCrLf) == 0 && !kept.empty()) kept += kCrLf;
  return kept;
}

// What one read of the body asks for.
constexpr DWORD kReadPiece = 16384;

// Reads the body up to the cap; false when a read failed, the body ended short of its length or
// would pass the cap.
bool ReadBody(WinHttpExchange& exchange, ByteSet& body) {
  const std::optional<uint64_t>& announced = exchange.Length().announced;
  if (announced && *announced > kResponseBodyCap) return false;
  for (;;) {
    const std::size_t before = body.size();
    // One byte past the cap is enough to know the body is too long.
    const std::size_t wanted = std::min<std::size_t>(kReadPiece, kResponseBodyCap + 1 - before);
    body.resize(before + wanted);
    DWORD read = 0;
    if (!exchange.Read(body.data() + before, static_cast<DWORD>(wanted), read)) return false;
    body.resize(before + read);
    if (read == 0) return true;
    if (body.size() > kResponseBodyCap) return false;
  }
}

// Where a hop goes.
struct HopTarget {
  std::string address;
  std::wstring host, object;
  INTERNET_PORT port = 0;
  bool secure = false;
  // The scheme, host and port: the caller's credentials go to no other.
  bool SameOrigin(const HopTarget& other) const { return ::SameOrigin(address, other.address); }
};

// Read as every client reads an address (url_parts.h): http or https, a host and a port.
std::optional<HopTarget> CrackHop(const std::string& address) {
  const UrlAuthority authority = ReadUrlAuthority(address);
  if ((authority.scheme != "http" && authority.scheme != "https") || authority.host.empty() || authority.port <= 0)
    return std::nullopt;
  HopTarget target;
  target.address = address;
  target.host = ToWide(authority.host);
  target.object = ToWide(UrlPath(address));
  target.port = static_cast<INTERNET_PORT>(authority.port);
  target.secure = authority.scheme == "https";
  return target;
}

// The status text of a failed step of the exchange.
const char* FailureText(WinHttpExchange::Failure failure) {
  switch (failure) {
    case WinHttpExchange::Failure::Connect: return kHttpConnectFailed;
    case WinHttpExchange::Failure::Request: return kHttpRequestFailed;
    case WinHttpExchange::Failure::Timeouts: return kHttpTimeoutsFailed;
    case WinHttpExchange::Failure::Redirects: return kHttpRedirectsFailed;
    case WinHttpExchange::Failure::Send: return kHttpSendFailed;
    case WinHttpExchange::Failure::None:
    case WinHttpExchange::Failure::NoResponse: return kHttpNoResponse;
    case WinHttpExchange::Failure::Read: return kHttpReadFailed;
  }
  return kHttpNoResponse;
}

// The request of one hop, set up and sent, its response's head received whole; the failure's
// status text, or nullptr. The caller's credentials, Authorization and cookies go with a hop at
// the call's first origin only.
const char* SendHop(HINTERNET session, const HopTarget& target, std::string_view verb, bool withBody,
                    bool firstOrigin, const HttpRequestOptions& options, WinHttpExchange& exchange) {
  const bool secure = target.secure;
  if (!exchange.Open(session, {target.host, target.port, target.object, secure}, ToWide(verb), 0))
    return FailureText(exchange.Failed());
  HINTERNET request = exchange.Request();

  const bool serverCredentials = !options.userName.empty() && !options.password.empty();
  const bool proxyCredentials = !options.proxyUserName.empty() && !options.proxyPassword.empty();
  if ((serverCredentials || proxyCredentials) && !secure) return kHttpCredentialsFailed;
  if (serverCredentials && firstOrigin &&
      !WinHttp().setCredentials(request, WINHTTP_AUTH_TARGET_SERVER, WINHTTP_AUTH_SCHEME_BASIC,
                                ToWide(options.userName).c_str(), ToWide(options.password).c_str(), nullptr))
    return kHttpCredentialsFailed;
  if (proxyCredentials && !WinHttp().setCredentials(request, WINHTTP_AUTH_TARGET_PROXY, WINHTTP_AUTH_SCHEME_BASIC,
                                                    ToWide(options.proxyUserName).c_str(),
                                                    ToWide(options.proxyPassword).c_str(), nullptr))
    return kHttpCredentialsFailed;

  if (options.cookies.empty()) {
    DWORD feature = WINHTTP_DISABLE_COOKIES;
    if (!WinHttp().setOption(request, WINHTTP_OPTION_DISABLE_FEATURE, &feature, sizeof feature)) return kHttpCookiesFailed;
  }

  const std::string built = BuildWinHttpHeaders(options);
  const std::wstring headers = ToWide(firstOrigin ? built : WithoutCallerCredentials(built));
  if (!headers.empty() && !WinHttp().addRequestHeaders(request, headers.c_str(), static_cast<DWORD>(headers.size()),
                                                       WINHTTP_ADDREQ_FLAG_ADD))
    return kHttpHeadersFailed;

  const std::string_view body = !withBody ? std::string_view()
                                : options.bodyBytes.empty()
                                    ? std::string_view(options.bodyText)
                                    : std::string_view(reinterpret_cast<const char*>(options.bodyBytes.data()),
                                                       options.bodyBytes.size());
  if (!exchange.Send({}, body, !options.proxy.empty())) return FailureText(exchange.Failed());
  return nullptr;
}

}  // namespace

std::string BuildWinHttpHeaders(const HttpRequestOptions& options) {
  std::string headers = options.headers.empty() ? std::string() : options.headers + std::string(kCrLf);
  if (options.completeHeaders) {
    const bool post = HttpVerb(options.method) == std::string_view("POST");
    for (const StandardHeader& standard : kStandardHeaders) {
      if (standard.postOnly && !post) continue;
      if (!ContainsNoCase(headers, standard.name)) headers += std::string(standard.line) + std::string(kCrLf);
    }
  }
  if (options.normaliseHeaderNames) headers = NormaliseHeaderNames(headers);
  headers = WithoutKeepAlive(headers);
  if (!options.cookies.empty() && !ContainsNoCase(headers, "Cookie:")) {
    if (!headers.empty() && headers.compare(headers.size() - std::min<std::size_t>(2, headers.size()), 2, kCrLf) != 0)
      headers += kCrLf;
    headers += ContainsNoCase(options.cookies, "Cookie:") ? options.cookies : "Cookie: " + options.cookies;
    headers += kCrLf;
  }
  return headers;
}

HttpResponse HttpRequest(std::string_view address, const HttpRequestOptions& options) {
  HttpResponse response;
  auto failed = [&response](const char* status) {
    response.status = status;
    return response;
  };
  // Before every handle below, so that it goes after them.
  const WinHttpUse winHttp;
  if (!winHttp || !WinHttp().checkPlatform()) return failed(kHttpNoWinHttp);

  std::string hopAddress(address);
  std::optional<HopTarget> target = CrackHop(hopAddress);
  if (!target) return failed(kHttpBadUrl);
  const HopTarget first = *target;

  // The whole call's limit: the per-phase time-outs do not end a server that trickles, nor
  // the platform's read of endless header lines. The call goes through a relay of its own, to
  // the server or to the user's proxy, which ends its connection at the limit or on giving up.
  const DWORD limit = CallLimitMs(options.limitSeconds);
  RelayLimits relayLimits = CallRelayLimits(limit);
  // The call's time-out of each phase is the relay's too: the request's own stand behind it.
  relayLimits.quietMs = std::min(SecondsMs(options.timeoutSeconds, 30), limit);
  relayLimits.toProxy = !options.proxy.empty();
  ConnectionRelay relay(options.proxy.empty() ? FromWide(first.host) : UrlHost("http://" + options.proxy),
                        options.proxy.empty() ? first.port : UrlPort("http://" + options.proxy), relayLimits);
  const std::wstring proxy = relay.ProxyAddress();
  if (proxy.empty()) return failed(kHttpSessionFailed);
  // A session for each host the call goes to, whose cookies go with the next hop to that host
  // and to no other: a session keeps its cookies by the name of its proxy (under Wine), which is
  // the relay's for every server.
  std::vector<std::pair<std::string, InternetHandle>> sessions;
  const auto sessionFor = [&](const std::wstring& host) -> HINTERNET {
    const std::string key = LowerAscii(FromWide(host));
    for (const auto& [name, session] : sessions)
      if (name == key) return session.get();
    InternetHandle session = OpenRelaySession(nullptr, proxy);
    if (!session) return nullptr;
    sessions.emplace_back(key, std::move(session));
    return sessions.back().second.get();
  };

  std::string verb = HttpVerb(options.method);
  bool withBody = true;
  std::unique_ptr<WinHttpExchange> exchange;
  for (int followed = 0;; ++followed) {
    // The relay learns each hop's server before the hop connects: no request goes anywhere else.
    relay.Aim(FromWide(target->host), target->port);
    const HINTERNET session = sessionFor(target->host);
    if (!session) return failed(kHttpSessionFailed);
    // Closing the last hop's handles reads nothing more: a hop left for a redirect is not drained.
    exchange.reset();
    exchange = std::make_unique<WinHttpExchange>(relay, limit);
    // The caller's credentials, Authorization and cookies go to the first hop's origin only.
    const char* failure = SendHop(session, *target, verb, withBody, target->SameOrigin(first), options, *exchange);
    if (!failure && exchange->Head().size() > kResponseHeaderCap) failure = kHttpReadFailed;
    if (failure) {
      // Whatever ended it, the server gets nothing more read.
      relay.Stop();
      return failed(failure);
    }
    const std::string& headers = exchange->Head();
    const RedirectStep step =
        options.refuseRedirects
            ? RedirectStep{}
            : NextRedirectStep(hopAddress, static_cast<int>(exchange->Status()), RedirectTarget(headers), verb, followed);
    if (step.kind == RedirectStep::Kind::Answer) break;
    if (step.kind == RedirectStep::Kind::Fail) {
      relay.Stop();
      return failed(kHttpNoResponse);
    }
    hopAddress = step.address;
    target = CrackHop(hopAddress);
    if (!target) {
      relay.Stop();
      return failed(kHttpNoResponse);
    }
    if (step.asGet) {
      verb = "GET";
      withBody = false;
    }
  }
  // The head budget counts over every hop: only the answer's body may go past it.
  relay.HeadRead();

  // A body cut off without a length reads like a whole one; lengths that frame the body two
  // ways are no answer.
  if (exchange->Length().refused || !ReadBody(*exchange, response.body) || relay.Cut()) {
    relay.Stop();
    response.body = ByteSet();  // its memory freed, not kept for reuse
    return failed(kHttpReadFailed);
  }
  response.headers = exchange->Head();
  response.status = StatusFromHeaders(response.headers);
  response.receivedCookies = ReceivedCookies(response.headers);
  // Merged even when nothing was sent: a response may set a name twice.
  if (options.mergeCookies) response.receivedCookies = MergeCookies(options.cookies, response.receivedCookies);
  response.redirectTarget = RedirectTarget(response.headers);
  response.text = DecodeDeclaredCharset(std::string(response.body.begin(), response.body.end()));
  DispatchPendingMessages();
  return response;
}
