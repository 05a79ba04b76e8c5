#pragma once

#include <windows.h>

#include <cstddef>
#include <optional>
#include <string>

#include "app/shell/text.h"

// Whole-file reading and writing for paths in program text (code page 936).

// The file's bytes; nothing when it cannot be opened or read (a folder, a missing file) or
// holds more than maxSize bytes, which are then not read.
std::optional<ByteSet> ReadWholeFile(const std::string& path, std::size_t maxSize = 0x7FFFFFFF);

// Creates or replaces the file with the bytes; true only when every byte was written.
bool WriteWholeFile(const std::string& path, const void* data, std::size_t size,
                    DWORD attributes = FILE_ATTRIBUTE_NORMAL);
inline bool WriteWholeFile(const std::string& path, const ByteSet& bytes, DWORD attributes = FILE_ATTRIBUTE_NORMAL) {
  return WriteWholeFile(path, bytes.data(), bytes.size(), attributes);
}
