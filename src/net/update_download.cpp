#include "net/update_download.h"

#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <memory>

#include "app/shell/owned_handle.h"
#include "app/shell/product_settings.h"
#include "app/shell/text.h"
#include "app/shell/threads.h"
#include "net/address_policy.h"
#include "net/http_text.h"
#include "net/url_parts.h"

namespace {

bool HasNonAscii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  return false;
}

DWORD QueryNumber(HINTERNET request, DWORD query) {
  DWORD value = 0, size = sizeof value;
  if (!HttpQueryInfoW(request, query | HTTP_QUERY_FLAG_NUMBER, &value, &size, nullptr)) return 0;
  return value;
}

std::string QueryText(HINTERNET request, DWORD query) {
  DWORD size = 0;
  HttpQueryInfoW(request, query, nullptr, &size, nullptr);
  if (size == 0) return {};
  std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
  if (!HttpQueryInfoW(request, query, text.data(), &size, nullptr)) return {};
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

bool WriteAll(HANDLE file, const uint8_t* data, DWORD size) {
  DWORD written = 0;
  return WriteFile(file, data, size, &written, nullptr) && written == size;
}

// Cancels the control when no byte came for the stall limit or the whole time ran out; a
// blocked read can notice neither itself.
class Watchdog {
 public:
  Watchdog(DownloadControl& control, uint32_t stallMs)
      : control_(control), stallMs_(stallMs), wake_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
    lastByte_ = GetTickCount64();
    if (wake_) thread_ = StartWorker([this] { Watch(); }, "download watchdog");
  }
  ~Watchdog() {
    stopping_ = true;
    if (wake_) SetEvent(wake_);
    KillThread(thread_);
    if (wake_) CloseHandle(wake_);
  }
  bool Running() const { return thread_ != nullptr; }
  void ByteArrived() { lastByte_ = GetTickCount64(); }
  void LimitWholeTransfer(uint64_t ms) {
    deadline_ = GetTickCount64() + std::min<uint64_t>(ms, UINT64_MAX / 4);
    SetEvent(wake_);
  }
  bool Expired() const { return expired_; }

 private:
  void Watch() {
    while (!stopping_) {
      const uint64_t due = std::min<uint64_t>(lastByte_.load() + stallMs_, deadline_.load());
      const uint64_t now = GetTickCount64();
      if (now >= due) {
        expired_ = true;
        control_.Cancel();
        return;
      }
      WaitForSingleObject(wake_, static_cast<DWORD>(std::min<uint64_t>(due - now, 1000) + 1));
    }
  }

  DownloadControl& control_;
  const uint64_t stallMs_;
  HANDLE wake_;
  std::atomic<uint64_t> lastByte_{0}, deadline_{UINT64_MAX / 4};
  std::atomic<bool> expired_{false}, stopping_{false};
  HANDLE thread_ = nullptr;
};

uint64_t TransferMs(const DownloadLimits& limits, uint64_t bytes) {
  const uint64_t rate = std::max<uint32_t>(limits.slowestBytesPerSecond, 1);
  return limits.stallMs + bytes / rate * 1000 + bytes % rate * 1000 / rate;
}

