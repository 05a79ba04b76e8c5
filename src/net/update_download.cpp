#include "net/update_download.h"

#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/owned_handle.h"
#include "app/shell/product_settings.h"
#include "app/shell/text.h"
#include "net/address_policy.h"
#include "net/connection_relay.h"
#include "net/http_text.h"
#include "net/url_parts.h"
#include "net/winhttp_library.h"

// Through WinHTTP, not WinINet: closing a WinINet request reads the rest of its body on the
// closing thread (an endless body for ever), while a closed WinHTTP request reads nothing more.
// Neither can be stopped while it reads a response's headers, which the relay bounds.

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

// The user's static proxy setting for the host; empty for a direct connection.
std::string UserProxyFor(std::string_view host, bool secure) {
  WINHTTP_CURRENT_USER_IE_PROXY_CONFIG config{};
  if (!WinHttp().getUserProxyConfig(&config)) return {};
  const std::string proxyList = config.lpszProxy ? FromWide(config.lpszProxy, CP_ACP) : std::string();
  const std::string bypassList = config.lpszProxyBypass ? FromWide(config.lpszProxyBypass, CP_ACP) : std::string();
  for (LPWSTR text : {config.lpszAutoConfigUrl, config.lpszProxy, config.lpszProxyBypass})
    if (text) GlobalFree(text);
  return ProxyForHost(proxyList, bypassList, host, secure);
}

bool HasNonAscii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  return false;
}

BOOL WINAPI CloseWinHttpHandle(HINTERNET handle) { return WinHttp().closeHandle(handle); }
using InternetHandle = OwnedHandle<CloseWinHttpHandle>;

DWORD QueryStatus(HINTERNET request) {
  DWORD value = 0, size = sizeof value;
  if (!WinHttp().queryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                              WINHTTP_HEADER_NAME_BY_INDEX, &value, &size, WINHTTP_NO_HEADER_INDEX))
    return 0;
  return value;
}

std::string QueryText(HINTERNET request, DWORD query) {
  DWORD size = 0;
  WinHttp().queryHeaders(request, query, WINHTTP_HEADER_NAME_BY_INDEX, nullptr, &size, WINHTTP_NO_HEADER_INDEX);
  if (size == 0) return {};
  std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
  if (!WinHttp().queryHeaders(request, query, WINHTTP_HEADER_NAME_BY_INDEX, text.data(), &size, WINHTTP_NO_HEADER_INDEX))
    return {};
  text.resize(std::min<std::size_t>(text.find(L'\0'), size / sizeof(wchar_t)));
  return FromWide(text);
}

bool IsRedirect(DWORD status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// A Location as a whole address: absolute, or a path on the same scheme, host and port.
// Empty for any other form, which is not followed.
std::string RedirectAddress(const std::string& from, const std::string& location) {
  if (location.find("://") != std::string::npos) return location;
  if (location.empty() || location[0] != '/' || (location.size() > 1 && location[1] == '/')) return {};
  const std::size_t scheme = from.find("://");
  if (scheme == std::string::npos) return {};
  const std::size_t path = from.find_first_of("/?#", scheme + 3);
  return from.substr(0, path) + location;
}

bool SameNameNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return (x >= 'A' && x <= 'Z' ? x + 32 : x) == (y >= 'A' && y <= 'Z' ? y + 32 : y);
         });
}

// The body's size as the headers give it. Refused: a size that is no decimal number, two
// Content-Length values that differ, or a Content-Length beside a transfer coding (each
// reading would frame the body otherwise, and a server that sends both is not to be trusted
// with an executable). None without a Content-Length.
struct BodySize {
  bool refused = false;
  std::optional<uint64_t> announced;
};

