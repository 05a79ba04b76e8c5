#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell/text.h"

namespace fuzz {

// A small, fast, fixed-seed generator (SplitMix64): the same seed gives the same inputs on
// every machine.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t Next();
  // 0 to bound - 1; 0 for a bound of 0.
  size_t Below(size_t bound) { return bound ? static_cast<size_t>(Next() % bound) : 0; }
  bool OneIn(size_t n) { return Below(n) == 0; }
  int32_t Between(int32_t low, int32_t high);

 private:
  uint64_t state_;
};

// FNV-1a of the bytes: routines draw their other arguments from a generator seeded with
// it, so that a saved input alone reproduces a run.
uint64_t HashBytes(const ByteSet& bytes);
uint64_t HashText(std::string_view text);
uint64_t Mix(uint64_t a, uint64_t b);

// One to four stacked mutations of a seed: bit flips, bytes set to boundary values,
// arithmetic, truncation, insertion (random bytes or a token), deletion, duplication, and
// splicing with another seed. PNG chunk checksums are mended half of the time, so that
// changes inside chunks get past the check to the decoder.
ByteSet Mutate(const std::vector<ByteSet>& seeds, const std::vector<std::string>& tokens, Random& random,
               size_t maxSize);

// The pixels of the first picture the bytes declare in their header (PNG, BMP, GIF, JPEG,
// TIFF), as a decoder would be set to work through; 0 when they declare none. Read from the
// header alone, so that a picture that does not decode is sized before it is decoded.
uint64_t DeclaredPixels(const ByteSet& bytes);

// Recomputes the CRC of every whole chunk of a PNG file; other bytes are left alone.
void MendPngChecksums(ByteSet& bytes);

// printf into a text, for the routines' messages.
std::string Format(const char* format, ...);
// The start of a text for a message: printable ASCII as it is, other bytes in hex.
std::string Shown(const std::string& text);
std::string AsText(const ByteSet& bytes);
ByteSet AsBytes(std::string_view text);

}  // namespace fuzz
