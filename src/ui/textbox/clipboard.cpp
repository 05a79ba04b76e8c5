// The clipboard's text in its UTF-16 and code page 936 forms.

#include "ui/textbox/clipboard.h"

#include <cstring>

#include "ui/textbox/text_input.h"

namespace {

// Another program may hold the clipboard for a moment.
constexpr int kOpenTries = 5;
constexpr DWORD kOpenRetryMs = 10;

class OpenedClipboard {
 public:
  explicit OpenedClipboard(HWND owner) {
    for (int i = 0; i < kOpenTries && !open_; ++i) {
      if (i > 0) Sleep(kOpenRetryMs);
      open_ = OpenClipboard(owner) != FALSE;
    }
  }
  ~OpenedClipboard() {
    if (open_) CloseClipboard();
  }
  OpenedClipboard(const OpenedClipboard&) = delete;
  OpenedClipboard& operator=(const OpenedClipboard&) = delete;
  bool IsOpen() const { return open_; }

 private:
  bool open_ = false;
};

// A movable block holding the bytes and a zero terminator of the unit's size, handed to the
// clipboard; freed here when the clipboard does not take it.
bool PlaceBlock(UINT format, const void* data, std::size_t size, std::size_t unit) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size + unit);
  if (!block) return false;
  void* target = GlobalLock(block);
  if (!target) {
    GlobalFree(block);
    return false;
  }
  if (size > 0) std::memcpy(target, data, size);
  GlobalUnlock(block);
  if (!SetClipboardData(format, block)) {
    GlobalFree(block);
    return false;
  }
  return true;
}

// The block's units up to the first zero unit, never past the block's end.
template <typename Unit>
std::optional<std::basic_string<Unit>> ReadBlock(UINT format) {
  HANDLE block = GetClipboardData(format);
  if (!block) return std::nullopt;
  const SIZE_T size = GlobalSize(block);
  const auto* data = static_cast<const Unit*>(GlobalLock(block));
  if (!data) return std::nullopt;
  const std::size_t units = size / sizeof(Unit);
  std::size_t length = 0;
  while (length < units && data[length] != 0) ++length;
  std::basic_string<Unit> text(data, length);
  GlobalUnlock(block);
  return text;
}

}  // namespace

bool WriteClipboardText(HWND owner, std::wstring_view text) {
  const OpenedClipboard clipboard(owner);
  if (!clipboard.IsOpen() || !EmptyClipboard()) return false;
  const std::string plain = WideToProgramText(text);
  const bool wide = PlaceBlock(CF_UNICODETEXT, text.data(), text.size() * sizeof(wchar_t), sizeof(wchar_t));
  const bool narrow = PlaceBlock(CF_TEXT, plain.data(), plain.size(), 1);
  return wide && narrow;
}

std::optional<std::wstring> ReadClipboardText(HWND owner) {
  const bool wide = IsClipboardFormatAvailable(CF_UNICODETEXT) != FALSE;
  if (!wide && !IsClipboardFormatAvailable(CF_TEXT)) return std::nullopt;
  const OpenedClipboard clipboard(owner);
  if (!clipboard.IsOpen()) return std::nullopt;
  if (wide) return ReadBlock<wchar_t>(CF_UNICODETEXT);
  const std::optional<std::string> plain = ReadBlock<char>(CF_TEXT);
  if (!plain) return std::nullopt;
  return ProgramTextToWide(*plain);
}
