#pragma once

#include <string>
#include <string_view>

#include "app/shell/text.h"
#include "net/http_text.h"

// The program's general HTTP client over the system's WinHTTP functions: one synchronous
// request, its body back as text. Never throws: a failed step is reported in the status
// text as one of the numbered messages below, with an empty result.
//
// The server certificate is checked by the system with its default rules and no error is
// ignored. A user name and password (for the server or the proxy) go out only with an
// https request; over plain http the request is refused at that step.
//
// Every call is bounded whatever the server does (net/call_bounds.h): the body to
// kResponseBodyCap bytes, the response's header block to kResponseHeaderCap, the whole call to
// its limit (a server that is silent, trickles or sends without end). Over a bound the call
// fails with kHttpReadFailed (kHttpNoResponse before a response), keeping nothing it read, and
// its connection is ended: the call goes through a relay of its own, to the server or to the
// proxy (net/connection_relay.h), one WinHTTP exchange for each hop (net/winhttp_exchange.h).
// A head that did not end with its blank line is no response (kHttpNoResponse), and a body that
// ends short of its Content-Length fails with kHttpReadFailed.
//
// Between header lines and after the body the call lets the calling thread's pending
// window messages run, so a caller on the user-interface thread must allow re-entry.

struct HttpRequestOptions {
  HttpMethod method = kHttpGet;
  std::string bodyText;
  ByteSet bodyBytes;        // sent instead of the body text when not empty
  std::string cookies;      // name=value items joined by "; "; none turns automatic cookies off
  std::string headers;      // extra request header lines joined by CR LF
  bool refuseRedirects = false;
  std::string userName, password;  // Basic credentials for the server, both or neither
  std::string proxy;               // host:port; none: no proxy (the system's settings are not used)
  std::string proxyUserName, proxyPassword;
  // Each phase (the connect, the sending, each wait for the server): nothing carried for this
  // long ends the call; 0 or less: 30 seconds; never past the limit.
  int timeoutSeconds = 0;
  int limitSeconds = 0;    // the whole call, whatever the server does; 0 or less: kCallLimitSeconds
  bool mergeCookies = true;         // the received cookies merged with the sent ones
  bool completeHeaders = true;      // the standard browser-like headers added where absent
  bool normaliseHeaderNames = true;
};

struct HttpResponse {
  std::string text;             // the body as 8-bit text, decoded from a declared character set
  ByteSet body;                 // the body's bytes as they came
  std::string headers;          // the raw response header block, CR LF line ends
  std::string receivedCookies;  // name=value items joined by "; "
  std::string redirectTarget;   // the value of a Location header
  std::string status;           // "200 OK", or one of the numbered failure texts
};

// The failure texts of the status.
inline constexpr char kHttpNoWinHttp[] = "700 当前系统不支持WinHttp服务!";
inline constexpr char kHttpBadUrl[] = "701 解析URL地址失败!";
inline constexpr char kHttpSessionFailed[] = "702 创建WinHttp会话失败!";
inline constexpr char kHttpConnectFailed[] = "703 创建WinHttp连接失败!";
inline constexpr char kHttpRequestFailed[] = "704 创建WinHttp请求失败!";
inline constexpr char kHttpTimeoutsFailed[] = "705 设置超时时间失败!";
inline constexpr char kHttpCredentialsFailed[] = "707 设置代理凭证失败!";
inline constexpr char kHttpCookiesFailed[] = "708 禁止自动设置Cookies失败!";
inline constexpr char kHttpRedirectsFailed[] = "709 重定向设置失败!";
inline constexpr char kHttpHeadersFailed[] = "710 设置协议头失败!";
inline constexpr char kHttpSendFailed[] = "711 发送请求失败!";
inline constexpr char kHttpNoResponse[] = "712 服务器未响应!";
inline constexpr char kHttpReadFailed[] = "713 读取数据失败!";

HttpResponse HttpRequest(std::string_view address, const HttpRequestOptions& options = {});

// The request header text the call sends: the extra headers, the standard ones where
// absent, names normalised, a keep-alive Connection line dropped, the cookies added.
std::string BuildWinHttpHeaders(const HttpRequestOptions& options);
