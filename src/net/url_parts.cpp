#include "net/url_parts.h"

#include <algorithm>
#include <vector>

#include "app/shell/text.h"
#include "net/http_text.h"

namespace {

// Removes the part wherever it occurs, also where a removal brings one together, as
// removing the first occurrence again and again would, in one pass.
void RemoveAll(std::string& text, std::string_view part) {
  std::string kept;
  kept.reserve(text.size());
  for (char c : text) {
    kept += c;
    if (kept.size() >= part.size() && std::string_view(kept).substr(kept.size() - part.size()) == part)
      kept.resize(kept.size() - part.size());
  }
  text = std::move(kept);
}

// The text after the n-th "." counted from the right (1: the last); the whole text when it
// has fewer.
std::string AfterDotFromRight(const std::string& host, int n) {
  std::size_t end = host.size();
  for (int i = 0; i < n; ++i) {
    const std::size_t dot = end == 0 ? std::string::npos : host.rfind('.', end - 1);
    if (dot == std::string::npos) return host;
    if (i == n - 1) return host.substr(dot + 1);
    end = dot;
  }
  return host;
}

bool IsSchemeCharacter(char c, bool first) {
  const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  return letter || (!first && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
}

// Where an address's authority lies, and its scheme in lower case: after "name://" or a
// leading "//", else from the start; up to the path, query or fragment.
struct AuthoritySpan {
  std::string scheme;
  std::size_t begin = 0, end = 0;
};

AuthoritySpan FindAuthority(std::string_view address) {
  AuthoritySpan span;
  const std::size_t colon = address.find(':');
  bool named = colon != std::string_view::npos && colon > 0 && address.substr(colon + 1, 2) == "//";
  for (std::size_t i = 0; named && i < colon; ++i) named = IsSchemeCharacter(address[i], i == 0);
  if (named) {
    span.scheme = LowerAscii(address.substr(0, colon));
    span.begin = colon + 3;
  } else if (address.substr(0, 2) == "//") {
    span.begin = 2;
  }
  span.end = std::min(address.find_first_of("/?#", span.begin), address.size());
  return span;
}

// The inside of an IPv6 literal's brackets: hexadecimal digits, colons (two at least) and the
// dots of an IPv4 address within; no future form, no zone.
bool IsIpv6Literal(std::string_view text) {
  int colons = 0;
  for (char c : text) {
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex && c != ':' && c != '.') return false;
    colons += c == ':';
  }
  return colons >= 2;
}

// 1-65535 written in decimal digits; else 0.
int PortNumber(std::string_view digits) {
  if (digits.empty() || digits.size() > 5) return 0;
  int port = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    port = port * 10 + (c - '0');
  }
  return port <= 65535 ? port : 0;
}

}  // namespace

HostAndPort ReadHostAndPort(std::string_view text, int defaultPort) {
  HostAndPort read;
  std::string_view host = text, rest;
  if (!text.empty() && text[0] == '[') {
    const std::size_t close = text.find(']');
    if (close == std::string_view::npos || !IsIpv6Literal(text.substr(1, close - 1))) return read;
    host = text.substr(0, close + 1);
    rest = text.substr(close + 1);
    if (!rest.empty() && rest[0] != ':') return read;
  } else {
    const std::size_t colon = text.find(':');
    host = text.substr(0, colon);
    if (colon != std::string_view::npos) rest = text.substr(colon);
    if (host.find_first_of("@[]") != std::string_view::npos) return read;
  }
  if (host.empty()) return read;
  read.host = LowerAscii(host);
  if (!rest.empty()) {
    read.portWritten = true;
    read.portText = std::string(rest.substr(1));
  }
  read.port = read.portText.empty() ? defaultPort : PortNumber(read.portText);
  return read;
}

UrlAuthority ReadUrlAuthority(std::string_view address) {
  const AuthoritySpan span = FindAuthority(address);
  std::string_view authority = address.substr(span.begin, span.end - span.begin);
  UrlAuthority read;
  // A user part holds no "@" of its own (it would be escaped), nor does a host: all before
  // the last one is the user part, whatever it holds.
  const std::size_t at = authority.rfind('@');
  if (at != std::string_view::npos) {
    read.hasUserPart = true;
    read.userPart = std::string(authority.substr(0, at));
    authority.remove_prefix(at + 1);
  }
  static_cast<HostAndPort&>(read) = ReadHostAndPort(authority, span.scheme == "https" ? 443 : 80);
  read.scheme = span.scheme;
  return read;
}

std::string UrlHost(std::string_view address, bool domainOnly, bool keepPort, int extraLabels, bool labelsFromRight) {
  if (labelsFromRight) {
    std::string lower = LowerAscii(address);
    RemoveAll(lower, "https://");
    RemoveAll(lower, "http://");
    std::string host = lower.substr(0, lower.find_first_of("/?#"));
    const int dots = (domainOnly ? 1 : 2) + (extraLabels > 0 ? extraLabels : 0);
    host = AfterDotFromRight(host, dots);
    if (!keepPort) host = host.substr(0, host.find(':'));
    return host;
  }
  const UrlAuthority authority = ReadUrlAuthority(address);
  std::string host = authority.host;
  if (domainOnly && !host.empty() && host[0] != '[') {
    const std::vector<std::string> labels = SplitText(host, ".");
    if (labels.size() >= 2) host = labels[labels.size() - 2] + "." + labels.back();
  }
  if (keepPort && !host.empty() && authority.portWritten) host += ":" + authority.portText;
  return host;
}

int UrlPort(std::string_view address) { return ReadUrlAuthority(address).port; }

std::string UrlPath(std::string_view address) {
  const std::size_t found = address.find_first_of("/?#", FindAuthority(address).end);
  if (found == std::string_view::npos) return "/";
  const std::string path(address.substr(found));
  return path[0] == '/' ? path : "/" + path;
}
