#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "app/shell/text.h"

// The private messages a text box answers besides the control base's, and the text helpers
// its message handling hands text out with.
struct TextBoxMessages {
  static constexpr UINT kGetTextMessage = 0x17CF5;  // answers the address of the text
  static constexpr UINT kCopyMessage = 0x17D1D;
  static constexpr UINT kCutMessage = 0x17D1E;
  static constexpr UINT kPasteMessage = 0x17D1F;
  static constexpr UINT kSelectAllMessage = 0x17D20;
  static constexpr UINT kDeleteSelectionMessage = 0x17D21;

  // Characters of a program text, a double-byte character counting once; never below minimum.
  static int CountTextCharacters(std::string_view text, std::optional<int> minimum = std::nullopt);
  // Zero-terminated UTF-16 bytes as program text.
  static std::string WideBytesToText(const ByteSet& bytes);
};
