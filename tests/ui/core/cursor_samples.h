#pragma once

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

// Cursor files and animated cursor files made byte by byte, well formed or broken in one
// named way, for the tests of everything that makes cursors from files and bytes.
namespace test {

// A cursor file with the given directory entries, each naming one 32 x 32 image of the depth
// (a colour table for 8 bits or fewer) followed by its AND mask, hot spot (3, 4). The first
// image's colour bytes are 0xFF, the others' 0.
std::vector<uint8_t> CursorFile(int images, uint16_t type = 2, uint16_t bits = 32);
// A cursor file of one 32 x 32 image stored as PNG.
std::vector<uint8_t> PngCursorFile();
// A cursor file of one 32-bit 32 x 32 image, all of one opaque colour (0xRRGGBB).
std::vector<uint8_t> SolidCursorFile(uint32_t rgb, uint16_t hotX = 3, uint16_t hotY = 4);
// The 62-byte cursor file whose bitmap is 0 wide (the system divides by zero on it).
std::vector<uint8_t> ZeroWidthCursorFile();

// The bytes with the value written over them at the offset.
template <class T>
std::vector<uint8_t> With(std::vector<uint8_t> bytes, size_t at, T value) {
  std::memcpy(&bytes[at], &value, sizeof value);
  return bytes;
}
// The offset of the nth (from 0) occurrence of the four-character tag; npos for none.
size_t FindTag(const std::vector<uint8_t>& bytes, const char* tag, int nth = 0);

// A chunk of a RIFF file; `size` is the size written in its header when it is not that of
// its data.
struct RiffChunk {
  std::string id;
  std::vector<uint8_t> data;
  std::optional<uint32_t> size;
};
// A "LIST" chunk of the type holding the chunks, each padded to an even length.
RiffChunk RiffList(const std::string& type, const std::vector<RiffChunk>& chunks);
// A RIFF file of the form holding the chunks, each padded to an even length.
std::vector<uint8_t> RiffFile(const std::string& form, const std::vector<RiffChunk>& chunks);

// The parts of an animated cursor file, to change before it is written.
struct AnimatedCursorParts {
  std::vector<std::vector<uint8_t>> frames;  // each a cursor file, in its own "icon" chunk
  uint32_t headerSize = 36;                  // as the header says; the chunk is as long
  uint32_t frameCount = 0;                   // as the header says
  uint32_t steps = 0;
  uint32_t displayRate = 6;
  uint32_t flags = 1;                        // frames stored as cursor files
  std::vector<uint32_t> rates;               // a "rate" chunk when not empty
  std::vector<uint32_t> sequence;            // a "seq " chunk when not empty
  std::vector<RiffChunk> before;             // chunks ahead of the header (names and the like)
};
// An animated cursor of solid frames of the colours (0xRRGGBB), a step for each.
AnimatedCursorParts AnimatedCursor(const std::vector<uint32_t>& frameColours);
std::vector<uint8_t> AnimatedCursorFile(const AnimatedCursorParts& parts);

// Named files for the routines that take cursor files by path.
struct NamedFile {
  const char* what;
  std::string name;
  std::vector<uint8_t> bytes;
};
// A cursor file and an animated one (hot spot (3, 4) in both), which load.
std::vector<NamedFile> WellFormedCursorFiles();
// Files that crashed the system's loaders: the zero-width cursor, and animated cursors
// with an entry past its chunk, a chunk cut short, more frames counted than listed and a
// frame of no bytes.
std::vector<NamedFile> HostileCursorFiles();

// A file under a folder of its own in the temporary folder, deleted with the object; its
// folder has a Chinese name, so that the path goes through code page 936.
class ScratchFile {
 public:
  ScratchFile(const std::string& name, const std::vector<uint8_t>& bytes);
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
  // In program text.
  const std::string& path() const { return path_; }

 private:
  std::string folder_;
  std::string path_;
};

}  // namespace test
