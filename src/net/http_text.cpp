#include "net/http_text.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace {

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  return true;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

constexpr std::string_view kCrLf = "\r\n";

// A byte as a search that ignores case compares it: every ASCII letter folded.
struct FoldedByte {
  char operator()(char c) const { return FoldAscii(c); }
};

}  // namespace

const char* HttpVerb(HttpMethod method) {
  static const char* const kVerbs[] = {"GET", "POST", "HEAD", "PUT", "OPTIONS", "DELETE", "TRACE", "CONNECT"};
  return method >= 0 && method < 8 ? kVerbs[method] : kVerbs[0];
}

std::string TrimBlanks(std::string_view text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return std::string(text.substr(begin, end - begin));
}

std::vector<std::string> SplitText(std::string_view text, std::string_view separator) {
  std::vector<std::string> pieces;
  if (text.empty()) return pieces;
  if (separator.empty()) return {std::string(text)};
  std::size_t start = 0;
  for (;;) {
    const std::size_t found = text.find(separator, start);
    if (found == std::string_view::npos) {
      pieces.emplace_back(text.substr(start));
      return pieces;
    }
    pieces.emplace_back(text.substr(start, found - start));
    start = found + separator.size();
  }
}

bool ContainsNoCase(std::string_view text, std::string_view needle) {
  if (needle.empty()) return true;
  bool found = false;
  ForEachOccurrence(text, needle, [&found](std::size_t) {
    found = true;
    return false;
  }, FoldedByte{});
  return found;
}

std::string CapitaliseFirst(std::string_view text) {
  std::string result(text);
  if (!result.empty() && result[0] >= 'a' && result[0] <= 'z') result[0] = static_cast<char>(result[0] - 'a' + 'A');
  return result;
}

std::string NormaliseHeaderNames(std::string_view headers) {
  std::string result;
  for (const std::string& line : SplitText(headers, kCrLf)) {
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string name;
    bool first = true;
    for (const std::string& part : SplitText(line.substr(0, colon), "-")) {
      if (!first) name += '-';
      name += CapitaliseFirst(part);
      first = false;
    }
    if (!result.empty()) result += kCrLf;
    result += name + line.substr(colon);
  }
  return result;
}

std::string HeaderName(std::string_view line) {
  const std::size_t colon = line.find(':');
  return colon == std::string_view::npos ? std::string() : TrimBlanks(line.substr(0, colon));
}

std::string HeaderValue(std::string_view line) {
  const std::size_t colon = line.find(':');
  return colon == std::string_view::npos ? std::string() : TrimBlanks(line.substr(colon + 1));
}

std::string GetHeaderValue(std::string_view headers, std::string_view name) {
  for (const std::string& line : SplitText(headers, kCrLf)) {
    if (line.find(':') != std::string::npos && HeaderName(line) == name) return HeaderValue(line);
  }
  return {};
}

std::string TextRightOf(std::string_view text, std::string_view marker, int start, bool ignoreCase) {
  if (marker.empty() || marker.size() > text.size()) return {};
  CharacterStartWalk starts(text);
  std::size_t found = std::string_view::npos;
  auto search = [&](auto occurrence) {
    if (ignoreCase) ForEachOccurrence(text, marker, occurrence, FoldedByte{});
    else ForEachOccurrence(text, marker, occurrence);
  };
  if (start >= 0) {
    const std::size_t limit = static_cast<std::size_t>(start) >= text.size() ? 0 : text.size() - start;
    search([&](std::size_t i) {
      if (i + marker.size() > limit) return false;
      if (starts.IsStart(i)) found = i;
      return true;
    });
  } else {
    const std::size_t from = static_cast<std::size_t>(-(static_cast<long long>(start))) - 1;
    search([&](std::size_t i) {
      if (i < from || !starts.IsStart(i)) return true;
      found = i;
      return false;
    });
  }
  if (found == std::string_view::npos) return {};
  return std::string(text.substr(found + marker.size()));
}