BodySize ReadBodySize(HINTERNET request) {
  const std::string head = QueryText(request, WINHTTP_QUERY_RAW_HEADERS_CRLF);
  BodySize size;
  bool coded = false;
  std::optional<std::string> length;
  for (std::size_t at = head.find("\r\n"); at != std::string::npos;) {
    const std::size_t begin = at + 2;
    at = head.find("\r\n", begin);
    const std::string_view line = std::string_view(head).substr(begin, at == std::string::npos ? std::string::npos : at - begin);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string name = TrimBlanks(line.substr(0, colon)), value = TrimBlanks(line.substr(colon + 1));
    if (SameNameNoCase(name, "Transfer-Encoding")) coded = true;
    if (!SameNameNoCase(name, "Content-Length")) continue;
    if (length && *length != value) size.refused = true;
    length = value;
  }
  if (!length) return size;
  if (coded || length->empty() || length->size() > 19) size.refused = true;
  uint64_t value = 0;
  for (char c : *length) {
    if (c < '0' || c > '9') size.refused = true;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  if (!size.refused) size.announced = value;
  return size;
}

uint64_t TransferMs(const DownloadLimits& limits, uint64_t bytes) {
  const uint64_t rate = std::max<uint32_t>(limits.slowestBytesPerSecond, 1);
  return limits.stallMs + bytes / rate * 1000 + bytes % rate * 1000 / rate;
}

// The download on the calling thread: every handle is opened, read and closed here.
class Transfer {
 public:
  Transfer(const std::string& path, const DownloadProgress& progress, const DownloadCancelled& cancelled,
           const DownloadLimits& limits, DownloadControl& control)
      : path_(path), progress_(progress), cancelled_(cancelled), limits_(limits), control_(control) {}

  int Run(std::string address) {
    const bool fetched = Fetch(std::move(address));
    if (fetched) return 0;
    // The file goes with the decision, before the request closes.
    control_.Abandon();
    return -1;
  }

 private:
  // False when the server's answer cannot go on: the control abandoned, a limit run out.
  bool Answered() {
    control_.Alive();
    return !control_.AbandonWhenDue() && !control_.Abandoned();
  }

  bool Fetch(std::string address) {
    if (!use_ || !WinHttp().checkPlatform()) return false;
    static constexpr wchar_t kAgent[] = L"Mozilla/4.0(compatible; MSIE 6.0; Windows NT 5.0; MyIE2; .NET CLR 1.1.4322)";
    // No Accept-Encoding: the executable's bytes are wanted as they are, not compressed.
    static constexpr wchar_t kHeaders[] = L"Accept: */*\r\nAccept-Language: zh-cn\r\n";
    for (int hop = 0;; ++hop) {
      const int port = UrlPort(address);
      if (port <= 0 || port > 65535) return false;
      const bool secure = IsHttpsAddress(address);
      const std::string host = UrlHost(address);
      // Behind the user's proxy the relay is made for the proxy and passes the client's
      // requests on as they are.
      const std::string proxy = limits_.proxy ? *limits_.proxy : UserProxyFor(host, secure);
      const std::string relayHost = proxy.empty() ? host : UrlHost("http://" + proxy);
      const int relayPort = proxy.empty() ? port : UrlPort("http://" + proxy);
      if (relayHost.empty() || relayPort <= 0 || relayPort > 65535) return false;
      // Each hop through a relay of its own to that one server: what the client cannot be
      // stopped from reading, the relay stops.
      request_.Reset();
      connection_.Reset();
      session_.Reset();
      relay_.reset();
      RelayLimits relayLimits;
      relayLimits.connectMs = limits_.stallMs;
      relayLimits.toProxy = !proxy.empty();
      DownloadControl& control = control_;
      relay_ = std::make_unique<ConnectionRelay>(relayHost, relayPort, relayLimits,
                                                 [&control] { return control.Abandoned() || control.AbandonWhenDue(); });
      const std::wstring relayAddress = relay_->ProxyAddress();
      if (relayAddress.empty()) return false;
      session_.Reset(
          WinHttp().open(kAgent, WINHTTP_ACCESS_TYPE_NAMED_PROXY, relayAddress.c_str(), WINHTTP_NO_PROXY_BYPASS, 0));
      if (!session_) return false;
      connection_.Reset(WinHttp().connect(session_.get(), ToWide(host).c_str(), static_cast<INTERNET_PORT>(port), 0));
      if (!connection_) return false;
      // The path is sent as it is: non-ASCII characters are already percent-encoded.
      request_.Reset(WinHttp().openRequest(connection_.get(), L"GET", ToWide(UrlPath(address)).c_str(), nullptr,
                                           WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                           WINHTTP_FLAG_REFRESH | WINHTTP_FLAG_ESCAPE_DISABLE |
                                               WINHTTP_FLAG_ESCAPE_DISABLE_QUERY | (secure ? WINHTTP_FLAG_SECURE : 0)));
      if (!request_) return false;
      // Each wait is bounded, the connect included: a connection that falls silent ends the
      // call blocked in it. Set on the request: some implementations ignore the session's.
      const int timeout = static_cast<int>(limits_.stallMs);
      DWORD responseTimeout = limits_.stallMs;
      // Every request on a connection of its own, which ends with it: nothing is kept alive
      // that a server could go on sending on.
      DWORD features = WINHTTP_DISABLE_COOKIES | WINHTTP_DISABLE_REDIRECTS | WINHTTP_DISABLE_KEEP_ALIVE;
      if (!WinHttp().setTimeouts(request_.get(), timeout, timeout, timeout, timeout) ||
          !WinHttp().setOption(request_.get(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &responseTimeout,
                               sizeof responseTimeout) ||
          !WinHttp().setOption(request_.get(), WINHTTP_OPTION_DISABLE_FEATURE, &features, sizeof features))
        return false;
      if (!WinHttp().sendRequest(request_.get(), kHeaders, static_cast<DWORD>(std::size(kHeaders) - 1),
                                 WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
          !Answered() || !WinHttp().receiveResponse(request_.get(), nullptr) || !Answered())
        return false;
      relay_->HeadRead();
      const DWORD status = QueryStatus(request_.get());
      if (status == 200) break;
      if (!IsRedirect(status) || hop == kDownloadRedirectLimit) return false;
      address = RedirectAddress(address, QueryText(request_.get(), WINHTTP_QUERY_LOCATION));
      if (!IsPermittedAddress(address)) return false;
    }

    // The progress reports count in 32 bits.
    const uint64_t cap = std::min<uint64_t>(limits_.capBytes, UINT32_MAX);
    const BodySize size = ReadBodySize(request_.get());
    if (size.refused || (size.announced && *size.announced > cap)) return false;
    const uint64_t most = size.announced ? *size.announced : cap;
    control_.Expect(most);
    if (!control_.MakeFile(path_)) return false;
    return ReadBody(size.announced, most);
  }

  // Reads of at most 16 KB, each a sign of life when it returns; a watcher's stall limit
  // covers the wait.
  bool ReadBody(std::optional<uint64_t> announced, uint64_t most) {
    const uint32_t total = announced ? static_cast<uint32_t>(*announced) : 0;
    const ULONGLONG start = GetTickCount64();
    auto buffer = std::make_unique<uint8_t[]>(kDownloadReadSize);
    uint64_t received = 0;
    while (!announced || received < most) {
      // Without an announced size, one byte past the cap is enough to know the body is too long.
      const uint64_t wanted = std::min<uint64_t>(kDownloadReadSize, most - received + (announced ? 0 : 1));
      DWORD read = 0;
      if (!WinHttp().readData(request_.get(), buffer.get(), static_cast<DWORD>(wanted), &read) || !Answered())
        return false;
      if (read == 0) break;
      received += read;
      if (received > most) return false;
      if (!control_.WriteToFile(buffer.get(), read)) return false;
      if (progress_) {
        const ULONGLONG elapsed = GetTickCount64() - start;
        progress_(total, static_cast<uint32_t>(received), elapsed == 0 ? 10u : static_cast<uint32_t>(elapsed));
      }
      if (cancelled_ && cancelled_()) return false;
    }
    // A connection that ends early reads like the end of the file.
    if (announced && received != *announced) return false;
    return control_.FileArrived();
  }

  const std::string& path_;
  const DownloadProgress& progress_;
  const DownloadCancelled& cancelled_;
  const DownloadLimits& limits_;
  DownloadControl& control_;
  // The DLL outlives the handles, which close in reverse order, all on this thread, and the
  // relay last.
  WinHttpUse use_;
  std::unique_ptr<ConnectionRelay> relay_;
  InternetHandle session_, connection_, request_;
};

}  // namespace

DownloadLimits::DownloadLimits() : capBytes(uint64_t{PRODUCT_DOWNLOAD_CAP_MB} << 20) {}

void DownloadControl::Wake() const {
  if (wake_) SetEvent(wake_);
}

bool DownloadControl::Abandon() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (state_ == State::Committed) return false;
    if (state_ == State::Abandoned) return true;
    state_ = State::Abandoned;
    // No write is in progress (each takes the lock), and none comes after: the file goes
    // now, whatever the download's thread is waiting for.
    file_.Reset();
    if (!path_.empty()) DeleteFileW(path_.c_str());
  }
  Wake();
  return true;
}