int Download(std::string address, const std::string& path, const DownloadProgress& progress,
             const DownloadCancelled& cancelled, const DownloadLimits& limits, DownloadControl& control) {
  DWORD state = 0;
  InternetGetConnectedState(&state, 0);
  const std::wstring agent = L"Agent" + ToWide(std::to_string(GetTickCount64()));
  HINTERNET internet = InternetOpenW(agent.c_str(),
                                     (state & INTERNET_CONNECTION_PROXY) ? INTERNET_OPEN_TYPE_PRECONFIG
                                                                         : INTERNET_OPEN_TYPE_PRECONFIG_WITH_NO_AUTOPROXY,
                                     nullptr, nullptr, 0);
  if (!internet) return -1;
  // From here the control owns the session; closing it closes every request under it.
  if (!control.Attach(internet)) return -1;
  Watchdog watchdog(control, limits.stallMs);
  if (!watchdog.Running()) return -1;

  // No Accept-Encoding: the executable's bytes are wanted as they are, not compressed.
  static constexpr wchar_t kHeaders[] =
      L"Accept: */*\r\nAccept-Language: zh-cn\r\n"
      L"User-Agent: Mozilla/4.0(compatible; MSIE 6.0; Windows NT 5.0; MyIE2; .NET CLR 1.1.4322)";
  HINTERNET request = nullptr;
  for (int hop = 0;; ++hop) {
    const int port = UrlPort(address);
    if (port <= 0 || port > 65535) return -1;
    const bool secure = IsHttpsAddress(address);
    HINTERNET connection = InternetConnectW(internet, ToWide(UrlHost(address)).c_str(), static_cast<INTERNET_PORT>(port),
                                            nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    if (!connection) return -1;
    request = HttpOpenRequestW(connection, L"GET", ToWide(UrlPath(address)).c_str(), L"HTTP/1.1", nullptr, nullptr,
                               INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_PRAGMA_NOCACHE |
                                   INTERNET_FLAG_NO_AUTO_REDIRECT | INTERNET_FLAG_NO_UI |
                                   (secure ? INTERNET_FLAG_SECURE : 0),
                               0);
    if (!request) return -1;
    // A blocked read also ends by itself after the stall limit, where closing the session
    // under it does not interrupt it.
    DWORD timeout = limits.stallMs;
    for (DWORD option : {INTERNET_OPTION_RECEIVE_TIMEOUT, INTERNET_OPTION_SEND_TIMEOUT, INTERNET_OPTION_CONNECT_TIMEOUT})
      InternetSetOptionW(request, option, &timeout, sizeof timeout);
    if (!HttpSendRequestW(request, kHeaders, static_cast<DWORD>(std::size(kHeaders) - 1), nullptr, 0) ||
        control.Cancelled())
      return -1;
    const DWORD status = QueryNumber(request, HTTP_QUERY_STATUS_CODE);
    if (status == 200) break;
    if (!IsRedirect(status) || hop == kDownloadRedirectLimit) return -1;
    address = RedirectAddress(address, QueryText(request, HTTP_QUERY_LOCATION));
    if (!IsPermittedAddress(address)) return -1;
    InternetCloseHandle(connection);
  }

  OwnedFile file(CreateFileW(ToWide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr));
  if (!file) return -1;
  const uint32_t total = QueryNumber(request, HTTP_QUERY_CONTENT_LENGTH);
  const uint64_t most = total != 0 ? total : std::min<uint64_t>(limits.capBytes, UINT32_MAX);
  watchdog.LimitWholeTransfer(TransferMs(limits, most));
  const ULONGLONG start = GetTickCount64();
  auto buffer = std::make_unique<uint8_t[]>(kDownloadReadSize);
  uint64_t received = 0;
  for (;;) {
    // Asking what has arrived returns with the first bytes, where a read would wait to fill
    // its buffer: each arrival counts against the stall limit.
    DWORD available = 0;
    if (!InternetQueryDataAvailable(request, &available, 0, 0) || control.Cancelled()) return -1;
    if (available == 0) break;
    watchdog.ByteArrived();
    // One byte past the cap is enough to know the body is too long.
    const uint64_t wanted = std::min<uint64_t>({available, kDownloadReadSize, most - received + (total == 0 ? 1 : 0)});
    if (wanted == 0) break;
    DWORD read = 0;
    if (!InternetReadFile(request, buffer.get(), static_cast<DWORD>(wanted), &read) || control.Cancelled()) return -1;
    if (read == 0) break;
    received += read;
    if (received > most) return -1;
    if (!WriteAll(file.get(), buffer.get(), read)) return -1;
    if (progress) {
      const ULONGLONG elapsed = GetTickCount64() - start;
      progress(total, static_cast<uint32_t>(received), elapsed == 0 ? 10u : static_cast<uint32_t>(elapsed));
    }
    if (cancelled && cancelled()) return -1;
  }
  // A connection that ends early reads like the end of the file.
  if (watchdog.Expired() || (total != 0 && received != total)) return -1;
  return 0;
}

}  // namespace

DownloadLimits::DownloadLimits() : capBytes(uint64_t{PRODUCT_DOWNLOAD_CAP_MB} << 20) {}

void DownloadControl::Cancel() {
  HINTERNET session = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    cancelled_ = true;
    std::swap(session, session_);
  }
  if (session) InternetCloseHandle(session);
}

bool DownloadControl::Cancelled() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return cancelled_;
}

bool DownloadControl::Attach(void* session) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (cancelled_) {
    InternetCloseHandle(session);
    return false;
  }
  session_ = session;
  return true;
}

void DownloadControl::Detach() {
  HINTERNET session = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    std::swap(session, session_);
  }
  if (session) InternetCloseHandle(session);
}

int ProgressPercent(uint32_t total, uint32_t received) {
  if (total == 0) return 0;
  const double percent = static_cast<double>(received) * 100.0 / static_cast<double>(total);
  return percent >= 100.0 ? 100 : static_cast<int>(percent);
}

int DownloadFile(std::string_view url, const std::string& path, const DownloadProgress& progress,
                 const DownloadCancelled& cancelled, const DownloadLimits& limits, DownloadControl* control) {
  std::string address(url);
  if (HasNonAscii(address)) {
    const std::optional<std::string> encoded = EncodeUri(address);
    if (!encoded) return -1;
    address = *encoded;
  }
  if (!IsPermittedAddress(address)) return -1;
  DownloadControl own;
  DownloadControl& used = control ? *control : own;
  const int result = Download(std::move(address), path, progress, cancelled, limits, used);
  used.Detach();
  return result;
}
