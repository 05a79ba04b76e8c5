#include "net/redirects.h"

#include "net/http_text.h"

bool IsRedirectStatus(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::string RedirectedAddress(std::string_view from, std::string_view location) {
  const std::string target = TrimBlanks(location);
  const std::size_t schemeEnd = from.find("://");
  if (target.empty() || schemeEnd == std::string_view::npos) return {};
  const std::size_t origin = from.find_first_of("/?#", schemeEnd + 3);
  std::string next;
  if (target.find("://") != std::string::npos) {
    next = target;
  } else if (target.rfind("//", 0) == 0) {
    next = std::string(from.substr(0, schemeEnd + 1)) + target;
  } else if (target[0] == '/') {
    next = std::string(from.substr(0, origin)) + target;
  } else {
    const std::string_view path =
        origin == std::string_view::npos ? std::string_view("/") : from.substr(origin, from.find_first_of("?#", origin) - origin);
    next = std::string(from.substr(0, origin)) + std::string(path.substr(0, path.rfind('/') + 1)) + target;
  }
  const std::string scheme = LowerAscii(next.substr(0, next.find("://")));
  return scheme == "http" || scheme == "https" ? next : std::string();
}

RedirectStep NextRedirectStep(std::string_view from, int status, std::string_view location, std::string_view method,
                              int followed) {
  RedirectStep step;
  // No Location: the redirect is the answer, as the platform gives it.
  if (!IsRedirectStatus(status) || TrimBlanks(location).empty()) return step;
  step.address = RedirectedAddress(from, location);
  const bool fromSecure = LowerAscii(std::string(from.substr(0, 8))) == "https://";
  const bool toPlain = LowerAscii(step.address.substr(0, 7)) == "http://";
  if (step.address.empty() || followed >= kRedirectsFollowed || (fromSecure && toPlain)) {
    step.kind = RedirectStep::Kind::Fail;
    step.address.clear();
    return step;
  }
  step.kind = RedirectStep::Kind::Follow;
  step.asGet = (status == 303 && method != "HEAD") || ((status == 301 || status == 302) && method == "POST");
  return step;
}