bool DownloadControl::MakeFile(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (state_ != State::Running) return false;
  path_ = ToWide(path);
  file_.Reset(CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  return static_cast<bool>(file_);
}

bool DownloadControl::WriteToFile(const uint8_t* data, DWORD size) {
  std::lock_guard<std::mutex> lock(mutex_);
  DWORD written = 0;
  return state_ == State::Running && file_ && WriteFile(file_.get(), data, size, &written, nullptr) && written == size;
}

bool DownloadControl::FileArrived() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (state_ != State::Running || !file_) return false;
    file_.Reset();
  }
  bodyArrived_ = true;
  Wake();
  return true;
}

bool DownloadControl::Commit() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (state_ == State::Abandoned) return false;
    if (state_ == State::Committed) return true;
    state_ = State::Committed;
  }
  Wake();
  return true;
}

DownloadControl::State DownloadControl::Current() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return state_;
}

uint64_t DownloadControl::DueTick() const {
  if (begun_ == 0 || Current() != State::Running) return UINT64_MAX;
  const uint64_t stalled = bodyArrived_ ? UINT64_MAX : lastSign_ + limits_.stallMs;
  return std::min(stalled, overallDue_.load());
}

bool DownloadControl::AbandonWhenDue() { return GetTickCount64() >= DueTick() && Abandon(); }

