#include "app/countdown/time_span_text.h"

namespace {

void AppendPart(std::string& text, int64_t value, const char* unit) {
  if (value == 0) return;
  text += std::to_string(value);
  text += unit;
}

std::string TwoDigits(int64_t value) {
  if (value > 99) value = 99;
  return std::string{static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
}

}  // namespace

std::string FormatTimeSpan(int64_t firstSeconds, int64_t secondSeconds) {
  int64_t span = firstSeconds - secondSeconds;
  if (span < 0) span = -span;
  std::string text;
  AppendPart(text, span / 86400, "天");
  AppendPart(text, span % 86400 / 3600, "时");
  AppendPart(text, span % 3600 / 60, "分");
  AppendPart(text, span % 60, "秒");
  return text;
}

std::string KeepDigits(std::string_view text) {
  std::string digits;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    // A trail byte of a double-byte character can look like a digit: step over the pair.
    if (byte >= 0x81 && byte != 0xFF) {
      ++i;
      continue;
    }
    if (byte >= '0' && byte <= '9') digits += static_cast<char>(byte);
  }
  return digits;
}

std::array<std::string, 3> CountdownFieldTexts(int64_t spanSeconds) {
  if (spanSeconds < 0) spanSeconds = -spanSeconds;
  return {TwoDigits(spanSeconds / 3600), TwoDigits(spanSeconds % 3600 / 60), TwoDigits(spanSeconds % 60)};
}
