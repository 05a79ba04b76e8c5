#include "net/redirects.h"

#include <algorithm>
#include <optional>

#include "app/shell/text.h"
#include "net/http_text.h"
#include "net/url_parts.h"

namespace {

// An address or reference in its five parts (RFC 3986 section 3); a part that is absent
// differs from one that is empty ("?" alone is an empty query).
struct AddressParts {
  std::optional<std::string> scheme, authority;
  std::string path;
  std::optional<std::string> query, fragment;
};

// Split as the standard's own pattern (its appendix B) splits: no part is checked.
AddressParts Split(std::string_view text) {
  AddressParts parts;
  std::size_t at = 0;
  const std::size_t schemeEnd = text.find_first_of(":/?#");
  if (schemeEnd != std::string_view::npos && schemeEnd > 0 && text[schemeEnd] == ':') {
    parts.scheme = std::string(text.substr(0, schemeEnd));
    at = schemeEnd + 1;
  }
  if (text.substr(at, 2) == "//") {
    const std::size_t end = std::min(text.find_first_of("/?#", at + 2), text.size());
    parts.authority = std::string(text.substr(at + 2, end - at - 2));
    at = end;
  }
  const std::size_t pathEnd = std::min(text.find_first_of("?#", at), text.size());
  parts.path = std::string(text.substr(at, pathEnd - at));
  at = pathEnd;
  if (at < text.size() && text[at] == '?') {
    const std::size_t end = std::min(text.find('#', at), text.size());
    parts.query = std::string(text.substr(at + 1, end - at - 1));
    at = end;
  }
  if (at < text.size()) parts.fragment = std::string(text.substr(at + 1));
  return parts;
}

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The path without its "." and ".." segments (section 5.2.4), in one pass over it: a server's
// Location is read whole whatever its length.
std::string RemoveDotSegments(std::string_view path) {
  static constexpr std::string_view kRoot = "/";
  std::string output;
  std::string_view input = path;
  while (!input.empty()) {
    if (StartsWith(input, "../")) {
      input.remove_prefix(3);
    } else if (StartsWith(input, "./") || StartsWith(input, "/./")) {
      input.remove_prefix(2);
    } else if (input == "/.") {
      input = kRoot;
    } else if (StartsWith(input, "/../") || input == "/..") {
      input = input.size() == 3 ? kRoot : input.substr(3);
      const std::size_t last = output.rfind('/');
      output.erase(last == std::string::npos ? 0 : last);
    } else if (input == "." || input == "..") {
      input = {};
    } else {
      const std::size_t end = std::min(input.find('/', 1), input.size());
      output += input.substr(0, end);
      input.remove_prefix(end);
    }
  }
  return output;
}

// A relative path joined to the base's folder (section 5.2.3).
std::string Merge(const AddressParts& base, const std::string& path) {
  if (base.authority && base.path.empty()) return "/" + path;
  const std::size_t folderEnd = base.path.rfind('/');
  return folderEnd == std::string::npos ? path : base.path.substr(0, folderEnd + 1) + path;
}

// Section 5.2.2.
AddressParts Resolve(const AddressParts& base, const AddressParts& reference) {
  AddressParts target;
  if (reference.scheme) {
    target = reference;
    target.path = RemoveDotSegments(reference.path);
  } else {
    if (reference.authority) {
      target.authority = reference.authority;
      target.path = RemoveDotSegments(reference.path);
      target.query = reference.query;
    } else {
      if (reference.path.empty()) {
        target.path = base.path;
        target.query = reference.query ? reference.query : base.query;
      } else {
        target.path = RemoveDotSegments(reference.path[0] == '/' ? reference.path : Merge(base, reference.path));
        target.query = reference.query;
      }
      target.authority = base.authority;
    }
    target.scheme = base.scheme;
  }
  target.fragment = reference.fragment;
  return target;
}

// Section 5.3.
std::string Join(const AddressParts& parts) {
  std::string text;
  if (parts.scheme) text += *parts.scheme + ":";
  if (parts.authority) text += "//" + *parts.authority;
  text += parts.path;
  if (parts.query) text += "?" + *parts.query;
  if (parts.fragment) text += "#" + *parts.fragment;
  return text;
}

}  // namespace

bool IsRedirectStatus(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::string ResolveAddress(std::string_view base, std::string_view reference) {
  return Join(Resolve(Split(base), Split(reference)));
}

std::string RedirectedAddress(std::string_view from, std::string_view location) {
  const std::string target = TrimBlanks(location);
  const AddressParts base = Split(from);
  if (target.empty() || !base.scheme || !base.authority) return {};
  AddressParts next = Resolve(base, Split(target));
  next.fragment.reset();
  const std::string scheme = LowerAscii(next.scheme.value_or(""));
  if ((scheme != "http" && scheme != "https") || !next.authority) return {};
  std::string address = Join(next);
  const UrlAuthority authority = ReadUrlAuthority(address);
  if (authority.host.empty()) return {};
  // A user part names no host and is sent to none: the next hop goes to the host after it, as
  // the platform's own client goes, with none of the part's credentials.
  if (authority.hasUserPart) {
    next.authority->erase(0, authority.userPart.size() + 1);
    address = Join(next);
  }
  return address;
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

bool SameOrigin(std::string_view one, std::string_view other) {
  const UrlAuthority first = ReadUrlAuthority(one), second = ReadUrlAuthority(other);
  return !first.host.empty() && first.port > 0 && first.scheme == second.scheme && first.host == second.host &&
         first.port == second.port;
}

std::string WithoutCallerCredentials(std::string_view headers) {
  std::string kept;
  std::size_t at = 0;
  while (at < headers.size()) {
    const std::size_t end = std::min(headers.find("\r\n", at), headers.size());
    const std::string_view line = headers.substr(at, end - at);
    const std::string name = LowerAscii(HeaderName(line));
    if (name != "authorization" && name != "cookie") {
      if (!kept.empty()) kept += "\r\n";
      kept += line;
    }
    at = end + 2;
  }
  if (!kept.empty() && headers.size() >= 2 && headers.substr(headers.size() - 2) == "\r\n") kept += "\r\n";
  return kept;
}
