#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Program text is std::string of code page 936 (GBK) bytes; a byte of 0x81 or more starts
// a double-byte character. Positions handed in and out are 1-based byte positions.

inline constexpr UINT kProgramCodePage = 936;

// A counted block of bytes.
using ByteSet = std::vector<uint8_t>;

// Whether a byte starts a double-byte character.
bool IsLeadByte(char c);
// Byte length of the character at index i (a lead byte at the very end stands alone).
std::size_t CharLength(std::string_view text, std::size_t i);
// Whether every lead byte is followed by a trail byte of the code page (0x40 to 0xFE but
// 0x7F). The system's conversion takes the byte after a lead byte into the character, a quote
// or a comma too: a reader to which such bytes mean something checks first.
bool IsWellFormedText(std::string_view text);
// The ASCII letters in lower case; double-byte characters, trail bytes included, stay.
std::string LowerAscii(std::string_view text);

// Program text to and from UTF-16, for the W functions of the system. Characters that the
// target cannot hold become its default character, never a look-alike.
std::wstring ToWide(std::string_view text, UINT codePage = kProgramCodePage);
std::string FromWide(std::wstring_view text, UINT codePage = kProgramCodePage);
// The same without stand-ins: nothing when a character has no equivalent in the code page
// (a name that would come out changed names another file).
std::optional<std::string> FromWideExact(std::wstring_view text, UINT codePage = kProgramCodePage);

// The first count characters, a double-byte character counting as one; full-width ASCII
// forms and the ideographic space come back in half width. Empty for a count of 0 or less.
std::string LeftChars(std::string_view text, int count);

// The leading whole number of the text: full-width forms count as their half-width ones,
// blanks and one sign may precede the digits, anything after them is ignored. Nothing when
// the text does not begin with a number; a number beyond 32 bits is held at the bound.
std::optional<int32_t> LeadingWholeNumber(std::string_view text);

// The text before the first occurrence of the marker; empty when it does not occur.
// start 0 or 1 searches from the beginning, p >= 2 from byte position p; -1 searches
// backwards from position L (the length), -k from L - k, taking only occurrences that end
// before that position. ignoreCase folds the ASCII letters only.
std::string TextLeftOf(std::string_view text, std::string_view marker, int start = 0, bool ignoreCase = false);

// An element of a sequence as it is.
struct SameElement {
  template <typename Element>
  Element operator()(Element element) const {
    return element;
  }
};

// Calls found(i) for each index at which the pattern occurs in the text (sequences of equal
// element type, their elements compared as the projection gives them), in increasing order,
// until it answers false. Linear in both lengths (Knuth-Morris-Pratt), where trying each
// index is their product. An empty pattern never occurs.
template <typename Sequence, typename Found, typename Projection = SameElement>
void ForEachOccurrence(const Sequence& text, const Sequence& pattern, Found found, Projection project = {}) {
  const std::size_t m = pattern.size();
  if (m == 0 || m > text.size()) return;
  std::vector<std::size_t> border(m, 0);
  for (std::size_t i = 1, k = 0; i < m; ++i) {
    while (k > 0 && project(pattern[i]) != project(pattern[k])) k = border[k - 1];
    if (project(pattern[i]) == project(pattern[k])) ++k;
    border[i] = k;
  }
  for (std::size_t i = 0, k = 0; i < text.size(); ++i) {
    const auto element = project(text[i]);
    while (k > 0 && element != project(pattern[k])) k = border[k - 1];
    if (element == project(pattern[k])) ++k;
    if (k == m) {
      if (!found(i + 1 - m)) return;
      k = border[k - 1];
    }
  }
}

// Answers, for indexes asked in increasing order, whether each starts a character of the
// program text (its end counts as one), walking the text once.
class CharacterStartWalk {
 public:
  explicit CharacterStartWalk(std::string_view text) : text_(text) {}

  bool IsStart(std::size_t i) {
    while (next_ < i) next_ += CharLength(text_, next_);
    return next_ == i;
  }

 private:
  std::string_view text_;
  std::size_t next_ = 0;
};

// The text between the first start marker found from the start position and the next end
// marker after it; empty when either is missing. "#引号" in a marker stands for '"'.
std::string TextBetween(std::string_view text, std::string_view startMarker, std::string_view endMarker,
                        int start = 0, bool ignoreCase = false);

// Every "#引号" replaced by a double quote.
std::string ReplaceQuoteMarker(std::string_view text);

// UTF-16LE code units of program text, terminating zero unit included.
ByteSet AnsiToUtf16Bytes(std::string_view text);
// Program text in UTF-8.
std::string AnsiToUtf8(std::string_view text);
// Text of a code page as UTF-16LE bytes, terminating zero unit included; empty on failure.
ByteSet TextToWide(std::string_view text, UINT codePage = CP_UTF8);
// UTF-16LE bytes (up to the first zero unit) as text of a code page.
std::string WideToText(const ByteSet& wide, UINT codePage = kProgramCodePage);

// Opens a web address with the shell's "open" verb when its scheme is http, https or the
// messenger's; anything else (files, script addresses, other schemes) is not opened.
// Always answers 0.
int OpenUrlInShell(std::string_view url);

// Lets tests stand in for ShellExecuteW; nullptr restores it.
using ShellOpenRoutine = HINSTANCE(WINAPI*)(HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT);
void SetShellOpenRoutineForTesting(ShellOpenRoutine routine);
