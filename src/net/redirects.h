#pragma once

#include <string>
#include <string_view>

// How the clients follow a redirect: each hop a request of their own, so that the call's relay
// knows every server the call is sent to before it connects there, and no client reads a
// redirect's body under a cut. The rules are the platform's: the statuses it follows, as many
// as it follows, the method and body as the status says, and never from https to http.

inline constexpr int kRedirectsFollowed = 10;

// 301, 302, 303, 307 and 308.
bool IsRedirectStatus(int status);

// Where a Location leads from the address: absolute, scheme-relative, a path on the same
// server, or relative to the address's folder. Empty for a scheme other than http(s).
std::string RedirectedAddress(std::string_view from, std::string_view location);

struct RedirectStep {
  enum class Kind {
    Answer,  // the response is the call's answer (no redirect, or one without a Location)
    Follow,  // the next hop is `address`
    Fail,    // a redirect the platform does not follow: the call fails
  };
  Kind kind = Kind::Answer;
  std::string address;
  bool asGet = false;  // the next hop is a GET without a body
};

// The step after a response of that status and Location to a request of that method at that
// address, with `followed` redirects already followed.
RedirectStep NextRedirectStep(std::string_view from, int status, std::string_view location, std::string_view method,
                              int followed);
