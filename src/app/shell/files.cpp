#include "app/shell/files.h"

#include <algorithm>
#include <utility>

#include "app/shell/owned_handle.h"

std::optional<ByteSet> ReadWholeFile(const std::string& path, std::size_t maxSize) {
  if (path.empty()) return std::nullopt;
  OwnedFile file(CreateFileW(ToWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return std::nullopt;
  LARGE_INTEGER size{};
  const auto limit = static_cast<LONGLONG>(std::min<std::size_t>(maxSize, 0x7FFFFFFF));
  if (!GetFileSizeEx(file.get(), &size) || size.QuadPart < 0 || size.QuadPart > limit) return std::nullopt;
  ByteSet bytes(static_cast<std::size_t>(size.QuadPart));
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD read = 0;
    if (!ReadFile(file.get(), bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &read, nullptr))
      return std::nullopt;
    if (read == 0) break;
    done += read;
  }
  bytes.resize(done);
  return bytes;
}

bool WriteWholeFile(const std::string& path, const void* data, std::size_t size, DWORD attributes) {
  if (path.empty()) return false;
  OwnedFile file(CreateFileW(ToWide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, attributes, nullptr));
  if (!file) return false;
  const auto* bytes = static_cast<const uint8_t*>(data);
  std::size_t done = 0;
  while (done < size) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size - done, std::size_t{1} << 30));
    DWORD written = 0;
    if (!WriteFile(file.get(), bytes + done, chunk, &written, nullptr) || written == 0) return false;
    done += written;
  }
  return true;
}
