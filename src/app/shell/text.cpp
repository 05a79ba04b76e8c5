#include "app/shell/text.h"

#include <shellapi.h>

#include <algorithm>
#include <climits>

#include "app/shell/product_settings.h"

bool IsLeadByte(char c) { return static_cast<unsigned char>(c) >= 0x81 && static_cast<unsigned char>(c) != 0xFF; }

std::size_t CharLength(std::string_view text, std::size_t i) {
  return IsLeadByte(text[i]) && i + 1 < text.size() ? 2 : 1;
}

bool IsWellFormedText(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!IsLeadByte(text[i])) continue;
    if (++i == text.size()) return false;
    const auto trail = static_cast<unsigned char>(text[i]);
    if (trail < 0x40 || trail == 0x7F || trail == 0xFF) return false;
  }
  return true;
}

namespace {

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Compares the marker with the text at index i character by character, so that folding
// never touches the trail byte of a double-byte character, and a lead byte that ends the
// marker never matches the first half of a character of the text.
bool MatchesAt(std::string_view text, std::size_t i, std::string_view marker, bool ignoreCase) {
  if (marker.size() > text.size() - i) return false;
  for (std::size_t k = 0; k < marker.size();) {
    const std::size_t length = CharLength(marker, k);
    if (length != CharLength(text, i + k)) return false;
    if (length == 2) {
      if (text[i + k] != marker[k] || text[i + k + 1] != marker[k + 1]) return false;
    } else if (ignoreCase ? FoldAscii(text[i + k]) != FoldAscii(marker[k]) : text[i + k] != marker[k]) {
      return false;
    }
    k += length;
  }
  return true;
}

// Calls found(i) for each i, in increasing order until it answers false, at which the marker
// matches the text as MatchesAt compares them. Folding touches single-byte characters only,
// and never a lead byte, so equal folded bytes parse into the same characters: an
// occurrence that starts and ends on character boundaries of the text is a match of whole
// characters (the end rules out a marker's last lead byte taking half of one).
template <typename Found>
void ForEachCharacterMatch(std::string_view text, std::string_view marker, bool ignoreCase, Found found) {
  std::string foldedText, foldedMarker;
  if (ignoreCase) {
    foldedText = LowerAscii(text);
    foldedMarker = LowerAscii(marker);
    text = foldedText;
    marker = foldedMarker;
  }
  CharacterStartWalk starts(text), ends(text);
  ForEachOccurrence(text, marker, [&](std::size_t at) {
    if (!starts.IsStart(at) || !ends.IsStart(at + marker.size())) return true;
    return found(at);
  });
}

// Index of the first occurrence starting at a character boundary at or after from.
std::size_t FindForward(std::string_view text, std::string_view marker, std::size_t from, bool ignoreCase) {
  if (marker.empty()) {
    for (std::size_t i = 0; i < text.size(); i += CharLength(text, i))
      if (i >= from) return i;
    return std::string_view::npos;
  }
  std::size_t found = std::string_view::npos;
  ForEachCharacterMatch(text, marker, ignoreCase, [&](std::size_t at) {
    if (at < from) return true;
    found = at;
    return false;
  });
  return found;
}

// Index of the last occurrence starting at a character boundary that ends before index end.
std::size_t FindBackward(std::string_view text, std::string_view marker, std::size_t end, bool ignoreCase) {
  if (marker.empty()) {
    std::size_t found = std::string_view::npos;
    for (std::size_t i = 0; i <= end && i < text.size(); i += CharLength(text, i)) found = i;
    return found;
  }
  std::size_t found = std::string_view::npos;
  ForEachCharacterMatch(text, marker, ignoreCase, [&](std::size_t at) {
    if (at + marker.size() > end) return false;
    found = at;
    return true;
  });
  return found;
}

// The 0-based index a forward search starts from; start 0 or 1 (or less) is the beginning.
std::size_t ForwardStart(int start) { return start >= 2 ? static_cast<std::size_t>(start - 1) : 0; }

ByteSet WideBytes(const std::wstring& wide) {
  ByteSet bytes((wide.size() + 1) * sizeof(wchar_t), 0);
  for (std::size_t i = 0; i < wide.size(); ++i) {
    bytes[2 * i] = static_cast<uint8_t>(wide[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<uint8_t>(wide[i] >> 8);
  }
  return bytes;
}

bool WideConversionFails(std::string_view text, UINT codePage) {
  return !text.empty() &&
         MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0) == 0;
}

ShellOpenRoutine g_shellOpen = ShellExecuteW;

// The scheme of an absolute address (RFC 3986: a letter, then letters, digits, + - .),
// lower case; empty when the text does not start with one.
std::string UrlScheme(std::string_view url) {
  auto isAlpha = [](char letter) { return (letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z'); };
  auto isDigit = [](char digit) { return digit >= '0' && digit <= '9'; };
  if (url.empty() || !isAlpha(url[0])) return {};
  for (std::size_t i = 1; i < url.size(); ++i) {
    const char character = url[i];
    if (character == ':') return LowerAscii(url.substr(0, i));
    if (!isAlpha(character) && !isDigit(character) && character != '+' && character != '-' && character != '.') return {};
  }
  return {};
}

}  // namespace

std::string LowerAscii(std::string_view text) {
  std::string lower(text);
  for (std::size_t i = 0; i < lower.size(); i += CharLength(lower, i)) lower[i] = FoldAscii(lower[i]);
  return lower;
}

std::wstring ToWide(std::string_view text, UINT codePage) {
  if (text.empty() || text.size() > INT_MAX) return {};
  const int length = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

std::string FromWide(std::wstring_view text, UINT codePage) {
  if (text.empty() || text.size() > INT_MAX) return {};
  // No best fit: it writes a look-alike ("à" for "À", "1" for "¹"), which names another member
  // or file, or reads as a number. The UTF code pages take no such flag, and need none.
  const DWORD flags = codePage == CP_UTF8 || codePage == CP_UTF7 ? 0 : WC_NO_BEST_FIT_CHARS;
  const int units = static_cast<int>(text.size());
  const int length = WideCharToMultiByte(codePage, flags, text.data(), units, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  std::string narrow(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(codePage, flags, text.data(), units, narrow.data(), length, nullptr, nullptr);
  return narrow;
}

std::optional<std::string> FromWideExact(std::wstring_view text, UINT codePage) {
  if (text.empty()) return std::string();
  if (text.size() > INT_MAX) return std::nullopt;
  const int units = static_cast<int>(text.size());
  BOOL usedDefault = FALSE;
  const int length =
      WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, text.data(), units, nullptr, 0, nullptr, &usedDefault);
  if (length <= 0 || usedDefault) return std::nullopt;
  std::string narrow(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, text.data(), units, narrow.data(), length, nullptr,
                      &usedDefault);
  if (usedDefault) return std::nullopt;
  return narrow;
}

std::optional<int32_t> LeadingWholeNumber(std::string_view text) {
  // Half width first, so that "\xA3\xAD\xA3\xB5" (a full-width "-5") reads as -5.
  const std::string half = LeftChars(text, static_cast<int>(std::min<std::size_t>(text.size(), INT_MAX)));
  std::size_t i = 0;
  while (i < half.size() && (half[i] == ' ' || half[i] == '\t')) ++i;
  bool negative = false;
  if (i < half.size() && (half[i] == '+' || half[i] == '-')) negative = half[i++] == '-';
  if (i >= half.size() || half[i] < '0' || half[i] > '9') return std::nullopt;
  int64_t value = 0;
  for (; i < half.size() && half[i] >= '0' && half[i] <= '9'; ++i) {
    value = std::min<int64_t>(value * 10 + (half[i] - '0'), int64_t{INT32_MAX} + 1);
  }
  if (negative) value = -value;
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

std::string LeftChars(std::string_view text, int count) {
  std::string result;
  std::size_t i = 0;
  for (int taken = 0; taken < count && i < text.size(); ++taken) {
    const std::size_t length = CharLength(text, i);
    if (length == 2) {
      // Only the full-width forms of ASCII and the ideographic space have a half-width
      // form in this code page; other double-byte characters stay as they are.
      wchar_t unit = 0;
      if (MultiByteToWideChar(kProgramCodePage, 0, text.data() + i, 2, &unit, 1) == 1) {
        if (unit >= 0xFF01 && unit <= 0xFF5E) {
          result += static_cast<char>(unit - 0xFEE0);
          i += 2;
          continue;
        }
        if (unit == 0x3000) {
          result += ' ';
          i += 2;
          continue;
        }
      }
    }
    result.append(text.substr(i, length));
    i += length;
  }
  return result;
}

std::string TextLeftOf(std::string_view text, std::string_view marker, int start, bool ignoreCase) {
  if (marker.empty()) return {};
  std::size_t found = std::string_view::npos;
  if (start >= 0) {
    found = FindForward(text, marker, ForwardStart(start), ignoreCase);
  } else {
    // Searching backwards from 1-based position p takes occurrences that end before p.
    const long long length = static_cast<long long>(text.size());
    const long long position = start == -1 ? length : length + start;
    if (position > 1) found = FindBackward(text, marker, static_cast<std::size_t>(position - 1), ignoreCase);
  }
  if (found == std::string_view::npos) return {};
  return std::string(text.substr(0, found));
}

std::string TextBetween(std::string_view text, std::string_view startMarker, std::string_view endMarker, int start,
                        bool ignoreCase) {
  const std::string from = ReplaceQuoteMarker(startMarker);
  const std::string to = ReplaceQuoteMarker(endMarker);
  const std::size_t begin = FindForward(text, from, ForwardStart(start), ignoreCase);
  if (begin == std::string_view::npos) return {};
  const std::size_t inner = begin + from.size();
  const std::size_t end = FindForward(text, to, inner, ignoreCase);
  if (end == std::string_view::npos) return {};
  return std::string(text.substr(inner, end - inner));
}

std::string ReplaceQuoteMarker(std::string_view text) {
  static constexpr std::string_view kMarker = "#引号";
  std::string result;
  std::size_t i = 0;
  while (i < text.size()) {
    if (MatchesAt(text, i, kMarker, false)) {
      result += '"';
      i += kMarker.size();
    } else {
      const std::size_t length = CharLength(text, i);
      result.append(text.substr(i, length));
      i += length;
    }
  }
  return result;
}

ByteSet AnsiToUtf16Bytes(std::string_view text) { return TextToWide(text, kProgramCodePage); }

std::string AnsiToUtf8(std::string_view text) { return WideToText(TextToWide(text, kProgramCodePage), CP_UTF8); }

ByteSet TextToWide(std::string_view text, UINT codePage) {
  if (WideConversionFails(text, codePage)) return {};
  return WideBytes(ToWide(text, codePage));
}

std::string WideToText(const ByteSet& wide, UINT codePage) {
  std::wstring units;
  for (std::size_t i = 0; i + 1 < wide.size(); i += 2) {
    const wchar_t unit = static_cast<wchar_t>(wide[i] | (wide[i + 1] << 8));
    if (unit == 0) break;
    units += unit;
  }
  return FromWide(units, codePage);
}

int OpenUrlInShell(std::string_view url) {
  const std::string scheme = UrlScheme(url);
  if (scheme.empty()) return 0;
  if (scheme != "http" && scheme != "https" && scheme != LowerAscii(PRODUCT_MESSENGER_SCHEME)) return 0;
  const std::wstring wide = ToWide(url);
  if (wide.empty()) return 0;
  g_shellOpen(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  return 0;
}

void SetShellOpenRoutineForTesting(ShellOpenRoutine routine) { g_shellOpen = routine ? routine : ShellExecuteW; }
