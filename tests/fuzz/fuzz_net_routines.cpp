// The fuzz routines of what the program reads from the network: JSON replies, hexadecimal
// payloads, response headers and their cookies, HTTP dates and timestamps, web addresses,
// and the downloaded executable's certificate table and version resource.

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <set>

#include "fuzz_input.h"
#include "fuzz_routines.h"
#include "net/date_time_text.h"
#include "net/executable_image.h"
#include "net/http_text.h"
#include "net/json_document.h"
#include "net/network_clock.h"
#include "net/page_charset.h"
#include "net/payload_coding.h"
#include "net/redirects.h"
#include "net/url_parts.h"

namespace fuzz {
namespace {

std::vector<ByteSet> AsSeeds(std::initializer_list<std::string_view> texts) {
  std::vector<ByteSet> seeds;
  for (std::string_view text : texts) seeds.push_back(AsBytes(text));
  return seeds;
}

// ---- JSON ----

std::vector<ByteSet> JsonSeeds() {
  return AsSeeds({R"({"code":200,"msg":"AFFFA91D60898F4E"})",
                  R"({"code":"200","msg":{"app_bb":"2.02","app_nurl":"https://x/新版.exe","app_nshow":"1"}})",
                  R"([1,-2.5e-7,1e400,true,false,null,"a\"b\\c\/\u4e2d\ud83d\ude00",[],{}])",
                  R"({"a":{"b":{"c":[{"d":[1,2,{"e":null}]}]}},"a":1})", "null", "", "[[[[[[[[[[]]]]]]]]]]",
                  R"({"x":01})", "\xEF\xBB\xBF{}", "{\"中文\":\"值\",\"\":\"\"}"});
}

// A path of script member syntax that names the member (a trail byte that looks like a
// quote or a backslash belongs to its character).
std::string MemberPath(const std::string& name) {
  std::string path = "['";
  for (std::size_t i = 0; i < name.size(); i += CharLength(name, i)) {
    if (name[i] == '\'' || name[i] == '\\') path += '\\';
    path.append(name, i, CharLength(name, i));
  }
  return path + "']";
}

std::string CheckReads(const JsonDocument& document, const std::string& path) {
  const JsonValueType type = document.GetType(path);
  const std::string text = document.GetText(path), json = document.GetJson(path);
  if (type == JsonValueType::Missing && !text.empty()) return "a missing value at " + Shown(path) + " has text";
  if (type != JsonValueType::Missing && json.empty()) return "a value at " + Shown(path) + " has no JSON";
  if (type == JsonValueType::Array && document.GetArrayCount(path) < 0) return "a negative count";
  return {};
}

// A parse holds a value exactly when it says so; what it writes reads back as the same
// document; every member is found by its own name.
std::string RunJson(const ByteSet& input) {
  const std::string text = AsText(input);
  JsonDocument document;
  const bool parsed = document.Parse(text);
  if (parsed != (document.GetType("") != JsonValueType::Missing)) return "Parse answered otherwise than the root holds";
  const std::string written = document.ToText();
  if (!parsed) {
    if (written != "null" || !document.GetText("code").empty() || document.GetArrayCount() != 0)
      return "a failed parse left something to read";
    return {};
  }
  if (document.GetJson("") != written) return "the root's JSON differs from the document's";
  // A root that is no finite number is written as null, as JSON has no other form for it.
  if (written == "null") return document.GetType("") == JsonValueType::Number ? std::string() : "written as null";
  JsonDocument again;
  if (!again.Parse(written)) return "the written text does not parse: " + Shown(written);
  if (again.ToText() != written) return "the written text reads back as another document";
  std::vector<std::string> names;
  document.GetMemberNames(names);
  for (std::size_t i = 0; i < names.size() && i < 64; ++i) {
    if (std::string fault = CheckReads(document, MemberPath(names[i])); !fault.empty()) return fault;
    // A "?" may stand for a character the code page cannot show; such a name finds nothing.
    if (names[i].find('?') == std::string::npos && document.GetJson(MemberPath(names[i])).empty())
      return "member " + Shown(names[i]) + " is not found by its name";
  }
  for (int i = 0; i < document.GetArrayCount() && i < 64; ++i)
    if (std::string fault = CheckReads(document, "[" + std::to_string(i) + "]"); !fault.empty()) return fault;
  // The input as a path, too.
  return CheckReads(document, text.substr(0, 200));
}