void DownloadControl::Begin(const DownloadLimits& limits) {
  limits_ = limits;
  const uint64_t now = GetTickCount64();
  lastSign_ = now;
  overallDue_ = now + TransferMs(limits, limits.capBytes);
  begun_ = now;
  Wake();
}

void DownloadControl::Expect(uint64_t bytes) {
  overallDue_ = std::min(overallDue_.load(), begun_ + TransferMs(limits_, std::min(bytes, limits_.capBytes)));
  Wake();
}

void DownloadControl::Alive() { lastSign_ = GetTickCount64(); }


int ProgressPercent(uint32_t total, uint32_t received) {
  if (total == 0) return 0;
  const double percent = static_cast<double>(received) * 100.0 / static_cast<double>(total);
  return percent >= 100.0 ? 100 : static_cast<int>(percent);
}

int DownloadFile(std::string_view url, const std::string& path, const DownloadProgress& progress,
                 const DownloadCancelled& cancelled, const DownloadLimits& limits, DownloadControl* control) {
  DownloadControl own;
  DownloadControl& used = control ? *control : own;
  used.Begin(limits);
  std::string address(url);
  if (HasNonAscii(address)) {
    const std::optional<std::string> encoded = EncodeUri(address);
    address = encoded ? *encoded : std::string();
  }
  if (!IsPermittedAddress(address)) {
    used.Abandon();
    return -1;
  }
  return Transfer(path, progress, cancelled, limits, used).Run(std::move(address));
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
