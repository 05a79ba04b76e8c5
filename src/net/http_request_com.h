#pragma once

#include <string>
#include <string_view>

#include "app/shell/text.h"
#include "net/http_text.h"

struct IDispatch;

// The program's second HTTP client: one synchronous request through the system's
// "WinHttp.WinHttpRequest.5.1" automation object, its body back as bytes. Never throws: a
// failure gives an empty body, empty headers and status 0. Initialises COM for the calling
// thread around the call.
//
// The object checks the server certificate with the system's rules and no error is
// ignored. Proxy credentials go out only with an https request.

struct HttpRequestComOptions {
  HttpMethod method = kHttpGet;
  std::string bodyText;
  ByteSet bodyBytes;  // sent instead of the body text when not empty
  std::string cookies;  // sent as the Cookie header when not empty; a "Cookie:" in it is dropped
  std::string headers;  // request header lines joined by CR LF
  bool refuseRedirects = false;
  std::string proxy;  // host:port; none: the object's default
  int timeoutSeconds = 15;  // each phase; below 1: 15; -1 leaves the object's own
  int limitSeconds = 0;     // the whole call, whatever the server does; 0 or less: kCallLimitSeconds
  std::string proxyUserName, proxyPassword;
  int credentialsTarget = 1;          // 0 server, 1 proxy
  IDispatch* requestObject = nullptr;  // used instead of a new object; the caller keeps its reference
  bool mergeCookies = true;
  bool completeHeaders = true;
  bool normaliseHeaderNames = true;
};

struct HttpComResponse {
  ByteSet body;
  std::string headers;          // as the object gives them
  int status = 0;               // 0 when no response came
  std::string receivedCookies;  // name=value items joined by "; "
  std::string sentHeaders;      // the header text after completion and normalisation
  std::string sentCookies;      // the cookie text as sent
};

// Every call is bounded whatever the server does (net/call_bounds.h): the body and the header
// text to their caps, the whole call to its limit (also the object's own reading of headers
// and body, which no option of it bounds). The call goes through a relay of its own, set as
// the object's proxy (the user's proxy behind it), which lets at most kCallHeadBudget come
// from the server for a HEAD (kCallTotalBudget otherwise) and ends the connection at the
// limit. Over a bound the call gives the failure, keeping nothing, and so does a body that ends
// short of its Content-Length.

HttpComResponse HttpRequestCom(std::string_view address, const HttpRequestComOptions& options = {});

// The request headers after completion (Accept, Referer, Accept-Language, User-Agent and,
// for POST, the form content type, each where absent) and normalisation.
std::string CompleteComHeaders(std::string_view address, const HttpRequestComOptions& options);
