#include "net/http_request_com.h"

#include <windows.h>
#include <oleauto.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <mutex>
#include <vector>

#include "net/call_bounds.h"
#include "net/com_dispatch.h"
#include "net/connection_relay.h"
#include "net/http_text.h"
#include "net/redirects.h"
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

// The loopback address that stands for a server's host in a plain http hop's address: one of
// its own for each host, the same for the process's life. The object keeps the cookies it is
// sent by the host it sent to, so that one address for every server would hand one server's
// cookies to another (cookies do not tell ports apart).
std::string LoopbackFor(const std::string& host) {
  static std::mutex lock;
  static std::vector<std::string> hosts;
  const std::string key = LowerAscii(host);
  std::lock_guard<std::mutex> guard(lock);
  auto found = std::find(hosts.begin(), hosts.end(), key);
  if (found == hosts.end()) found = hosts.insert(hosts.end(), key);
  // 127.1.0.1 upwards: clear of 127.0.0.1, where the relay and local servers listen.
  const auto index = static_cast<uint32_t>(found - hosts.begin()) + 1;
  return "127." + std::to_string(1 + (index >> 16 & 0x7F)) + "." + std::to_string(index >> 8 & 0xFF) + "." +
         std::to_string(index & 0xFF);
}

void Exchange(const DispatchObject& request, std::string_view address, const HttpRequestComOptions& options,
              HttpComResponse& response) {
  // Through a relay of its own, to the server or to the user's proxy. The object reads the
  // headers and the body inside one call, so the relay never learns where the head ends: it
  // lets the head budget come for a HEAD, the head and the body cap otherwise, over every
  // hop, and cuts the connection a moment after (a HEAD's headers have been taken by then).
  const bool head = HttpVerb(options.method) == std::string_view("HEAD");
  RelayLimits limits = CallRelayLimits(CallLimitMs(options.limitSeconds));
  limits.headBudget = limits.totalBudget = head ? kCallHeadBudget : kCallTotalBudget;
  limits.toProxy = !options.proxy.empty();
  const std::string server = options.proxy.empty() ? std::string(address) : "http://" + options.proxy;
  ConnectionRelay relay(UrlHost(server), UrlPort(server), limits);
  const std::wstring relayAddress = relay.ProxyAddress();
  if (relayAddress.empty()) return;
  response.sentHeaders = CompleteComHeaders(address, options);
  if (!options.cookies.empty()) response.sentCookies = WithoutCookieLabel(options.cookies);
  // The object under Wine goes straight to a redirect's target, whatever proxy it was given:
  // it follows none itself, and the call follows them through the relay as the platform does
  // (the method and body as the status says, https never to http), unless refused.
  std::string hop(address);
  bool get = false;            // a redirect turned the request into a GET without a body
  for (int followed = 0;; ++followed) {
    SetTimeouts(request, options.timeoutSeconds);
    // A plain http request goes to the relay as to its server, at the host's own loopback
    // address (the relay sends it on with the server's Host): the object under Wine ignores a
    // proxy set on it. An https request, or one for the user's proxy, names the relay as its
    // proxy. Either way the relay carries the hop to its server only.
    const bool plain = options.proxy.empty() && LowerAscii(hop.substr(0, 7)) == "http://";
    relay.Aim(UrlHost(hop), UrlPort(hop));
    std::wstring opened = ToWide(hop);
    if (plain) {
      const std::wstring hostAddress = relay.AddressAt(LoopbackFor(UrlHost(hop)));
      if (hostAddress.empty()) break;
      opened = L"http://" + hostAddress + ToWide(UrlPath(hop));
    }
    if (!plain) {
      const DispatchArgument setting(2L), proxy(relayAddress);
      if (!request.Call(L"SetProxy", {&setting, &proxy})) return;
    }
    const DispatchArgument verb(get ? std::wstring(L"GET") : ToWide(HttpVerb(options.method))), url(opened),
        synchronous(false);
    if (!request.Call(L"Open", {&verb, &url, &synchronous})) return;
    const DispatchArgument redirectsOption(6L), off(false);
    request.Put(L"Option", {&redirectsOption, &off});
    SetProxyCredentials(request, hop, options);
    // The caller's Authorization and cookies go to the first hop's origin only.
    const bool firstOrigin = SameOrigin(hop, address);
    if (!options.cookies.empty() && firstOrigin) SetHeader(request, "Cookie", response.sentCookies);
    SetHeaders(request, firstOrigin ? response.sentHeaders : WithoutCallerCredentials(response.sentHeaders));
    // A cut call may still have its headers: the platform keeps what it read before the cut.
    HttpRequestComOptions sent = options;
    if (get) {
      sent.bodyBytes.clear();
      sent.bodyText.clear();
    }
    if (!Send(request, sent)) relay.Stop();  // nothing more is read from that server
    response = HttpComResponse{{}, {}, 0, {}, response.sentHeaders, response.sentCookies};
    if (!relay.Cut()) ReadResponse(request, response);
    const BodyLength length = ReadBodyLength(response.headers);
    if (relay.Cut() || response.body.size() > kResponseBodyCap || response.headers.size() > kResponseHeaderCap ||
        length.refused)
      break;
    // The body is what its length says: a server may send more on a connection it closes.
    if (length.announced && response.body.size() > *length.announced)
      response.body.resize(static_cast<std::size_t>(*length.announced));
    const RedirectStep step =
        options.refuseRedirects ? RedirectStep{}
                                : NextRedirectStep(hop, response.status, RedirectTarget(response.headers),
                                                   get ? "GET" : HttpVerb(options.method), followed);
    if (step.kind == RedirectStep::Kind::Answer) {
      // A connection that ends early reads like the end of the body.
      if (length.announced && response.body.size() < *length.announced &&
          ResponseHasBody(get ? "GET" : HttpVerb(options.method), response.status))
        break;
      response.receivedCookies = ReceivedCookies(response.headers);
      // Merged even when nothing was sent: a response may set a name twice.
      if (options.mergeCookies) response.receivedCookies = MergeCookies(response.sentCookies, response.receivedCookies);
      return;
    }
    if (step.kind == RedirectStep::Kind::Fail) break;
    get = get || step.asGet;
    hop = step.address;
  }
  relay.Stop();
  response.body = ByteSet();  // its memory freed, not kept for reuse
  response.headers.clear();
  response.status = 0;
  response.receivedCookies.clear();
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