// ---- Hexadecimal ----

std::vector<ByteSet> HexSeeds() {
  return AsSeeds({"AFFFA91D60898F4E376C56B17A30A12BC07AC1C45C3369D02BA63F3F8FA09E4C", "0f a0", "0FA", "", "zz",
                  "00 11 22 33 44 55 66 77 88 99 aa bb cc dd ee ff", "６４"});
}

std::string RunHex(const ByteSet& input) {
  const std::string text = AsText(input);
  std::string digits;
  bool onlyHex = true;
  for (char c : text) {
    if (c == ' ') continue;
    if (!std::isxdigit(static_cast<unsigned char>(c))) onlyHex = false;
    digits += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  const bool valid = onlyHex && digits.size() % 2 == 0;
  const std::optional<ByteSet> bytes = HexToBytes(text);
  if (bytes.has_value() != valid) return Format("HexToBytes %s %s", bytes ? "read" : "refused", Shown(text).c_str());
  const std::string decrypted = DecryptPayload(text, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
  if (!bytes) return decrypted.empty() ? std::string() : "a message from text that is not hexadecimal";
  if (BytesToHex(AsText(*bytes)) != digits) return "the bytes do not write back as the digits";
  if (decrypted.size() != bytes->size()) return "the decrypted message has another length";
  if (EncryptPayload(decrypted, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345") != digits) return "the message does not encrypt back";
  return {};
}

// ---- Headers and cookies ----

std::vector<ByteSet> HeaderSeeds() {
  return AsSeeds({"HTTP/1.1 200 OK\r\nDate: Sun, 06 Nov 1994 08:49:37 GMT\r\nSet-Cookie: a=1; path=/\r\n"
                  "set-cookie: b=2\r\nLocation: http://x/y\r\nContent-Type: text/html; charset=utf-8\r\n\r\n",
                  "user-agent: X\r\naccept-language:zh\r\nno colon\r\n-x-: \r\n:\r\n",
                  "HTTP/1.0 302\r\nSet-Cookie:;\r\nSet-Cookie: c=deleted\r\nLocation: \r\n",
                  "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=big5\"></head>",
                  "<META charset='utf-8'>新版", "中文: 值\r\n\x81:\x81\r\n"});
}

std::string RunHeaders(const ByteSet& input) {
  const std::string text = AsText(input);
  const std::string normalised = NormaliseHeaderNames(text);
  if (NormaliseHeaderNames(normalised) != normalised) return "normalising twice changes the headers";
  for (const std::string& line : SplitText(normalised, "\r\n")) {
    if (line.find(':') == std::string::npos) return "a line without a colon was kept: " + Shown(line);
    if (GetHeaderValue(normalised, HeaderName(line)).find("\r\n") != std::string::npos) return "a value holds a line break";
  }
  if (normalised.size() >= 2 && normalised.compare(normalised.size() - 2, 2, "\r\n") == 0) return "ends with a line break";
  for (const std::string& part : {ReceivedCookies(text), RedirectTarget(text), StatusFromHeaders(text)})
    if (part.find("\r\n") != std::string::npos) return "a line break in a value taken from the headers";
  for (const std::string& cookie : SplitText(ReceivedCookies(text), "; ")) {
    if (cookie.empty() || cookie.find(';') != std::string::npos) return "a received cookie " + Shown(cookie);
  }
  const std::string charset = DeclaredCharset(text);
  for (char c : charset)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return "a character set " + Shown(charset);
  const std::string decoded = DecodeDeclaredCharset(text);
  if ((charset.empty() || charset == "gbk" || charset == "gb2312") && decoded != text) return "an undeclared page changed";
  return {};
}

std::vector<ByteSet> CookieSeeds() {
  return AsSeeds({"a=0; c=3|a=1; b=2", "a=1; a=1; |b=deleted; c", "|", "x=1;|", " ; ; |=; ==; a=b=c",
                  "中=文; \x81=\x81|中=新"});
}

// The merge of two lists cut from the input at its first "|": no cookie twice, none deleted,
// none from elsewhere, every new one kept.
std::string RunCookies(const ByteSet& input) {
  const std::string text = AsText(input);
  const std::size_t bar = text.find('|');
  const std::string oldList = text.substr(0, bar), newList = bar == std::string::npos ? "" : text.substr(bar + 1);
  const std::string merged = MergeCookies(oldList, newList);
  const std::vector<std::string> items = SplitText(merged, "; ");
  std::set<std::string> seen, names;
  const std::string joined = oldList + "; " + newList;
  for (const std::string& item : items) {
    if (!seen.insert(item).second || !names.insert(CookieName(item)).second) return "twice: " + Shown(item);
    if (item.size() >= 8 && item.compare(item.size() - 8, 8, "=deleted") == 0) return "a deleted cookie kept";
    if (joined.find(item) == std::string::npos) return "a cookie from nowhere: " + Shown(item);
    if (CookieName(item).empty() || item.find('=') == std::string::npos) return "a nameless cookie kept: " + Shown(item);
    for (char c : item)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return "a control character kept: " + Shown(item);
  }
  if (MergeCookies(merged, "") != merged || MergeCookies("", merged) != merged) return "merging again changes the list";
  // The last usable cookie of each new name is kept.
  std::string list = TrimBlanks(newList);
  if (!list.empty() && list.back() == ';') list += ' ';
  std::vector<std::string> usable;
  for (const std::string& piece : SplitText(list, "; ")) {
    const std::string item = TrimBlanks(piece);
    bool control = false;
    for (char c : item) control = control || static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    std::size_t last = 0;
    for (std::size_t k = 0; k < item.size(); k += CharLength(item, k)) last = k;
    control = control || (!item.empty() && CharLength(item, last) == 1 && IsLeadByte(item[last])) ||
              item.find(';') != std::string::npos;
    if (item.find('=') != std::string::npos && !CookieName(item).empty() && !control) usable.push_back(item);
  }
  for (std::size_t i = 0; i < usable.size(); ++i) {
    const std::string& item = usable[i];
    const bool deleted = item.size() >= 8 && item.compare(item.size() - 8, 8, "=deleted") == 0;
    bool replaced = false;
    for (std::size_t k = i + 1; k < usable.size() && !replaced; ++k) replaced = CookieName(usable[k]) == CookieName(item);
    if (!deleted && !replaced && seen.count(item) == 0) return "a new cookie lost: " + Shown(item);
  }
  return {};
}

// ---- Dates ----

std::vector<ByteSet> DateSeeds() {
  return AsSeeds({"Sun, 06 Nov 1994 08:49:37 GMT", "Sunday, 06-Nov-94 08:49:37 GMT", "Sun Nov  6 08:49:37 1994",
                  "Fri, 31 Dec 9999 23:59:59 GMT", "Thu, 29 Feb 2024 16:00:00 GMT", "1700000000", "0000000000",
                  "1709593689000", "-11644473600000", "", "Mon, 32 Jan 2024 00:00:00 GMT"});
}

const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// A date read is a real date-time that writes back to the same date; the timestamp texts
// are empty or of their form.
std::string RunDates(const ByteSet& input) {
  const std::string text = AsText(input);
  if (const std::optional<double> date = HttpDateToUtc8(text)) {
    const std::optional<DateParts> parts = PartsOfDate(*date - 8.0 / 24.0);
    if (!parts) return "a date out of range from " + Shown(text);
    const std::string rewritten = Format("%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[parts->dayOfWeek], parts->day,
                                         kMonths[parts->month - 1], parts->year, parts->hour, parts->minute, parts->second);
    const std::optional<double> again = HttpDateToUtc8(rewritten);
    if (!again || *again != *date) return "the date " + Shown(text) + " does not read back as " + rewritten;
  }
  const std::string shown = TimestampToDateText(text);
  int year, month, day, hour, minute, second;
  char end;
  if (!shown.empty() &&
      std::sscanf(shown.c_str(), "%d-%d-%d %d:%d:%d%c", &year, &month, &day, &hour, &minute, &second, &end) != 6)
    return "a timestamp shown as " + Shown(shown);
  if (!shown.empty() && (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59))
    return "a timestamp shown as " + Shown(shown);
  return {};
}

// ---- Web addresses ----

std::vector<ByteSet> AddressSeeds() {
  return AsSeeds({"https://api.example.com:8443/api.php?act=ini&app=10022&abcde12345", "http://127.0.0.1/新版.exe",
                  "example.com:81", "HTTPS://WWW.Example.COM/a/B#f", "http://h?q=1", "//x:/", "%", "\x81/\x81:\x81",
                  "https://good.example:443@evil.example:443/x", "http://u:p@[::1]:8080/a?b#c", "//[2001:db8::1]/../g",
                  "../g?y#s", "http://a@b@[::ffff:127.0.0.1]:/"});
}

// What a host may hold, read as the clients read it: a name without a port, a user part or a
// path, or a whole IPv6 literal in its brackets.
std::string HostFault(const std::string& host) {
  if (host.find_first_of("/?#@") != std::string::npos) return "a host with a path or user part: " + Shown(host);
  const bool literal = !host.empty() && host[0] == '[';
  if (literal && (host.back() != ']' || host.find_first_of("[]", 1) != host.size() - 1))
    return "a broken IPv6 literal as host: " + Shown(host);
  if (!literal && host.find_first_of(":[]") != std::string::npos) return "a host with a port or bracket: " + Shown(host);
  return {};
}

// The address's own reading, and the text as a server's Location from a base of each kind.
std::string RunAuthority(const std::string& text) {
  const UrlAuthority authority = ReadUrlAuthority(text);
  if (authority.port < 0 || authority.port > 65535) return Format("port %d", authority.port);
  if (authority.port > 0 && authority.host.empty()) return Format("port %d without a host", authority.port);
  if (std::string fault = HostFault(authority.host); !fault.empty()) return fault;
  if (authority.userPart.find_first_of("/?#") != std::string::npos) return "a user part with a path: " + Shown(authority.userPart);
  if (authority.hasUserPart && text.find(authority.userPart + "@") == std::string::npos)
    return "a user part that is not in the address: " + Shown(authority.userPart);
  if (UrlHost(text) != authority.host || UrlPort(text) != authority.port) return "UrlHost or UrlPort reads otherwise";
  for (const char* base : {"https://h:8443/a/b?q", "http://u@[::1]:81/a"}) {
    const std::string next = RedirectedAddress(base, text);
    if (next.empty()) continue;
    const UrlAuthority to = ReadUrlAuthority(next);
    if ((to.scheme != "http" && to.scheme != "https") || to.host.empty())
      return "a redirect to what is no http(s) host: " + Shown(next);
    if (to.hasUserPart || next.find('#') != std::string::npos) return "a redirect with a user part or fragment: " + Shown(next);
    if (std::string fault = HostFault(to.host); !fault.empty()) return fault;
    if (SameOrigin(next, next) != (to.port > 0)) return "an origin that is not its own: " + Shown(next);
  }
  return {};
}

std::string RunAddress(const ByteSet& input) {
  const std::string text = AsText(input);
  const int port = UrlPort(text);
  if (port < 0 || port > 65535) return Format("port %d", port);
  const std::string path = UrlPath(text), host = UrlHost(text, false, true);
  UrlHost(text, true, false, 2, true);
  if (path.empty() || path[0] != '/') return "a path that does not begin with /: " + Shown(path);
  if (host.find_first_of("/?#@") != std::string::npos) return "a host with a path or user part: " + Shown(host);
  if (std::string fault = RunAuthority(text); !fault.empty()) return fault;
  const std::optional<std::string> encoded = EncodeUri(text);
  if (!encoded) return {};
  for (char c : *encoded)
    if (static_cast<unsigned char>(c) < 0x21 || static_cast<unsigned char>(c) > 0x7E) return "an encoded address with " + Shown(*encoded);
  // Reading the escapes back gives the text's characters.
  std::string utf8;
  for (std::size_t i = 0; i < encoded->size(); ++i) {
    if ((*encoded)[i] == '%' && i + 2 < encoded->size() && std::isxdigit(static_cast<unsigned char>((*encoded)[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>((*encoded)[i + 2]))) {
      utf8 += static_cast<char>(std::stoi(encoded->substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      utf8 += (*encoded)[i];
    }
  }
  if (ToWide(utf8, CP_UTF8) != ToWide(text)) return "the encoded address reads back otherwise";
  return {};
}

// ---- Searches and merges over long inputs ----

// Each was once quadratic in its input: made long, an input must still end within the
// hang limit.
std::vector<ByteSet> LongInputSeeds() {
  return AsSeeds({"aaaaaaaaab|aaab", "http://http://https://a.b.c|.", "\x81" "a\x81" "A|\x81" "a", "{\"k\":1,\"l\":[1]}|x"});
}

// The input repeated up to about the size.
std::string Repeated(std::string_view unit, std::size_t size) {
  std::string text;
  if (unit.empty()) return text;
  text.reserve(size + unit.size());
  while (text.size() < size) text += unit;
  return text;
}

// Whether the marker's characters are the text's at the byte index, compared one character
// at a time: a double-byte character exactly, a single byte folded when case does not count.
bool SameCharactersAt(std::string_view text, std::size_t at, std::string_view marker, bool ignoreCase) {
  if (marker.size() > text.size() - at) return false;
  auto fold = [ignoreCase](char c) { return ignoreCase && c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  for (std::size_t k = 0; k < marker.size();) {
    const std::size_t length = CharLength(marker, k);
    if (length != CharLength(text, at + k)) return false;
    if (length == 2 ? text.substr(at + k, 2) != marker.substr(k, 2) : fold(text[at + k]) != fold(marker[k])) return false;
    k += length;
  }
  return true;
}

// TextLeftOf by trying every character of the text in turn.
std::string TextLeftOfByTrying(std::string_view text, std::string_view marker, int start, bool ignoreCase) {
  if (marker.empty()) return {};
  std::size_t found = std::string_view::npos;
  if (start >= 0) {
    const std::size_t from = start >= 2 ? static_cast<std::size_t>(start - 1) : 0;
    for (std::size_t i = 0; i < text.size() && found == std::string_view::npos; i += CharLength(text, i))
      if (i >= from && SameCharactersAt(text, i, marker, ignoreCase)) found = i;
  } else {
    const long long position = static_cast<long long>(text.size()) + (start == -1 ? 0 : start);
    for (std::size_t i = 0; position > 1 && i < text.size(); i += CharLength(text, i))
      if (static_cast<long long>(i + marker.size()) <= position - 1 && SameCharactersAt(text, i, marker, ignoreCase)) found = i;
  }
  return found == std::string_view::npos ? std::string() : std::string(text.substr(0, found));
}

// Program text as the inside of a JSON string of the same characters: a double-byte
// character as it is, a quote, a backslash and a control byte escaped, and any byte that is
// no character of the code page (a lead byte whose next byte cannot end it, 0x80, 0xFF) as
// the escape of its value, so that no byte of the text can end the string.
std::string JsonStringContent(std::string_view text) {
  std::string content;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    if (byte >= 0x81 && byte <= 0xFE && next >= 0x40 && next <= 0xFE && next != 0x7F) {
      content.append(text, i++, 2);
    } else if (byte < 0x20 || byte == '"' || byte == '\\' || byte >= 0x80) {
      content += Format("\\u%04x", byte);
    } else {
      content += static_cast<char>(byte);
    }
  }
  return content;
}

std::string RunLongInputs(const ByteSet& input) {
  const std::string text = AsText(input);
  const std::size_t bar = text.find('|');
  const std::string unit = text.substr(0, bar), markerUnit = bar == std::string::npos ? "a" : text.substr(bar + 1);
  // Short, the search agrees with trying every character.
  for (int start : {0, 3, -1, -3})
    for (bool ignoreCase : {false, true})
      if (TextLeftOf(unit, markerUnit, start, ignoreCase) != TextLeftOfByTrying(unit, markerUnit, start, ignoreCase))
        return Format("TextLeftOf from %d%s finds otherwise than trying each character", start, ignoreCase ? " ignoring case" : "");
  const std::string haystack = Repeated(unit, 1 << 18), marker = Repeated(markerUnit, 1 << 14) + "|";
  const std::string right = TextRightOf(haystack, marker, 0, true);
  const std::string left = TextLeftOf(haystack, marker, -1, true);
  if (!right.empty() || !left.empty()) return "a marker with a bar found in a text without one";
  ContainsNoCase(haystack, Repeated(markerUnit, 1 << 14));
  TextRightOf(haystack, markerUnit, -2);
  UrlHost(haystack, false, false, 2, true);
  // An object of many members merged into one holding them all. The marker ends each name
  // inside the quotes, whatever bytes it holds: the object has 2000 distinct names.
  const std::string suffix = JsonStringContent(markerUnit.substr(0, 8));
  std::string members;
  for (std::size_t i = 0; i < 2000; ++i) members += (i ? ",\"" : "\"") + std::to_string(i) + suffix + "\":1";
  JsonDocument document;
  const std::string object = "{" + members + "}";
  std::vector<std::string> names;
  if (!document.Parse(object) || document.GetMemberNames(names) != 2000)
    return "an object of 2000 names does not read as 2000 members";
  if (!document.SetMember("", object, true) || document.GetMemberNames(names) != 2000)
    return "a merge of an object into itself changed its members";
  return {};
}

// ---- Executable images ----

void PutWord(ByteSet& bytes, std::size_t at, uint32_t value) {
  bytes[at] = static_cast<uint8_t>(value);
  bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

void PutDword(ByteSet& bytes, std::size_t at, uint32_t value) {
  PutWord(bytes, at, value & 0xFFFF);
  PutWord(bytes, at + 2, value >> 16);
}

void AppendUnits(ByteSet& bytes, std::wstring_view text) {
  for (wchar_t unit : text) bytes.insert(bytes.end(), {static_cast<uint8_t>(unit), static_cast<uint8_t>(unit >> 8)});
  bytes.insert(bytes.end(), {0, 0});
}

void PadTo(ByteSet& bytes, std::size_t multiple) {
  while (bytes.size() % multiple) bytes.push_back(0);
}

// A block of a version resource: length, value length, type, key, value, children.
ByteSet VersionBlock(std::wstring_view key, const ByteSet& value, uint32_t valueLength, bool text,
                     const std::vector<ByteSet>& children) {
  ByteSet block(6, 0);
  AppendUnits(block, key);
  PadTo(block, 4);
  block.insert(block.end(), value.begin(), value.end());
  for (const ByteSet& child : children) {
    PadTo(block, 4);
    block.insert(block.end(), child.begin(), child.end());
  }
  PutWord(block, 0, static_cast<uint32_t>(block.size()));
  PutWord(block, 2, valueLength);
  PutWord(block, 4, text ? 1 : 0);
  return block;
}

// The smallest 32-bit image the update reads as a signed program: one resource section
// holding a version resource, and optionally a certificate table of one short signature.
ByteSet ExecutableImage(uint32_t productMs, std::wstring_view productText, bool withCertificate) {
  ByteSet fixed(52, 0);
  PutDword(fixed, 0, 0xFEEF04BD);
  PutDword(fixed, 4, 0x10000);
  PutDword(fixed, 16, productMs);
  ByteSet textValue;
  AppendUnits(textValue, productText);
  const ByteSet product =
      VersionBlock(L"ProductVersion", textValue, static_cast<uint32_t>(productText.size() + 1), true, {});
  const ByteSet info = VersionBlock(L"StringFileInfo", {}, 0, true, {VersionBlock(L"040904b0", {}, 0, true, {product})});
  const ByteSet version = VersionBlock(L"VS_VERSION_INFO", fixed, 52, false, {info});
  // Type 16 (RT_VERSION), name 1, language 0x409, then the data entry and the data.
  ByteSet resources(88, 0);
  PutWord(resources, 14, 1);
  PutDword(resources, 16, 16);
  PutDword(resources, 20, 0x80000000u | 24);
  PutWord(resources, 38, 1);
  PutDword(resources, 40, 1);
  PutDword(resources, 44, 0x80000000u | 48);
  PutWord(resources, 62, 1);
  PutDword(resources, 64, 0x409);
  PutDword(resources, 68, 72);
  PutDword(resources, 72, 0x1000 + 88);
  PutDword(resources, 76, static_cast<uint32_t>(version.size()));
  resources.insert(resources.end(), version.begin(), version.end());
  const auto resourceSize = static_cast<uint32_t>(resources.size());
  constexpr std::size_t kPe = 0x40, kOptional = kPe + 24, kSection = kOptional + 224;
  ByteSet image(0x200, 0);
  image[0] = 'M';
  image[1] = 'Z';
  PutDword(image, 0x3C, kPe);
  std::memcpy(image.data() + kPe, "PE\0\0", 4);
  PutWord(image, kPe + 4, 0x14C);
  PutWord(image, kPe + 6, 1);
  PutWord(image, kPe + 20, 224);
  PutWord(image, kOptional, 0x10B);
  PutDword(image, kOptional + 92, 16);
  PutDword(image, kOptional + 96 + 2 * 8, 0x1000);
  PutDword(image, kOptional + 96 + 2 * 8 + 4, resourceSize);
  std::memcpy(image.data() + kSection, ".rsrc", 5);
  PutDword(image, kSection + 8, resourceSize);
  PutDword(image, kSection + 12, 0x1000);
  PutDword(image, kSection + 16, resourceSize);
  PutDword(image, kSection + 20, 0x200);
  image.insert(image.end(), resources.begin(), resources.end());
  if (withCertificate) {
    PadTo(image, 8);
    PutDword(image, kOptional + 96 + 4 * 8, static_cast<uint32_t>(image.size()));
    PutDword(image, kOptional + 96 + 4 * 8 + 4, 16);
    ByteSet certificate = {13, 0, 0, 0, 0x00, 0x02, 0x02, 0x00, 0x30, 0x03, 0x02, 0x01, 0x00};
    PadTo(certificate, 8);
    image.insert(image.end(), certificate.begin(), certificate.end());
  }
  return image;
}

struct ImageSeed {
  uint32_t productMs;
  const wchar_t* productText;
  bool withCertificate;
};
constexpr ImageSeed kImageSeeds[] = {{2 << 16 | 2, L"2.02", true}, {1 << 16, L"1.0.0.7", false}, {0, L"", true}};

std::vector<ByteSet> ExecutableSeeds() {
  std::vector<ByteSet> seeds;
  for (const ImageSeed& seed : kImageSeeds) seeds.push_back(ExecutableImage(seed.productMs, seed.productText, seed.withCertificate));
  return seeds;
}

// The image goes through a file, as the update reads it: through the handle it holds open.
std::string RunExecutable(const ByteSet& input) {
  wchar_t folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  const std::wstring path = std::wstring(folder) + L"fuzz_image" + std::to_wstring(GetCurrentProcessId()) + L".exe";
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "the image's file could not be made";
  DWORD written = 0;
  if (!input.empty()) WriteFile(file, input.data(), static_cast<DWORD>(input.size()), &written, nullptr);
  const bool sound = CertificateTableIsSound(file);
  const std::optional<ExecutableVersion> version = ReadExecutableVersion(file);
  CloseHandle(file);
  if (written != input.size()) return "the image's file was not written whole";
  if (version && version->productText.size() > input.size()) return "a product version longer than the file";
  // A seed as it was made is sound and reads back its version.
  static const std::vector<ByteSet> seeds = ExecutableSeeds();
  for (std::size_t i = 0; i < seeds.size(); ++i) {
    if (input != seeds[i]) continue;
    const ImageSeed& seed = kImageSeeds[i];
    if (!sound) return Format("seed %zu: its certificate table is refused", i);
    if (!version || version->product[0] != seed.productMs >> 16 || version->product[1] != (seed.productMs & 0xFFFF) ||
        version->productText != FromWide(seed.productText))
      return Format("seed %zu: its version does not read back", i);
  }
  return {};
}

const std::vector<std::string> kJsonTokens = {"{", "}", "[", "]", ":", ",", "\"", "\\", "\\u", "\\ud800", "null",
                                              "true", "1e400", "-0", "0.5", "\"msg\"", "\"app_bb\"", "中"};
const std::vector<std::string> kHexTokens = {"0", "F", "f", " ", "g", "\x81", "00", "AF"};
const std::vector<std::string> kHeaderTokens = {"\r\n", ":", ": ", "Set-Cookie: ", "Location: ", "HTTP/1.1 ", ";",
                                                "-", "<meta", "charset=", "\"", "\x81", "\r\n\r\n"};
const std::vector<std::string> kCookieTokens = {"; ", ";", "=", "=deleted", "|", " ", "a", "\x81"};
const std::vector<std::string> kDateTokens = {", ", " ", ":", "-", "GMT", "Nov", "Feb", "Sunday", "99", "9999",
                                              "60", "00", "1", "\x81"};
const std::vector<std::string> kExecutableTokens = {"MZ", std::string("PE\0\0", 4), "\xBD\x04\xEF\xFE",
                                                    std::string("\x00\x02\x02\x00", 4), "\x30\x82",
                                                    "\xFF\xFF\xFF\xFF", std::string("\x00\x00\x00\x80", 4),
                                                    std::string("P\0r\0o\0d\0", 8)};
const std::vector<std::string> kAddressTokens = {"https://", "http://", ":", "/", "?", "#", "%", "中", "\x81", " ",
                                                 "65535", "99999", ".", "@", "[", "]", "[::1]", "//", ".."};

}  // namespace

std::vector<FuzzRoutine> NetFuzzRoutines() {
  return {
      {"JsonDocument::Parse", JsonSeeds, kJsonTokens, 1 << 16, RunJson, false},
      {"HexToBytes", HexSeeds, kHexTokens, 1 << 14, RunHex, false},
      {"response headers", HeaderSeeds, kHeaderTokens, 1 << 14, RunHeaders, false},
      {"MergeCookies", CookieSeeds, kCookieTokens, 1 << 14, RunCookies, false},
      {"HTTP dates and timestamps", DateSeeds, kDateTokens, 256, RunDates, false},
      {"web address parts", AddressSeeds, kAddressTokens, 4096, RunAddress, false},
      {"executable image", ExecutableSeeds, kExecutableTokens, 4096, RunExecutable, false},
      {"searches and merges over long inputs", LongInputSeeds, kAddressTokens, 256, RunLongInputs, false},
  };
}

}  // namespace fuzz
