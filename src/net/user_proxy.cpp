#include "net/user_proxy.h"

#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "app/shell/text.h"
#include "net/address_policy.h"
#include "net/http_text.h"
#include "net/url_parts.h"
#include "net/winhttp_library.h"

namespace {

// '*' stands for any run of characters; case is ignored.
bool MatchesWildcard(std::string_view pattern, std::string_view text) {
  size_t p = 0, t = 0, starAt = std::string_view::npos, resumeAt = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starAt = p++;
      resumeAt = t;
    } else if (p < pattern.size() && LowerAscii(pattern.substr(p, 1)) == LowerAscii(text.substr(t, 1))) {
      ++p;
      ++t;
    } else if (starAt != std::string_view::npos) {
      p = starAt + 1;
      t = ++resumeAt;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// The entries of a proxy or bypass list, separated by semicolons or blanks.
std::vector<std::string> ListEntries(std::string_view list) {
  std::string joined(list);
  std::replace_if(joined.begin(), joined.end(), [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }, ';');
  std::vector<std::string> entries;
  for (const std::string& entry : SplitText(joined, ";"))
    if (!entry.empty()) entries.push_back(entry);
  return entries;
}

// The texts the system hands over in GlobalAlloc blocks, freed with the holder.
class SystemText {
 public:
  explicit SystemText(LPWSTR& text) : text_(text) {}
  ~SystemText() {
    if (text_) GlobalFree(text_);
  }
  SystemText(const SystemText&) = delete;
  SystemText& operator=(const SystemText&) = delete;
  std::string Get() const { return text_ ? FromWide(text_, CP_ACP) : std::string(); }

 private:
  LPWSTR& text_;
};

// What automatic configuration answers for the address: the proxy, empty for a direct
// connection; none when it has no answer (nothing discovered, no script, a script that fails).
std::optional<std::string> AskAutomaticConfiguration(HINTERNET session, const std::wstring& address,
                                                     WINHTTP_AUTOPROXY_OPTIONS& options, std::string_view host,
                                                     bool secure) {
  WINHTTP_PROXY_INFO info{};
  const bool answered = WinHttp().getProxyForUrl(session, address.c_str(), &options, &info) != FALSE;
  const SystemText proxy(info.lpszProxy), bypass(info.lpszProxyBypass);
  if (!answered) return std::nullopt;
  if (info.dwAccessType != WINHTTP_ACCESS_TYPE_NAMED_PROXY) return std::string();
  return ProxyForHost(proxy.Get(), bypass.Get(), host, secure);
}

std::optional<std::string> AutomaticProxyFor(std::string_view address, const WINHTTP_CURRENT_USER_IE_PROXY_CONFIG& config,
                                             uint32_t waitMs) {
  const WinHttpHandle session(WinHttp().open(nullptr, WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                                             WINHTTP_NO_PROXY_BYPASS, 0));
  if (!session) return std::nullopt;
  const int timeout = static_cast<int>(std::min<uint32_t>(waitMs, INT32_MAX));
  WinHttp().setTimeouts(session.get(), timeout, timeout, timeout, timeout);
  const std::wstring wideAddress = ToWide(address, CP_ACP);
  const std::string host = UrlHost(address);
  const bool secure = IsHttpsAddress(address);
  if (config.fAutoDetect) {
    WINHTTP_AUTOPROXY_OPTIONS options{};
    options.dwFlags = WINHTTP_AUTOPROXY_AUTO_DETECT;
    options.dwAutoDetectFlags = WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A;
    if (auto proxy = AskAutomaticConfiguration(session.get(), wideAddress, options, host, secure)) return proxy;
  }
  if (config.lpszAutoConfigUrl && *config.lpszAutoConfigUrl) {
    WINHTTP_AUTOPROXY_OPTIONS options{};
    options.dwFlags = WINHTTP_AUTOPROXY_CONFIG_URL;
    options.lpszAutoConfigUrl = config.lpszAutoConfigUrl;
    if (auto proxy = AskAutomaticConfiguration(session.get(), wideAddress, options, host, secure)) return proxy;
  }
  return std::nullopt;
}

}  // namespace

std::string UserProxyFor(std::string_view address, uint32_t waitMs) {
  const WinHttpUse use;
  if (!use) return {};
  WINHTTP_CURRENT_USER_IE_PROXY_CONFIG config{};
  if (!WinHttp().getUserProxyConfig(&config)) return {};
  const SystemText script(config.lpszAutoConfigUrl), proxy(config.lpszProxy), bypass(config.lpszProxyBypass);
  if (config.fAutoDetect || config.lpszAutoConfigUrl) {
    if (std::optional<std::string> automatic = AutomaticProxyFor(address, config, waitMs)) return *automatic;
  }
  return ProxyForHost(proxy.Get(), bypass.Get(), UrlHost(address), IsHttpsAddress(address));
}

std::string ProxyForHost(std::string_view proxyList, std::string_view bypassList, std::string_view host, bool secure) {
  for (const std::string& entry : ListEntries(bypassList)) {
    if (entry == "<local>" ? host.find('.') == std::string_view::npos : MatchesWildcard(entry, host)) return {};
  }
  std::string forEveryScheme;
  for (const std::string& entry : ListEntries(proxyList)) {
    const size_t equals = entry.find('=');
    std::string target = equals == std::string::npos ? entry : entry.substr(equals + 1);
    const size_t schemeEnd = target.find("://");
    if (schemeEnd != std::string::npos) target.erase(0, schemeEnd + 3);
    while (!target.empty() && target.back() == '/') target.pop_back();
    if (equals == std::string::npos) {
      if (forEveryScheme.empty()) forEveryScheme = target;
    } else if (LowerAscii(entry.substr(0, equals)) == (secure ? "https" : "http")) {
      return target;
    }
  }
  return forEveryScheme;
}

bool AnswerProxyWithLogon(HINTERNET request) {
  DWORD supported = 0, first = 0, target = 0;
  if (!WinHttp().queryAuthSchemes(request, &supported, &first, &target) || target != WINHTTP_AUTH_TARGET_PROXY)
    return false;
  constexpr DWORD kLogon = WINHTTP_AUTH_SCHEME_NEGOTIATE | WINHTTP_AUTH_SCHEME_NTLM;
  const DWORD scheme = (first & kLogon) ? first
                       : (supported & WINHTTP_AUTH_SCHEME_NEGOTIATE) ? WINHTTP_AUTH_SCHEME_NEGOTIATE
                       : (supported & WINHTTP_AUTH_SCHEME_NTLM)      ? WINHTTP_AUTH_SCHEME_NTLM
                                                                     : 0;
  // No name and no password: the system's own credentials of the logged-on user.
  return scheme != 0 &&
         WinHttp().setCredentials(request, WINHTTP_AUTH_TARGET_PROXY, scheme, nullptr, nullptr, nullptr) != FALSE;
}
