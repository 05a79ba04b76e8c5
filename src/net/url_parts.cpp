#include "net/url_parts.h"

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

// Where the part after the scheme begins.
std::size_t AfterScheme(std::string_view address) {
  const std::size_t scheme = address.find("://");
  return scheme == std::string_view::npos ? 0 : scheme + 3;
}

}  // namespace

std::string UrlHost(std::string_view address, bool domainOnly, bool keepPort, int extraLabels, bool labelsFromRight) {
  std::string host;
  std::string lower = LowerAscii(address);
  if (labelsFromRight) {
    RemoveAll(lower, "https://");
    RemoveAll(lower, "http://");
    host = lower.substr(0, lower.find_first_of("/?#"));
    const int dots = (domainOnly ? 1 : 2) + (extraLabels > 0 ? extraLabels : 0);
    host = AfterDotFromRight(host, dots);
  } else {
    if (lower.empty() || lower.back() != '/') lower += '/';
    std::string scheme = "https://";
    if (lower.rfind(scheme, 0) != 0) {
      scheme = "http://";
      if (lower.find(scheme) == std::string::npos) lower = scheme + lower;
    }
    // The host ends at the path, or at a query or fragment that follows it directly.
    const std::size_t start = lower.find(scheme) + scheme.size();
    host = lower.substr(start, lower.find_first_of("/?#", start) - start);
    if (domainOnly) {
      const std::vector<std::string> labels = SplitText(host, ".");
      if (labels.size() >= 2) host = labels[labels.size() - 2] + "." + labels.back();
    }
  }
  if (!keepPort) host = host.substr(0, host.find(':'));
  return host;
}

int UrlPort(std::string_view address) {
  const std::string host = UrlHost(address, false, true);
  const std::size_t colon = host.rfind(':');
  if (colon == std::string::npos) return LowerAscii(address.substr(0, 5)) == "https" ? 443 : 80;
  const std::string digits = host.substr(colon + 1);
  if (digits.empty() || digits.size() > 5) return 0;
  int port = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    port = port * 10 + (c - '0');
  }
  return port <= 65535 ? port : 0;
}

std::string UrlPath(std::string_view address) {
  const std::size_t start = AfterScheme(address);
  const std::size_t found = address.find_first_of("/?#", start);
  if (found == std::string_view::npos) return "/";
  const std::string path(address.substr(found));
  return path[0] == '/' ? path : "/" + path;
}
