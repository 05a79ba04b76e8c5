#pragma once

#include <windows.h>
#include <wincrypt.h>

#include <string>
#include <string_view>

// Digests through the system's cryptographic service provider.

// The digest of the bytes as upper-case hexadecimal text, two digits per byte; empty when
// the provider or the algorithm is not available.
std::string HashHex(std::string_view bytes, ALG_ID algorithm, DWORD digestLength);

// The MD5 digest of the bytes: 32 hexadecimal digits, lower case unless upperCase; with
// sixteenDigits only digits 9 to 24. Empty without a usable provider.
std::string Md5Hex(std::string_view bytes, bool upperCase = false, bool sixteenDigits = false);