// A cookie without a name or an "=" is no cookie (RFC 6265 ignores it), and one with a
// control character would break the header it goes into.
bool IsUsableCookie(std::string_view cookie) {
  const std::size_t equals = cookie.find('=');
  if (equals == std::string_view::npos || CookieName(cookie).empty()) return false;
  // A ";" inside a cookie is no part of one: it would split it at the next merge.
  if (cookie.find(';') != std::string_view::npos) return false;
  // A lead byte that ends a cookie would take the separator after it for its second half.
  std::size_t last = 0;
  for (std::size_t i = 0; i < cookie.size(); i += CharLength(cookie, i)) last = i;
  if (CharLength(cookie, last) == 1 && IsLeadByte(cookie[last])) return false;
  return std::none_of(cookie.begin(), cookie.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

std::string ReceivedCookies(std::string_view headers) {
  std::string cookies;
  for (const std::string& line : SplitText(headers, kCrLf)) {
    const std::size_t colon = line.find(':');
    // Header names are case-insensitive on the wire.
    if (colon == std::string::npos || !EqualNoCase(TrimBlanks(line.substr(0, colon)), "Set-Cookie")) continue;
    std::string_view value = std::string_view(line).substr(colon + 1);
    value = value.substr(0, value.find(';'));
    const std::string cookie = TrimBlanks(value);
    if (!IsUsableCookie(cookie)) continue;
    if (!cookies.empty()) cookies += "; ";
    cookies += cookie;
  }
  return cookies;
}

std::string RedirectTarget(std::string_view headers) {
  std::string target;
  for (const std::string& line : SplitText(headers, kCrLf)) {
    if (line.size() >= 10 && EqualNoCase(std::string_view(line).substr(0, 10), "Location: ")) target = line.substr(10);
  }
  return target;
}

BodyLength ReadBodyLength(std::string_view headers) {
  BodyLength size;
  bool coded = false;
  std::optional<std::string> length;
  for (const std::string& line : SplitText(headers, kCrLf)) {
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    const std::string name = TrimBlanks(line.substr(0, colon)), value = TrimBlanks(line.substr(colon + 1));
    if (EqualNoCase(name, "Transfer-Encoding")) coded = true;
    if (!EqualNoCase(name, "Content-Length")) continue;
    if (length && *length != value) size.refused = true;
    length = value;
  }
  if (!length) return size;
  if (coded || length->empty() || length->size() > 19) size.refused = true;
  uint64_t value = 0;
  for (char c : *length) {
    if (c < '0' || c > '9') size.refused = true;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  if (!size.refused) size.announced = value;
  return size;
}

bool ResponseHasBody(std::string_view verb, int status) {
  return !EqualNoCase(verb, "HEAD") && status >= 200 && status != 204 && status != 304;
}

std::string StatusFromHeaders(std::string_view headers) {
  const std::string_view line = headers.substr(0, headers.find(kCrLf));
  if (line.compare(0, 5, "HTTP/") != 0) return {};
  const std::size_t blank = line.find(' ');
  return blank == std::string_view::npos ? std::string() : std::string(line.substr(blank + 1));
}

std::string CookieName(std::string_view cookie) { return TrimBlanks(cookie.substr(0, cookie.find('='))); }

bool CookieListHasName(const std::vector<std::string>& items, std::string_view name) {
  return std::any_of(items.begin(), items.end(), [&](const std::string& item) { return CookieName(item) == name; });
}

std::string MergeCookies(std::string_view oldList, std::string_view newList) {
  const auto itemsOf = [&](std::string_view list) {
    std::string trimmed = TrimBlanks(list);
    if (!trimmed.empty() && trimmed.back() == ';') trimmed += ' ';
    std::vector<std::string> items;
    for (const std::string& item : SplitText(trimmed, "; ")) {
      std::string cookie = TrimBlanks(item);
      if (IsUsableCookie(cookie)) items.push_back(std::move(cookie));
    }
    return items;
  };
  // Each name at its first place with its last value; an old cookie only when the new list
  // does not name it.
  std::vector<std::string> merged;
  std::unordered_map<std::string, std::size_t> places;
  std::size_t newCount = 0;
  const auto add = [&](std::string_view list, bool isNew) {
    for (std::string& item : itemsOf(list)) {
      const auto [place, added] = places.try_emplace(CookieName(item), merged.size());
      if (added) merged.push_back(std::move(item));
      else if (isNew || place->second >= newCount) merged[place->second] = std::move(item);
    }
  };
  add(newList, true);
  newCount = merged.size();
  add(oldList, false);
  std::string joined;
  constexpr std::string_view kDeleted = "=deleted";
  for (const std::string& item : merged) {
    if (item.size() >= kDeleted.size() && item.compare(item.size() - kDeleted.size(), kDeleted.size(), kDeleted) == 0)
      continue;
    if (!joined.empty()) joined += "; ";
    joined += item;
  }
  return joined;
}

std::string DistinctItems(std::string_view text, std::string_view separator, bool bySeparator) {
  const std::vector<std::string> items = bySeparator ? SplitText(text, separator) : SplitCharacters(text);
  std::vector<std::string> kept;
  std::unordered_set<std::string> seen;
  for (const std::string& item : items)
    if (seen.insert(item).second) kept.push_back(item);
  std::string joined;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i > 0) joined += separator;
    joined += kept[i];
  }
  return joined;
}

std::vector<std::string> SplitCharacters(std::string_view text) {
  std::vector<std::string> characters;
  for (std::size_t i = 0; i < text.size();) {
    const bool pair = i + 1 < text.size() && ((text[i] == '\r' && text[i + 1] == '\n') || IsLeadByte(text[i]));
    const std::size_t length = pair ? 2 : 1;
    characters.emplace_back(text.substr(i, length));
    i += length;
  }
  return characters;
}

int FindTextInList(const std::vector<std::string>& items, std::string_view text) {
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i] == text) return static_cast<int>(i + 1);
  return -1;
}

