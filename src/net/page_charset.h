#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

// Web pages that declare another character set than the program's own in a meta tag are
// turned into program text before anyone reads them.

// The character set a meta tag in the first 1,024 bytes declares (the first "charset="
// after "<meta" on the same line, an optional quote or sign, then letters, digits, "-" and
// "_"); empty when there is none.
std::string DeclaredCharset(std::string_view page);

// The code page of a character-set name (any case); nothing for a name it does not know.
std::optional<UINT> CodePageOfCharset(std::string_view name);

// The page in program text: decoded from its declared character set unless that is
// exactly "gbk" or "gb2312" (or absent, or unknown), in which case the bytes stay.
std::string DecodeDeclaredCharset(const std::string& page);
