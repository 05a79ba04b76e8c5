#pragma once

#include <windows.h>

#include <string>
#include <string_view>

// Whether a downloaded executable is ours: its Authenticode signature verifies with the
// system's policy, the signer's chain ends in a trusted root, the signed digest matches
// the signed content, and the signer is the certificate whose thumbprint the build pins.
// The checks after WinVerifyTrust cost nothing where the system makes them itself and
// close the gaps where it does not (Wine checks neither the root nor the digest).

enum class SignatureVerdict {
  Trusted,
  NotVerified,    // unsigned, changed after signing, or a signature that does not verify
  UntrustedRoot,  // the chain does not end in a trusted root
  ForgedDigest,   // the signed digest is not that of the signed content
  WrongSigner,    // signed, but not by the pinned certificate (or no usable pin)
  Unreadable,     // the signature could not be read
  UnsoundTable,   // the certificate table holds more than the one signature
};

const char* SignatureVerdictName(SignatureVerdict verdict);

// Verifies the file open in the handle (which the caller opened so that nobody can write
// to it); path names the same file. Its certificate table is checked first
// (CertificateTableIsSound). pinnedSha256 is 64 hexadecimal digits (either case).
SignatureVerdict VerifyExecutableSignature(HANDLE file, const std::wstring& path, std::string_view pinnedSha256);

// The SHA-256 thumbprint of an encoded certificate as 64 upper-case hexadecimal digits;
// empty when it cannot be computed.
std::string CertificateSha256(const BYTE* encoded, DWORD size);
