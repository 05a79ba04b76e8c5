#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Cursors made from cursor files and their bytes, as a user or a skin hands them over. The
// system's loaders trust what they read (a bitmap 0 wide divides by zero in them, an
// animated cursor's frame whose entry points past its chunk is followed), so the bytes are
// checked here first, and an animated cursor reaches the system only as a copy rebuilt from
// the parts that passed.

// The largest cursor file read.
inline constexpr std::size_t kMaxCursorFileSize = 16u << 20;
// The most frames, and the most steps, of an animated cursor.
inline constexpr uint32_t kMaxAnimatedCursorFrames = 1024;

// A cursor from the bytes of a cursor file (its first image, hot spot from the directory);
// 0 for anything that is not a well-formed cursor file: a directory entry of 0 x 0, an image
// outside the bytes, or an image that is neither a PNG file nor an uncompressed bitmap of 1
// to 256 pixels a side with its colour and mask rows inside its bytes. The caller owns the
// cursor.
HCURSOR CreateCursorFromBytes(const std::vector<uint8_t>& bytes);

// A cursor from a cursor file or an animated cursor file (told apart by their contents),
// read whole; 0 for a path in program text that cannot be read, a file over
// kMaxCursorFileSize, or contents refused. A cursor file is checked as CreateCursorFromBytes
// checks bytes. An animated one must be a RIFF "ACON" form inside the file whose every chunk
// lies inside its parent, with one "anih" header of 36 bytes (1 to kMaxAnimatedCursorFrames
// frames and steps, the frames stored as cursor files), one "fram" list of exactly that many
// "icon" chunks, each a cursor file that CreateCursorFromBytes takes, a rate for every step
// when there is a "rate" chunk, and with the sequence flag a "seq " chunk naming an existing
// frame for every step; each frame keeps its first image. The caller owns the cursor.
HCURSOR CreateCursorFromFile(const std::string& path);
