#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// The download of the new executable, with progress, through WinINet.

// Told after every read that returned bytes: the announced size (0 when the server sends no
// Content-Length), the bytes received so far and the milliseconds since the transfer began.
using DownloadProgress = std::function<void(uint32_t total, uint32_t received, uint32_t elapsedMs)>;

// Asked after every read: true stops the transfer, which then counts as failed.
using DownloadCancelled = std::function<bool()>;

inline constexpr uint32_t kDownloadReadSize = 16384;

// The bar's position for a progress report: received * 100 / total, truncated, at most 100;
// 0 while the total is unknown.
int ProgressPercent(uint32_t total, uint32_t received);

// Fetches the address into the file (created or replaced), in reads of at most 16,384
// bytes. 0 when the whole file arrived; -1 when the address is not a permitted one (before
// or after redirects), the server answers anything but 200, a step fails, or fewer bytes
// arrive than the server announced, or cancelled answers true. An address with characters outside ASCII is sent
// percent-encoded as UTF-8. On failure the file may hold part of the transfer: the caller
// deletes it.
int DownloadFile(std::string_view url, const std::string& path, const DownloadProgress& progress,
                 const DownloadCancelled& cancelled = {});
