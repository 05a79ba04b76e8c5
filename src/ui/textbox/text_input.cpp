#include "ui/textbox/text_input.h"

#include <algorithm>

#include "app/shell/text.h"
#include "ui/textbox/text_model.h"

namespace {

constexpr std::wstring_view kLineBreak = L"\r\n";

// Walks program text character by character and keeps those in (or, without keep, out of) the class.
template <typename InClass>
std::string KeepCharacters(std::string_view text, bool keep, InClass inClass) {
  std::string kept;
  kept.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = CharLength(text, i);
    const std::string_view character = text.substr(i, length);
    if (inClass(character) == keep) kept += character;
    i += length;
  }
  return kept;
}

bool SingleByteIn(std::string_view character, char low, char high) {
  return character.size() == 1 && character[0] >= low && character[0] <= high;
}

}  // namespace

std::wstring ProgramTextToWide(std::string_view text) { return ToWide(text, kProgramCodePage); }

std::string WideToProgramText(std::wstring_view text) { return FromWide(text, kProgramCodePage); }

std::string FilterDoubleByteCharacters(std::string_view text, bool keep) {
  return KeepCharacters(text, keep, [](std::string_view c) { return IsLeadByte(c[0]); });
}

std::string FilterLowercaseLetters(std::string_view text, bool keep) {
  return KeepCharacters(text, keep, [](std::string_view c) { return SingleByteIn(c, 'a', 'z'); });
}

std::string FilterDigits(std::string_view text, bool keep) {
  return KeepCharacters(text, keep, [](std::string_view c) { return SingleByteIn(c, '0', '9'); });
}

bool InputModeAccepts(int mode, wchar_t unit) {
  switch (mode) {
    case kInputDigits: return (unit >= L'0' && unit <= L'9') || unit == L'.' || unit == L'-';
    case kInputLetters: return (unit >= L'A' && unit <= L'Z') || (unit >= L'a' && unit <= L'z');
    default: return true;
  }
}

std::wstring ApplyInputWhitelist(int mode, std::wstring text) {
  std::erase_if(text, [mode](wchar_t unit) { return !InputModeAccepts(mode, unit); });
  return text;
}

std::wstring CutToCharacters(std::wstring_view text, int count) {
  std::size_t length = std::min(text.size(), static_cast<std::size_t>(std::max(0, count)));
  if (length > 0 && length < text.size() && text[length - 1] == L'\r' && text[length] == L'\n') --length;
  return std::wstring(text.substr(0, length));
}

std::vector<std::wstring> SplitAtLineBreaks(std::wstring_view text) {
  std::vector<std::wstring> pieces;
  if (text.empty()) return pieces;
  for (std::size_t from = 0;;) {
    const std::size_t at = text.find(kLineBreak, from);
    pieces.emplace_back(text.substr(from, at == std::wstring_view::npos ? std::wstring_view::npos : at - from));
    if (at == std::wstring_view::npos) return pieces;
    from = at + kLineBreak.size();
  }
}

std::wstring RemoveLineBreaks(std::wstring text) {
  std::size_t kept = text.find(kLineBreak);
  if (kept == std::wstring::npos) return text;
  for (std::size_t from = kept; from < text.size();) {
    if (text.compare(from, kLineBreak.size(), kLineBreak) == 0) {
      from += kLineBreak.size();
      continue;
    }
    text[kept++] = text[from++];
  }
  text.resize(kept);
  return text;
}

std::wstring PasswordMaskOf(std::string_view mask) {
  const std::wstring wide = ProgramTextToWide(mask);
  return wide.empty() ? std::wstring(L"*") : wide.substr(0, 1);
}
