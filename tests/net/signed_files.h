#pragma once

#include <string>

namespace test {

// The signed executables and certificates that make_signed_files.py writes for the update
// tests, by file name ("good.exe", "pin.txt", ...).
std::string SignedFile(const char* name);
// A whole file's bytes; empty when it cannot be read.
std::string FileContents(const std::string& path);
// Trusts the tests' root in the machine's Root store of this Wine prefix.
bool TrustTestRoot();
// The SHA-256 thumbprint that the good files are signed with.
std::string TestSignerPin();

}  // namespace test
