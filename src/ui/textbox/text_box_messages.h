#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "app/shell/text.h"

// The text helpers a text box's message handling hands text out with.
struct TextBoxMessages {
  // Characters of a program text, a double-byte character counting once; never below minimum.
  static int CountTextCharacters(std::string_view text, std::optional<int> minimum = std::nullopt);
  // Zero-terminated UTF-16 bytes as program text.
  static std::string WideBytesToText(const ByteSet& bytes);
};
