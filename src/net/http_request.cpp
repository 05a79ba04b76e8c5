#include "net/http_request.h"

#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <optional>

#include "app/shell/owned_handle.h"
#include "app/shell/threads.h"
#include "net/call_bounds.h"
#include "net/connection_relay.h"
#include "net/http_text.h"
#include "net/page_charset.h"
#include "net/url_parts.h"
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

// Reads the body while data is announced, up to the cap; false when a read failed or the
// body would pass the cap.
bool ReadBody(HINTERNET request, ByteSet& body) {
  for (;;) {
    DWORD available = 0;
    if (!WinHttp().queryDataAvailable(request, &available)) return false;
    if (available < 1) return true;
    const std::size_t before = body.size();
    if (available > kResponseBodyCap - before) return false;
    body.resize(before + available);
    DWORD read = 0;
    if (!WinHttp().readData(request, body.data() + before, available, &read)) return false;
    body.resize(before + read);
    if (read == 0) return true;
  }
}

std::optional<std::wstring> RawHeaders(HINTERNET request) {
  DWORD size = 0;
  WinHttp().queryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX, nullptr, &size,
                      WINHTTP_NO_HEADER_INDEX);
  if (size == 0 || size / sizeof(wchar_t) > kResponseHeaderCap) return std::nullopt;
  std::wstring headers(size / sizeof(wchar_t) + 1, L'\0');
  if (!WinHttp().queryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX, headers.data(), &size,
                           WINHTTP_NO_HEADER_INDEX))
    return std::nullopt;
  headers.resize(std::min<std::size_t>(headers.find(L'\0'), size / sizeof(wchar_t)));
  return headers;
}

