#include "net/http_request_com.h"

#include <windows.h>
#include <oleauto.h>

#include <algorithm>
#include <climits>

#include "net/call_bounds.h"
#include "net/com_dispatch.h"
#include "net/connection_relay.h"
#include "net/http_text.h"
#include "net/url_parts.h"
#include "net/winhttp_library.h"

namespace {

constexpr std::string_view kCrLf = "\r\n";

// The cookie text without any "Cookie:" (any case) in it.
std::string WithoutCookieLabel(std::string_view cookies) {
  std::string text(cookies);
  for (;;) {
    std::size_t found = std::string::npos;
    for (std::size_t i = 0; i + 7 <= text.size(); ++i) {
      if (ContainsNoCase(std::string_view(text).substr(i, 7), "Cookie:")) {
        found = i;
        break;
      }
    }
    if (found == std::string::npos) return TrimBlanks(text);
    text.erase(found, 7);
  }
}

ByteSet SafeArrayBytes(const VARIANT& value) {
  if (value.vt != (VT_ARRAY | VT_UI1) || !value.parray) return {};
  LONG lower = 0, upper = -1;
  SafeArrayGetLBound(value.parray, 1, &lower);
  SafeArrayGetUBound(value.parray, 1, &upper);
  if (upper < lower) return {};
  void* data = nullptr;
  if (FAILED(SafeArrayAccessData(value.parray, &data))) return {};
  const auto* bytes = static_cast<const uint8_t*>(data);
  ByteSet copy(bytes, bytes + (static_cast<std::size_t>(upper) - static_cast<std::size_t>(lower) + 1));
  SafeArrayUnaccessData(value.parray);
  return copy;
}

std::string VariantText(const VARIANT& value) {
  if (value.vt != VT_BSTR || !value.bstrVal) return {};
  std::wstring text(value.bstrVal, SysStringLen(value.bstrVal));
  // Some versions of the object end the header text with a zero character.
  text.resize(std::min(text.size(), text.find(L'\0')));
  return FromWide(text);
}

}  // namespace

std::string CompleteComHeaders(std::string_view address, const HttpRequestComOptions& options) {
  std::string headers = options.headers;
  if (options.completeHeaders) {
    const bool post = HttpVerb(options.method) == std::string_view("POST");
    const std::pair<const char*, std::string> standard[] = {
        {"Accept:", "Accept: */*"},
        {"Referer:", "Referer: " + std::string(address)},
        {"Accept-Language:", "Accept-Language: zh-cn"},
        {"User-Agent:", "User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)"},
        {"Content-Type:", post ? "Content-Type: application/x-www-form-urlencoded" : std::string()},
    };
    for (const auto& [name, line] : standard)
      if (!line.empty() && !ContainsNoCase(headers, name)) headers += std::string(kCrLf) + line;
  }
  if (options.normaliseHeaderNames) headers = NormaliseHeaderNames(headers);
  return headers;
}

