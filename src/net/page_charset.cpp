#include "net/page_charset.h"

#include "app/shell/text.h"

namespace {

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsAtNoCase(std::string_view text, std::size_t at, std::string_view word) {
  if (word.size() > text.size() - at) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (FoldAscii(text[at + i]) != word[i]) return false;
  return true;
}

bool IsWordByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }

// The name at "charset=" when one follows: an optional character that is no word
// character, then at least one of [-\w].
std::string NameAfter(std::string_view text, std::size_t at) {
  for (std::size_t skip = 0; skip <= 1; ++skip) {
    std::size_t i = at;
    if (skip == 1) {
      if (i >= text.size() || IsWordByte(text[i]) || IsLineEnd(text[i])) break;
      i += CharLength(text, i);
    }
    std::size_t end = i;
    while (end < text.size() && (IsWordByte(text[end]) || text[end] == '-')) ++end;
    if (end > i) return std::string(text.substr(i, end - i));
  }
  return {};
}

}  // namespace

std::string DeclaredCharset(std::string_view page) {
  const std::string_view head = page.substr(0, 1024);
  for (std::size_t meta = 0; meta < head.size(); meta += CharLength(head, meta)) {
    if (!StartsAtNoCase(head, meta, "<meta")) continue;
    // The lazy ".+?" of the pattern: at least one character, none of them a line end.
    std::size_t at = meta + 5;
    if (at >= head.size() || IsLineEnd(head[at])) continue;
    for (at += CharLength(head, at); at < head.size(); at += CharLength(head, at)) {
      if (StartsAtNoCase(head, at, "charset=")) {
        std::string name = NameAfter(head, at + 8);
        if (!name.empty()) return name;
      }
      if (IsLineEnd(head[at])) break;
    }
  }
  return {};
}

std::optional<UINT> CodePageOfCharset(std::string_view name) {
  struct Entry {
    const char* name;
    UINT codePage;
  };
  static constexpr Entry kCharsets[] = {
      {"utf-8", CP_UTF8},         {"utf8", CP_UTF8},           {"gbk", 936},
      {"gb2312", 936},            {"x-gbk", 936},              {"big5", 950},
      {"shift_jis", 932},         {"shift-jis", 932},          {"sjis", 932},
      {"euc-jp", 20932},          {"euc-kr", 949},             {"ks_c_5601-1987", 949},
      {"iso-8859-1", 28591},      {"latin1", 28591},           {"iso-8859-2", 28592},
      {"iso-8859-5", 28595},      {"iso-8859-15", 28605},      {"us-ascii", 20127},
      {"windows-1250", 1250},     {"windows-1251", 1251},      {"windows-1252", 1252},
      {"koi8-r", 20866},
  };
  const std::string lower = LowerAscii(name);
  for (const Entry& entry : kCharsets)
    if (lower == entry.name) return entry.codePage;
  return std::nullopt;
}

std::string DecodeDeclaredCharset(const std::string& page) {
  const std::string charset = DeclaredCharset(page);
  if (charset.empty() || charset == "gbk" || charset == "gb2312") return page;
  const std::optional<UINT> codePage = CodePageOfCharset(charset);
  if (!codePage) return page;
  const std::wstring wide = ToWide(page, *codePage);
  if (wide.empty() && !page.empty()) return page;
  return FromWide(wide);
}