// Where a redirect leads, told to the call's relay before the next hop connects: a client whose
// server and relay share the address text (127.0.0.1) starts TLS straight at the relay, which
// then learns the hop's server from nothing else.
void CALLBACK AimRelayAtRedirect(HINTERNET, DWORD_PTR context, DWORD status, LPVOID information, DWORD length) {
  if (status != WINHTTP_CALLBACK_STATUS_REDIRECT || context == 0 || !information || length < 2) return;
  const std::wstring location(static_cast<const wchar_t*>(information), length - 1);
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  parts.dwHostNameLength = static_cast<DWORD>(-1);
  // A path on the same server keeps the relay's aim.
  if (!WinHttp().crackUrl(location.c_str(), static_cast<DWORD>(location.size()), 0, &parts) || parts.dwHostNameLength == 0)
    return;
  reinterpret_cast<ConnectionRelay*>(context)->Aim(FromWide(std::wstring(parts.lpszHostName, parts.dwHostNameLength)),
                                                  parts.nPort);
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

  const std::wstring wideAddress = ToWide(address);
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  parts.dwSchemeLength = parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (wideAddress.empty() ||
      !WinHttp().crackUrl(wideAddress.c_str(), static_cast<DWORD>(wideAddress.size()), 0, &parts) ||
      parts.dwHostNameLength == 0)
    return failed(kHttpBadUrl);
  const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
  std::wstring object = std::wstring(parts.lpszUrlPath ? parts.lpszUrlPath : L"", parts.dwUrlPathLength) +
                        std::wstring(parts.lpszExtraInfo ? parts.lpszExtraInfo : L"", parts.dwExtraInfoLength);
  if (object.empty() || object[0] != L'/') object = L"/" + object;
  const bool secure = parts.nScheme == INTERNET_SCHEME_HTTPS;

  // The whole call's limit: the per-phase time-outs do not end a server that trickles, nor
  // the platform's read of endless header lines. The call goes through a relay of its own, to
  // the server or to the user's proxy, which ends its connection at the limit or on giving up.
  const DWORD limit = CallLimitMs(options.limitSeconds);
  RelayLimits relayLimits = CallRelayLimits(limit);
  relayLimits.toProxy = !options.proxy.empty();
  ConnectionRelay relay(options.proxy.empty() ? FromWide(host) : UrlHost("http://" + options.proxy),
                        options.proxy.empty() ? parts.nPort : UrlPort("http://" + options.proxy), relayLimits);
  const std::wstring proxy = relay.ProxyAddress();
  if (proxy.empty()) return failed(kHttpSessionFailed);
  InternetHandle session(
      WinHttp().open(nullptr, WINHTTP_ACCESS_TYPE_NAMED_PROXY, proxy.c_str(), WINHTTP_NO_PROXY_BYPASS, 0));
  if (!session) return failed(kHttpSessionFailed);
  InternetHandle connection(WinHttp().connect(session.get(), host.c_str(), parts.nPort, 0));
  if (!connection) return failed(kHttpConnectFailed);
  const std::wstring verb = ToWide(HttpVerb(options.method));
  InternetHandle request(WinHttp().openRequest(connection.get(), verb.c_str(), object.c_str(), nullptr, WINHTTP_NO_REFERER,
                                            WINHTTP_DEFAULT_ACCEPT_TYPES, secure ? WINHTTP_FLAG_SECURE : 0));
  if (!request) return failed(kHttpRequestFailed);

  // Set on the request: some implementations ignore the session's time-outs.
  const int timeout = static_cast<int>(std::min(SecondsMs(options.timeoutSeconds, 30), limit));
  // Waiting for the response's headers has a time-out of its own in some implementations.
  DWORD responseTimeout = static_cast<DWORD>(timeout);
  if (!WinHttp().setTimeouts(request.get(), timeout, timeout, timeout, timeout) ||
      !WinHttp().setOption(request.get(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &responseTimeout, sizeof responseTimeout))
    return failed(kHttpTimeoutsFailed);

  const bool serverCredentials = !options.userName.empty() && !options.password.empty();
  const bool proxyCredentials = !options.proxyUserName.empty() && !options.proxyPassword.empty();
  if ((serverCredentials || proxyCredentials) && !secure) return failed(kHttpCredentialsFailed);
  if (serverCredentials && !WinHttp().setCredentials(request.get(), WINHTTP_AUTH_TARGET_SERVER, WINHTTP_AUTH_SCHEME_BASIC,
                                                  ToWide(options.userName).c_str(), ToWide(options.password).c_str(),
                                                  nullptr))
    return failed(kHttpCredentialsFailed);
  if (proxyCredentials && !WinHttp().setCredentials(request.get(), WINHTTP_AUTH_TARGET_PROXY, WINHTTP_AUTH_SCHEME_BASIC,
                                                 ToWide(options.proxyUserName).c_str(),
                                                 ToWide(options.proxyPassword).c_str(), nullptr))
    return failed(kHttpCredentialsFailed);

  if (options.cookies.empty()) {
    DWORD feature = WINHTTP_DISABLE_COOKIES;
    if (!WinHttp().setOption(request.get(), WINHTTP_OPTION_DISABLE_FEATURE, &feature, sizeof feature))
      return failed(kHttpCookiesFailed);
  }
  if (!options.refuseRedirects && options.proxy.empty()) {
    DWORD_PTR context = reinterpret_cast<DWORD_PTR>(&relay);
    if (!WinHttp().setOption(request.get(), WINHTTP_OPTION_CONTEXT_VALUE, &context, sizeof context) ||
        WinHttp().setStatusCallback(request.get(), AimRelayAtRedirect, WINHTTP_CALLBACK_FLAG_REDIRECT, 0) ==
            WINHTTP_INVALID_STATUS_CALLBACK)
      return failed(kHttpRedirectsFailed);
  }
  if (options.refuseRedirects) {
    DWORD feature = WINHTTP_DISABLE_REDIRECTS;
    if (!WinHttp().setOption(request.get(), WINHTTP_OPTION_DISABLE_FEATURE, &feature, sizeof feature))
      return failed(kHttpRedirectsFailed);
  }

  const std::wstring headers = ToWide(BuildWinHttpHeaders(options));
  if (!headers.empty() && !WinHttp().addRequestHeaders(request.get(), headers.c_str(), static_cast<DWORD>(headers.size()),
                                                    WINHTTP_ADDREQ_FLAG_ADD))
    return failed(kHttpHeadersFailed);

  const std::string_view body = options.bodyBytes.empty()
                                    ? std::string_view(options.bodyText)
                                    : std::string_view(reinterpret_cast<const char*>(options.bodyBytes.data()),
                                                       options.bodyBytes.size());
  const auto bodySize = static_cast<DWORD>(body.size());
  if (!WinHttp().sendRequest(request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0,
                             bodySize ? const_cast<char*>(body.data()) : WINHTTP_NO_REQUEST_DATA, bodySize, bodySize, 0)) {
    return failed(kHttpSendFailed);
  }
  // A cut connection may leave the headers read so far as the response.
  if (!WinHttp().receiveResponse(request.get(), nullptr) || relay.Cut()) {
    // Whatever ended it, the server gets nothing more read.
    relay.Stop();
    return failed(kHttpNoResponse);
  }
  relay.HeadRead();

  // A body cut off without a length reads like a whole one; lengths that frame the body two
  // ways are no answer.
  const std::optional<std::wstring> rawHeaders = RawHeaders(request.get());
  if (!rawHeaders || ReadBodyLength(FromWide(*rawHeaders)).refused || !ReadBody(request.get(), response.body) ||
      relay.Cut()) {
    relay.Stop();
    response.body = ByteSet();  // its memory freed, not kept for reuse
    return failed(kHttpReadFailed);
  }
  response.headers = FromWide(*rawHeaders);
  response.status = StatusFromHeaders(response.headers);
  response.receivedCookies = ReceivedCookies(response.headers);
  // Merged even when nothing was sent: a response may set a name twice.
  if (options.mergeCookies) response.receivedCookies = MergeCookies(options.cookies, response.receivedCookies);
  response.redirectTarget = RedirectTarget(response.headers);
  response.text = DecodeDeclaredCharset(std::string(response.body.begin(), response.body.end()));
  DispatchPendingMessages();
  return response;
}
