#pragma once

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// The names of a file drop. Any process can post WM_DROPFILES with any handle, so the handle
// is checked to be a global block of this process before anything reads or frees it, and the
// list inside is read only within the block.

// The names of a well-formed list (the DROPFILES header, then names each ending in a zero,
// wide or in the ANSI code page, closed by an empty one), all inside `size` bytes; nullopt when
// the header's offset, a name or the closing zero lies outside them, or a name holds a control
// character.
std::optional<std::vector<std::wstring>> ParseDropList(const unsigned char* bytes, std::size_t size);

// The names of the drop that `drop` names; nullopt when it names no global block of this
// process or its block holds no well-formed list. Reads only; the caller ends a well-formed
// drop with DragFinish and leaves anything else alone.
std::optional<std::vector<std::wstring>> ReadDroppedFiles(HDROP drop);
