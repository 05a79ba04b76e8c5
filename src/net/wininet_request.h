#pragma once

#include <string>
#include <string_view>

#include "app/shell/text.h"
#include "net/http_text.h"

// The program's third HTTP client: one synchronous request through the system's WinINet
// functions, its body back as bytes. Never throws: when the connection cannot be opened the
// body is empty; send and read failures give what was read, within the bounds below. The server certificate is
// checked by the system with its default rules and no error is ignored.

struct WinInetRequestOptions {
  HttpMethod method = kHttpGet;
  std::string bodyText;
  ByteSet bodyBytes;    // for methods other than GET; taken from the body text when empty
  std::string cookies;  // sent by hand; automatic cookies stay on without them
  std::string headers;  // request header lines joined by CR LF
  bool refuseRedirects = false;
  std::string proxy;  // host:port; none: a direct connection
  bool mergeCookies = true;
  bool completeHeaders = true;
  bool normaliseHeaderNames = true;
  int limitSeconds = 0;  // the whole call, whatever the server does; 0 or less: kCallLimitSeconds
};

struct WinInetResponse {
  ByteSet body;
  std::string headers;          // the raw response header block, whole
  std::string receivedCookies;  // name=value items joined by "; "
  std::string sentHeaders;      // the header text the request went with
};

inline constexpr char kWinInetDefaultAgent[] = "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";

// Every call is bounded whatever the server does (net/call_bounds.h): the body and the
// header block to their caps, the whole call to its limit, each of its phases to that limit
// too (also the library's own reading of the headers, and of the rest of a body when a
// request is closed, which no option bounds). The call goes through a relay of its own (the
// user's proxy behind it). Over a bound the call gives nothing, body and headers empty, and so
// does a body that ends short of its Content-Length.

WinInetResponse HttpRequestWinInet(std::string_view address, const WinInetRequestOptions& options = {});

// The request's header text: normalised, then completed (Accept, Referer, Accept-Language
// and, for POST, the form content type, each where absent), then the cookies.
std::string BuildWinInetHeaders(std::string_view address, const WinInetRequestOptions& options);
// The agent name: the value of a User-Agent line of the headers, else the default.
std::string WinInetAgent(std::string_view headers);
