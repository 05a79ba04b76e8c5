#pragma once

#include <windows.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>

// What the update reads from a downloaded executable itself, through the handle it holds
// open, before the system sees the file: the shape of its certificate table and its version.

// Whether the file's certificate table, when it has one, holds exactly one well-formed
// WIN_CERTIFICATE (a file without one is left to the system, which refuses it): the table
// ends the file, starts 8-byte aligned, its entry is a PKCS #7 signature of revision 2
// whose length covers the signature's DER, and nothing follows the DER but zero bytes
// filling up to the next multiple of 8. Anything else (bytes appended under a grown table
// or certificate length, a second entry) is refused, as the system's own check lets such
// padding through.
bool CertificateTableIsSound(HANDLE file);

// A version as the four 16-bit numbers of VS_FIXEDFILEINFO, most significant first.
using FixedVersion = std::array<uint16_t, 4>;

struct ExecutableVersion {
  FixedVersion product{};    // dwProductVersionMS/LS
  std::string productText;   // the ProductVersion string of its first string table
  std::string productName;   // its ProductName string
};

// The version resource of the executable open in the handle; none when it has none or the
// resource is malformed.
std::optional<ExecutableVersion> ReadExecutableVersion(HANDLE file);

// A version text without the white space around it ("2.02\n" is "2.02"), as it is compared.
std::string_view TrimVersionText(std::string_view text);

// A version text of one to four dot-separated decimal numbers below 65536 as its fixed form
// ("2.02" is 2.2.0.0), white space around it aside; none for any other text ("", ".", "1..2",
// "v2", "2. 02").
std::optional<FixedVersion> ParseVersionText(std::string_view text);

// The one rule of the offer and the install: only a newer version, number by number, is
// offered and installed; an equal or older one is not.
bool IsNewerVersion(const FixedVersion& candidate, const FixedVersion& running);
