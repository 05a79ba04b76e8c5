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
#include "net/redirects.h"
#include "net/url_parts.h"
#include "net/user_proxy.h"
#include "net/winhttp_exchange.h"
#include "net/winhttp_library.h"

// Through WinHTTP, not WinINet: closing a WinINet request reads the rest of its body on the
// closing thread (an endless body for ever), while a closed WinHTTP request reads nothing more.
// Neither can be stopped while it reads a response's headers, which the relay bounds. Each hop
// is one exchange (net/winhttp_exchange.h): the relay, not the request's own time-out, ends a
// silent head, and only a head that ended with its blank line lets the body be read.

namespace {

bool HasNonAscii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  return false;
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
  // False when the server's answer cannot go on: the control abandoned, a limit run out (also
  // while the call that just returned waited), the relay's connections cut.
  bool Answered() {
    if (control_.AbandonWhenDue() || control_.Abandoned() || relay_->Cut()) return false;
    control_.Alive();
    return true;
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
      const std::string proxy = limits_.proxy ? *limits_.proxy : UserProxyFor(address, limits_.stallMs);
      const std::string relayHost = proxy.empty() ? host : UrlHost("http://" + proxy);
      const int relayPort = proxy.empty() ? port : UrlPort("http://" + proxy);
      if (relayHost.empty() || relayPort <= 0 || relayPort > 65535) return false;
      // Each hop through a relay of its own to that one server: what the client cannot be
      // stopped from reading, the relay stops.
      exchange_.reset();
      session_.Reset();
      relay_.reset();
      RelayLimits relayLimits;
      relayLimits.connectMs = limits_.stallMs;
      relayLimits.toProxy = !proxy.empty();
      // A proxy that asks who the user is may close its connection before the request comes again.
      if (relayLimits.toProxy) relayLimits.connections = 2;
      DownloadControl& control = control_;
      relay_ = std::make_unique<ConnectionRelay>(relayHost, relayPort, relayLimits,
                                                 [&control] { return control.Abandoned() || control.AbandonWhenDue(); });
      // Through a proxy the relay carries the hop to its server only.
      if (relayLimits.toProxy) relay_->Aim(host, port);
      const std::wstring relayAddress = relay_->ProxyAddress();
      if (relayAddress.empty()) return false;
      session_ = OpenRelaySession(kAgent, relayAddress);
      if (!session_) return false;
      exchange_ = std::make_unique<WinHttpExchange>(*relay_, limits_.stallMs, [this] { return Answered(); });
      // The path is sent as it is: non-ASCII characters are already percent-encoded.
      if (!exchange_->Open(session_.get(), {ToWide(host), static_cast<INTERNET_PORT>(port), ToWide(UrlPath(address)), secure},
                           L"GET", WINHTTP_FLAG_REFRESH | WINHTTP_FLAG_ESCAPE_DISABLE | WINHTTP_FLAG_ESCAPE_DISABLE_QUERY,
                           limits_.requestTimeoutMs))
        return false;
      // Every request on a connection of its own, which ends with it: nothing is kept alive
      // that a server could go on sending on. Behind a proxy the connection is the relay's,
      // which ends with the hop, and the logon answer to the proxy needs it kept.
      DWORD features = WINHTTP_DISABLE_COOKIES | (proxy.empty() ? WINHTTP_DISABLE_KEEP_ALIVE : 0);
      if (!WinHttp().setOption(exchange_->Request(), WINHTTP_OPTION_DISABLE_FEATURE, &features, sizeof features) ||
          !exchange_->Send({kHeaders, std::size(kHeaders) - 1}, {}, !proxy.empty()))
        return false;
      relay_->HeadRead();
      const DWORD status = exchange_->Status();
      if (status == 200) break;
      if (!IsRedirectStatus(static_cast<int>(status)) || hop == kDownloadRedirectLimit) return false;
      address = RedirectedAddress(address, exchange_->HeaderText(WINHTTP_QUERY_LOCATION));
      if (!IsPermittedAddress(address)) return false;
    }

    // The progress reports count in 32 bits.
    const uint64_t cap = std::min<uint64_t>(limits_.capBytes, UINT32_MAX);
    // Refused: lengths that would frame the body two ways.
    const BodyLength& size = exchange_->Length();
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
      if (!exchange_->Read(buffer.get(), static_cast<DWORD>(wanted), read)) return false;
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
  WinHttpHandle session_;
  std::unique_ptr<WinHttpExchange> exchange_;
};

}  // namespace

DownloadLimits::DownloadLimits() : capBytes(uint64_t{PRODUCT_DOWNLOAD_CAP_MB} << 20) {}

DownloadControl::DownloadControl(HANDLE wake, StartRule startRule)
    : wake_(wake),
      startGiven_(startRule == StartRule::OnWatchersWord ? CreateEventW(nullptr, TRUE, FALSE, nullptr) : nullptr) {}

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
    // now, whatever the download's thread is waiting for. A file check holds it until its
    // end, when it goes (EndCheck).
    file_.Reset();
    if (!checking_ && !path_.empty()) DeleteFileW(path_.c_str());
  }
  Wake();
  return true;
}

bool DownloadControl::FileHeld() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return checking_;
}

bool DownloadControl::BeginCheck(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (state_ == State::Abandoned) return false;
  path_ = ToWide(path);
  checking_ = true;
  return true;
}

void DownloadControl::EndCheck() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    checking_ = false;
    if (state_ == State::Abandoned && !path_.empty()) DeleteFileW(path_.c_str());
  }
  Wake();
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

bool DownloadControl::AwaitStart() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Without an event to wait on (the system refused one) the start goes on as if free.
    if (startWord_ != StartWord::None || !startGiven_) return startWord_ != StartWord::Withheld;
    startAsked_ = true;
  }
  Wake();
  WaitForSingleObject(startGiven_.get(), INFINITE);
  std::lock_guard<std::mutex> lock(mutex_);
  return startWord_ == StartWord::Allowed;
}

bool DownloadControl::StartAwaited() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return startAsked_ && startWord_ == StartWord::None;
}

void DownloadControl::GiveStartWord(StartWord word) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (startWord_ != StartWord::None) return;
    startWord_ = word;
  }
  if (startGiven_) SetEvent(startGiven_.get());
  Wake();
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