std::string Base64Encode(std::string_view bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string encoded;
  encoded.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t count = std::min<std::size_t>(3, bytes.size() - i);
    uint32_t group = 0;
    for (std::size_t k = 0; k < 3; ++k)
      group = (group << 8) | (k < count ? static_cast<uint8_t>(bytes[i + k]) : 0u);
    for (std::size_t k = 0; k < 4; ++k)
      encoded += k <= count ? kAlphabet[(group >> (18 - 6 * k)) & 0x3F] : '=';
  }
  return encoded;
}

std::string Utf8ToAnsi(std::string_view bytes) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (bytes.substr(0, 3) == kByteOrderMark) bytes.remove_prefix(3);
  return FromWide(ToWide(bytes, CP_UTF8));
}

std::optional<std::string> EncodeUri(std::string_view text) {
  static constexpr std::string_view kKept = "-_.!~*'();/?:@&=+$,#";
  static constexpr char kDigits[] = "0123456789ABCDEF";
  const std::wstring wide = ToWide(text);
  if (wide.empty() && !text.empty()) return std::nullopt;
  std::string encoded;
  for (std::size_t i = 0; i < wide.size(); ++i) {
    uint32_t code = wide[i];
    const bool letterOrDigit = (code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9');
    if (letterOrDigit || (code < 0x80 && kKept.find(static_cast<char>(code)) != std::string_view::npos)) {
      encoded += static_cast<char>(code);
      continue;
    }
    if (code >= 0xDC00 && code <= 0xDFFF) return std::nullopt;
    if (code >= 0xD800 && code <= 0xDBFF) {
      if (i + 1 >= wide.size() || wide[i + 1] < 0xDC00 || wide[i + 1] > 0xDFFF) return std::nullopt;
      code = 0x10000 + ((code - 0xD800) << 10) + (wide[++i] - 0xDC00);
    }
    uint8_t utf8[4];
    std::size_t length = 0;
    if (code < 0x80) {
      utf8[length++] = static_cast<uint8_t>(code);
    } else if (code < 0x800) {
      utf8[length++] = static_cast<uint8_t>(0xC0 | (code >> 6));
      utf8[length++] = static_cast<uint8_t>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      utf8[length++] = static_cast<uint8_t>(0xE0 | (code >> 12));
      utf8[length++] = static_cast<uint8_t>(0x80 | ((code >> 6) & 0x3F));
      utf8[length++] = static_cast<uint8_t>(0x80 | (code & 0x3F));
    } else {
      utf8[length++] = static_cast<uint8_t>(0xF0 | (code >> 18));
      utf8[length++] = static_cast<uint8_t>(0x80 | ((code >> 12) & 0x3F));
      utf8[length++] = static_cast<uint8_t>(0x80 | ((code >> 6) & 0x3F));
      utf8[length++] = static_cast<uint8_t>(0x80 | (code & 0x3F));
    }
    for (std::size_t k = 0; k < length; ++k) {
      encoded += '%';
      encoded += kDigits[utf8[k] >> 4];
      encoded += kDigits[utf8[k] & 0x0F];
    }
  }
  return encoded;
}