namespace {

void SetTimeouts(const DispatchObject& request, int seconds) {
  if (seconds == -1) return;
  const long ms = seconds < 1 ? 15000 : seconds >= INT_MAX / 1000 ? LONG_MAX : static_cast<long>(seconds) * 1000;
  const DispatchArgument timeout(ms);
  request.Call(L"SetTimeouts", {&timeout, &timeout, &timeout, &timeout});
}

void SetHeader(const DispatchObject& request, const std::string& name, const std::string& value) {
  if (name.empty()) return;
  const DispatchArgument wideName(ToWide(name)), wideValue(ToWide(value));
  request.Call(L"SetRequestHeader", {&wideName, &wideValue});
}

// Proxy credentials go to the proxy only for an https request, whose tunnel carries the rest.
void SetProxyCredentials(const DispatchObject& request, std::string_view address, const HttpRequestComOptions& options) {
  const bool secure = LowerAscii(address.substr(0, 8)) == "https://";
  if (!secure || options.proxy.empty() || options.proxyUserName.empty()) return;
  const DispatchArgument user(ToWide(options.proxyUserName)), password(ToWide(options.proxyPassword)),
      target(static_cast<long>(options.credentialsTarget));
  request.Call(L"SetCredentials", {&user, &password, &target});
  if (options.credentialsTarget == 1)
    SetHeader(request, "Proxy-Authorization", "Basic " + Base64Encode(options.proxyUserName + ":" + options.proxyPassword));
}

void SetHeaders(const DispatchObject& request, const std::string& headers) {
  if (headers.find(kCrLf) == std::string::npos) {
    SetHeader(request, HeaderName(headers), HeaderValue(headers));
    return;
  }
  for (const std::string& line : SplitText(headers, kCrLf)) {
    if (TrimBlanks(line).empty()) continue;
    // The object keeps connections alive by itself.
    if (HeaderName(line) == "Connection" && HeaderValue(line) == "keep-alive") continue;
    SetHeader(request, HeaderName(line), HeaderValue(line));
  }
}

// The body goes as its bytes, as the other clients send it, never re-encoded.
bool Send(const DispatchObject& request, const HttpRequestComOptions& options) {
  if (options.bodyBytes.empty() && options.bodyText.empty()) return request.Call(L"Send");
  const DispatchArgument body = options.bodyBytes.empty()
                                    ? DispatchArgument::Bytes(options.bodyText.data(), options.bodyText.size())
                                    : DispatchArgument::Bytes(options.bodyBytes.data(), options.bodyBytes.size());
  return request.Call(L"Send", {&body});
}

void ReadResponse(const DispatchObject& request, HttpComResponse& response) {
  VariantValue body, headers, status;
  if (request.Get(L"ResponseBody", body.Variant())) response.body = SafeArrayBytes(*body);
  if (request.Call(L"GetAllResponseHeaders", {}, headers.Variant())) response.headers = VariantText(*headers);
  if (request.Get(L"Status", status.Variant()) && SUCCEEDED(VariantChangeType(status.Variant(), status.Variant(), 0, VT_I4)))
    response.status = static_cast<int>((*status).lVal);
}

void Exchange(const DispatchObject& request, std::string_view address, const HttpRequestComOptions& options,
              HttpComResponse& response) {
  SetTimeouts(request, options.timeoutSeconds);
  // Through a relay of its own, to the server or to the user's proxy. The object reads the
  // headers and the body inside one call, so the relay never learns where the head ends: it
  // lets the head budget come for a HEAD, the head and the body cap otherwise, and cuts the
  // connection a moment after (a HEAD's headers have been taken by then).
  const bool head = HttpVerb(options.method) == std::string_view("HEAD");
  RelayLimits limits = CallRelayLimits(CallLimitMs(options.limitSeconds));
  limits.headBudget = limits.totalBudget = head ? kCallHeadBudget : kCallTotalBudget;
  limits.toProxy = !options.proxy.empty();
  const std::string server = options.proxy.empty() ? std::string(address) : "http://" + options.proxy;
  ConnectionRelay relay(UrlHost(server), UrlPort(server), limits);
  const std::wstring relayAddress = relay.ProxyAddress();
  if (relayAddress.empty()) return;
  // A plain http request goes to the relay as to its server (it sends the request on with the
  // server's Host): the object under Wine ignores a proxy set on it. An https request, or one
  // for the user's proxy, names the relay as its proxy.
  const bool plain = options.proxy.empty() && LowerAscii(address.substr(0, 7)) == "http://";
  const std::wstring opened = plain ? L"http://" + relayAddress + ToWide(UrlPath(address)) : ToWide(address);
  if (!plain) {
    const DispatchArgument setting(2L), proxy(relayAddress);
    if (!request.Call(L"SetProxy", {&setting, &proxy})) return;
  }
  const DispatchArgument verb(ToWide(HttpVerb(options.method))), url(opened), synchronous(false);
  if (!request.Call(L"Open", {&verb, &url, &synchronous})) return;
  if (options.refuseRedirects) {
    const DispatchArgument redirects(6L), off(false);
    request.Put(L"Option", {&redirects, &off});
  }
  response.sentHeaders = CompleteComHeaders(address, options);
  SetProxyCredentials(request, address, options);
  if (!options.cookies.empty()) {
    response.sentCookies = WithoutCookieLabel(options.cookies);
    SetHeader(request, "Cookie", response.sentCookies);
  }
  SetHeaders(request, response.sentHeaders);
  // A cut call may still have its headers: the platform keeps what it read before the cut.
  if (!Send(request, options)) relay.Stop();  // nothing more is read from that server
  if (!relay.Cut()) ReadResponse(request, response);
  if (relay.Cut() || response.body.size() > kResponseBodyCap || response.headers.size() > kResponseHeaderCap) {
    relay.Stop();
    response.body = ByteSet();  // its memory freed, not kept for reuse
    response.headers.clear();
    response.status = 0;
    return;
  }
  response.receivedCookies = ReceivedCookies(response.headers);
  // Merged even when nothing was sent: a response may set a name twice.
  if (options.mergeCookies) response.receivedCookies = MergeCookies(response.sentCookies, response.receivedCookies);
}

}  // namespace

HttpComResponse HttpRequestCom(std::string_view address, const HttpRequestComOptions& options) {
  HttpComResponse response;
  // The object works through WinHTTP, whose threads may outlive the call: COM's reference goes
  // with ComUninitialize, the loader's stays.
  const WinHttpUse winHttp;
  const bool comOwed = ComInitialize();
  {
    const DispatchObject request = options.requestObject ? DispatchObject(options.requestObject)
                                                         : DispatchObject::Create(L"WinHttp.WinHttpRequest.5.1");
    if (request) Exchange(request, address, options, response);
  }
  if (comOwed) ComUninitialize();
  return response;
}
