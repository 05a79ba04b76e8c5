#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

// The download of the new executable, with progress, through WinINet.

// Told after every read that returned bytes: the announced size (0 when the server sends no
// Content-Length), the bytes received so far and the milliseconds since the transfer began.
// Runs on the downloading thread.
using DownloadProgress = std::function<void(uint32_t total, uint32_t received, uint32_t elapsedMs)>;

// Asked after every read: true stops the transfer, which then counts as failed.
using DownloadCancelled = std::function<bool()>;

inline constexpr uint32_t kDownloadReadSize = 16384;
// Redirects followed, each checked before anything is sent to it.
inline constexpr int kDownloadRedirectLimit = 5;

// When a download gives up on a server. The program keeps the defaults; tests shorten them.
struct DownloadLimits {
  uint32_t stallMs = 30000;  // no byte for this long fails the download
  // The whole transfer may take stallMs plus the announced size (or, without one, the cap)
  // at this rate.
  uint32_t slowestBytesPerSecond = 2048;
  uint64_t capBytes;  // the most written without a Content-Length; the build's setting

  DownloadLimits();
};

// Ends a download from another thread at once: the request is closed under the reader, not
// waited for to its next read.
class DownloadControl {
 public:
  DownloadControl() = default;
  DownloadControl(const DownloadControl&) = delete;
  DownloadControl& operator=(const DownloadControl&) = delete;

  void Cancel();
  bool Cancelled() const;

  // The download's side: Attach hands over the session (false, and the session closed, when
  // already cancelled); Detach closes it unless Cancel already did.
  bool Attach(void* session);
  void Detach();

 private:
  mutable std::mutex mutex_;
  void* session_ = nullptr;
  bool cancelled_ = false;
};

// The bar's position for a progress report: received * 100 / total, truncated, at most 100;
// 0 while the total is unknown.
int ProgressPercent(uint32_t total, uint32_t received);

// Fetches the address into the file (created or replaced), in reads of at most 16,384
// bytes. 0 when the whole file arrived; -1 when the address or a redirect's target is not a
// permitted one (checked before anything is sent to it), there are more than
// kDownloadRedirectLimit redirects, the server answers anything but 200, a step fails, fewer
// bytes arrive than the server announced, a body without a size passes the cap, a limit
// runs out, cancelled answers true or the control is cancelled. Bytes beyond the announced
// size are not read. An address with characters outside ASCII is sent percent-encoded as
// UTF-8. On failure the file may hold part of the transfer: the caller deletes it.
int DownloadFile(std::string_view url, const std::string& path, const DownloadProgress& progress,
                 const DownloadCancelled& cancelled = {}, const DownloadLimits& limits = {},
                 DownloadControl* control = nullptr);
