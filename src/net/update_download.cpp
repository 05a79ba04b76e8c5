#include "net/update_download.h"

#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <iterator>
#include <memory>

#include "app/shell/owned_handle.h"
#include "app/shell/product_settings.h"
#include "app/shell/text.h"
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

using InternetHandle = OwnedHandle<InternetCloseHandle>;

// The announced body size: none without a Content-Length; kBadSize for a value that is no
// decimal number (WinINet's own reading makes "-1" 4,294,967,295).
constexpr uint64_t kBadSize = UINT64_MAX;
std::optional<uint64_t> AnnouncedSize(HINTERNET request) {
  DWORD size = 0;
  if (!HttpQueryInfoW(request, HTTP_QUERY_CONTENT_LENGTH, nullptr, &size, nullptr) &&
      GetLastError() == ERROR_HTTP_HEADER_NOT_FOUND)
    return std::nullopt;
  const std::string text = TrimBlanks(QueryText(request, HTTP_QUERY_CONTENT_LENGTH));
  if (text.empty() || text.size() > 19) return kBadSize;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return kBadSize;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  return value;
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
    if (Fetch(std::move(address))) return 0;
    // The file goes before the decision is told and before the request closes, which may wait
    // for the rest of the body.
    file_.Reset();
    DeleteFileW(ToWide(path_).c_str());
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
    DWORD state = 0;
    InternetGetConnectedState(&state, 0);
    const std::wstring agent = L"Agent" + ToWide(std::to_string(GetTickCount64()));
    internet_.Reset(InternetOpenW(agent.c_str(),
                                  (state & INTERNET_CONNECTION_PROXY) ? INTERNET_OPEN_TYPE_PRECONFIG
                                                                      : INTERNET_OPEN_TYPE_PRECONFIG_WITH_NO_AUTOPROXY,
                                  nullptr, nullptr, 0));
    if (!internet_) return false;

    // No Accept-Encoding: the executable's bytes are wanted as they are, not compressed.
    static constexpr wchar_t kHeaders[] =
        L"Accept: */*\r\nAccept-Language: zh-cn\r\n"
        L"User-Agent: Mozilla/4.0(compatible; MSIE 6.0; Windows NT 5.0; MyIE2; .NET CLR 1.1.4322)";
    for (int hop = 0;; ++hop) {
      const int port = UrlPort(address);
      if (port <= 0 || port > 65535) return false;
      const bool secure = IsHttpsAddress(address);
      request_.Reset();
      connection_.Reset(InternetConnectW(internet_.get(), ToWide(UrlHost(address)).c_str(),
                                         static_cast<INTERNET_PORT>(port), nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0));
      if (!connection_) return false;
      request_.Reset(HttpOpenRequestW(connection_.get(), L"GET", ToWide(UrlPath(address)).c_str(), L"HTTP/1.1",
                                      nullptr, nullptr,
                                      INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_PRAGMA_NOCACHE |
                                          INTERNET_FLAG_NO_AUTO_REDIRECT | INTERNET_FLAG_NO_UI |
                                          (secure ? INTERNET_FLAG_SECURE : 0),
                                      0));
      if (!request_) return false;
      // A connection that falls silent ends the call blocked in it.
      DWORD timeout = limits_.stallMs;
      for (DWORD option : {INTERNET_OPTION_RECEIVE_TIMEOUT, INTERNET_OPTION_SEND_TIMEOUT, INTERNET_OPTION_CONNECT_TIMEOUT})
        InternetSetOptionW(request_.get(), option, &timeout, sizeof timeout);
      if (!HttpSendRequestW(request_.get(), kHeaders, static_cast<DWORD>(std::size(kHeaders) - 1), nullptr, 0) ||
          !Answered())
        return false;
      const DWORD status = QueryNumber(request_.get(), HTTP_QUERY_STATUS_CODE);
      if (status == 200) break;
      if (!IsRedirect(status) || hop == kDownloadRedirectLimit) return false;
      address = RedirectAddress(address, QueryText(request_.get(), HTTP_QUERY_LOCATION));
      if (!IsPermittedAddress(address)) return false;
    }

    // The progress reports count in 32 bits.
    const uint64_t cap = std::min<uint64_t>(limits_.capBytes, UINT32_MAX);
    const std::optional<uint64_t> announced = AnnouncedSize(request_.get());
    if (announced && *announced > cap) return false;
    const uint64_t most = announced ? *announced : cap;
    control_.Expect(most);
    if (!control_.WhileRunning([&] {
          file_.Reset(CreateFileW(ToWide(path_).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
          return static_cast<bool>(file_);
        }))
      return false;
    return ReadBody(announced, most);
  }

  // Whole reads, with no question of what has arrived before each: a read that waits for its
  // 16 KB is a sign of life when it returns, and a watcher's stall limit covers the wait.
  bool ReadBody(std::optional<uint64_t> announced, uint64_t most) {
    const uint32_t total = announced ? static_cast<uint32_t>(*announced) : 0;
    const ULONGLONG start = GetTickCount64();
    auto buffer = std::make_unique<uint8_t[]>(kDownloadReadSize);
    uint64_t received = 0;
    while (!announced || received < most) {
      // Without an announced size, one byte past the cap is enough to know the body is too long.
      const uint64_t wanted = std::min<uint64_t>(kDownloadReadSize, most - received + (announced ? 0 : 1));
      DWORD read = 0;
      if (!InternetReadFile(request_.get(), buffer.get(), static_cast<DWORD>(wanted), &read) || !Answered()) return false;
      if (read == 0) break;
      received += read;
      if (received > most) return false;
      if (!control_.WhileRunning([&] { return WriteAll(file_.get(), buffer.get(), read); })) return false;
      if (progress_) {
        const ULONGLONG elapsed = GetTickCount64() - start;
        progress_(total, static_cast<uint32_t>(received), elapsed == 0 ? 10u : static_cast<uint32_t>(elapsed));
      }
      if (cancelled_ && cancelled_()) return false;
    }
    // A connection that ends early reads like the end of the file.
    if (announced && received != *announced) return false;
    file_.Reset();
    control_.BodyArrived();
    return true;
  }

  const std::string& path_;
  const DownloadProgress& progress_;
  const DownloadCancelled& cancelled_;
  const DownloadLimits& limits_;
  DownloadControl& control_;
  // Closed in reverse order, the file first; all on this thread.
  InternetHandle internet_, connection_, request_;
  OwnedFile file_;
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
  }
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

void DownloadControl::BodyArrived() {
  bodyArrived_ = true;
  Wake();
}

bool DownloadControl::WhileRunning(const std::function<bool()>& step) {
  std::lock_guard<std::mutex> lock(mutex_);
  return state_ == State::Running && step();
}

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
