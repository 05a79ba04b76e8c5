#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell/text.h"

// The text routines the three HTTP clients share: header lines, cookie lists, verbs and the
// encodings at the network's edge. Texts are program text (code page 936) unless a routine
// says otherwise.

// The request methods, by the numbers the callers pass.
enum HttpMethod : int {
  kHttpGet = 0,
  kHttpPost = 1,
  kHttpHead = 2,
  kHttpPut = 3,
  kHttpOptions = 4,
  kHttpDelete = 5,
  kHttpTrace = 6,
  kHttpConnect = 7,
};

// The verb of a method number; any number that is no HttpMethod gives GET.
const char* HttpVerb(HttpMethod method);

// Without leading and trailing blanks and tabs.
std::string TrimBlanks(std::string_view text);
// The pieces between the separators; an empty text gives no pieces.
std::vector<std::string> SplitText(std::string_view text, std::string_view separator);
// Whether the needle occurs in the text, ASCII letters compared without regard to case.
bool ContainsNoCase(std::string_view text, std::string_view needle);

// The text with its first character in upper case (ASCII letters only).
std::string CapitaliseFirst(std::string_view text);
// Every line with a ":" kept, its name capitalised word by word at "-" (content-TYPE
// becomes Content-TYPE); lines without ":" dropped; joined by CR LF with none at the end.
std::string NormaliseHeaderNames(std::string_view headers);
// The trimmed value of the first line whose name, before its ":", is exactly the name;
// empty when no line has it.
std::string GetHeaderValue(std::string_view headers, std::string_view name);
// The trimmed text left of the first ":" of a header line, and right of it; empty without ":".
std::string HeaderName(std::string_view line);
std::string HeaderValue(std::string_view line);

// The text after the last occurrence of the marker that ends at most start characters
// before the end (start 0: anywhere); a negative start takes the first occurrence from
// byte position -start (1-based) instead. Empty when the marker is absent.
std::string TextRightOf(std::string_view text, std::string_view marker, int start = 0, bool ignoreCase = false);

// Whether a trimmed "name=value" item can be kept: it has a name and an "=" (RFC 6265 ignores
// a cookie without), no control character and no ";", and does not end in half a double-byte
// character.
bool IsUsableCookie(std::string_view cookie);
// The cookies a response sets, "name=value" items joined by "; ", from its header block: the
// value of each Set-Cookie line up to its first ";", trimmed; the unusable ones dropped.
std::string ReceivedCookies(std::string_view headers);
// The value of the last "Location: " line; empty without one.
std::string RedirectTarget(std::string_view headers);
// A response's body length as its header block gives it. Refused: a Content-Length that is no
// decimal number, two that differ, or one beside a Transfer-Encoding: each reading would frame
// the body otherwise, so every client fails such a response. None without a Content-Length.
struct BodyLength {
  bool refused = false;
  std::optional<uint64_t> announced;
};
BodyLength ReadBodyLength(std::string_view headers);
// Whether a response to the verb with that status has a body at all: none answers a HEAD, and a
// 1xx, 204 or 304 has none, whatever its Content-Length says.
bool ResponseHasBody(std::string_view verb, int status);
// The status line from its code on ("200 OK"); empty when the block has none.
std::string StatusFromHeaders(std::string_view headers);

// The trimmed text left of the first "=" of a "name=value" item, or the whole trimmed item.
std::string CookieName(std::string_view cookie);
bool CookieListHasName(const std::vector<std::string>& items, std::string_view name);
// One list from two: the new cookies in their order, then the old ones the new list does not
// name, without those whose value is "deleted". A name comes once, at its first place, with
// the value its last cookie gives; unusable cookies are dropped, items are trimmed. Merging the
// result again changes nothing.
std::string MergeCookies(std::string_view oldList, std::string_view newList);
// The items in their first occurrence only, rejoined with the separator. Without
// bySeparator the items are the characters of the text.
std::string DistinctItems(std::string_view text, std::string_view separator, bool bySeparator = true);
// The characters of a text: a double-byte character or a CR LF pair counts as one.
std::vector<std::string> SplitCharacters(std::string_view text);
// 1-based index of the first item equal to the text; -1 when none is.
int FindTextInList(const std::vector<std::string>& items, std::string_view text);

// Standard Base64 with "=" padding.
std::string Base64Encode(std::string_view bytes);
// UTF-8 bytes (a leading byte-order mark skipped) as program text; characters the code page
// cannot hold become its default character.
std::string Utf8ToAnsi(std::string_view bytes);
// The address with every character outside the URI character set written as %XX of its
// UTF-8 bytes (letters, digits, the reserved characters and - _ . ! ~ * ' ( ) stay; a "%"
// becomes %25); nothing when the text holds a character with no UTF-8 form.
std::optional<std::string> EncodeUri(std::string_view text);
