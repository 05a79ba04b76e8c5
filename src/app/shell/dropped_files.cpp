#include "app/shell/dropped_files.h"

#include <cstring>

namespace {

// Reads names of one character type from `at`; false when a name or the closing empty one
// runs past the end.
template <typename Char>
bool ReadNames(const unsigned char* bytes, std::size_t size, std::size_t at, std::vector<std::wstring>& names) {
  auto charAt = [&](std::size_t offset) {
    Char unit;
    std::memcpy(&unit, bytes + offset, sizeof unit);  // a wide list need not be aligned
    return unit;
  };
  for (;;) {
    std::size_t end = at;
    while (end + sizeof(Char) <= size && charAt(end) != 0) {
      // No path holds a control character: a block that does is no drop.
      if (static_cast<unsigned>(charAt(end)) < 0x20) return false;
      end += sizeof(Char);
    }
    if (end + sizeof(Char) > size) return false;  // no zero inside the block
    if (end == at) return true;                   // the empty name closes the list
    if constexpr (sizeof(Char) == sizeof(wchar_t)) {
      std::wstring name((end - at) / sizeof(Char), L'\0');
      std::memcpy(name.data(), bytes + at, end - at);
      names.push_back(std::move(name));
    } else {
      const int length = static_cast<int>(end - at);
      const auto* text = reinterpret_cast<const char*>(bytes + at);
      const int wide = MultiByteToWideChar(CP_ACP, 0, text, length, nullptr, 0);
      if (wide <= 0) return false;
      std::wstring name(static_cast<std::size_t>(wide), L'\0');
      MultiByteToWideChar(CP_ACP, 0, text, length, name.data(), wide);
      names.push_back(std::move(name));
    }
    at = end + sizeof(Char);
  }
}

}  // namespace

std::optional<std::vector<std::wstring>> ParseDropList(const unsigned char* bytes, std::size_t size) {
  if (!bytes || size < sizeof(DROPFILES)) return std::nullopt;
  DROPFILES header;
  std::memcpy(&header, bytes, sizeof header);
  if (header.pFiles < sizeof(DROPFILES) || header.pFiles >= size) return std::nullopt;
  std::vector<std::wstring> names;
  const bool read = header.fWide ? ReadNames<wchar_t>(bytes, size, header.pFiles, names)
                                 : ReadNames<char>(bytes, size, header.pFiles, names);
  if (!read) return std::nullopt;
  return names;
}

std::optional<std::vector<std::wstring>> ReadDroppedFiles(HDROP drop) {
  if (!drop) return std::nullopt;
  // GlobalSize answers 0 for anything that is not a live global block of this process.
  const SIZE_T size = GlobalSize(drop);
  if (size == 0) return std::nullopt;
  const auto* bytes = static_cast<const unsigned char*>(GlobalLock(drop));
  if (!bytes) return std::nullopt;
  std::optional<std::vector<std::wstring>> names = ParseDropList(bytes, size);
  GlobalUnlock(drop);
  return names;
}
