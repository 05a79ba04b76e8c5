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

// The reference resolved against the base address as RFC 3986 (section 5.2) resolves it: an
// absolute one, a scheme-relative one, a path, a query or a fragment alone, or a path relative
// to the base's folder, its "." and ".." segments removed. Strict: a reference that names a
// scheme is absolute, also when it is the base's ("http:g" stays "http:g").
std::string ResolveAddress(std::string_view base, std::string_view reference);

// The address a Location leads to from the address: resolved as above, without its fragment,
// which stays with the client and is never sent, and without a user part, which no hop is
// sent either (the hop goes to the host after it). Empty for an empty Location, for a base
// without a scheme and host, and for a result that is not http(s) with a host.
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

// Whether two addresses have the same scheme, host (any case) and port (the scheme's own when
// none is written), each read as the clients read it (url_parts.h): whatever a user part
// says, and an IPv6 literal as a whole. False for an address that has no host or port.
bool SameOrigin(std::string_view one, std::string_view other);

// The request header text without its Authorization and Cookie lines (names in any case): what
// a hop that leaves the call's first origin carries of the caller's headers, as the platform's
// own credentials go to that origin only. Cookies a server set are the platform's to send.
std::string WithoutCallerCredentials(std::string_view headers);
