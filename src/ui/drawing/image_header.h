#pragma once

#include <cstdint>
#include <cstddef>
#include <optional>
#include <vector>

#include "app/shell/text.h"

// The picture size an image file's header states, read without decoding anything.
struct ImageHeaderSize {
  uint32_t width = 0;
  uint32_t height = 0;
};

// PNG, BMP, GIF, JPEG and TIFF headers; nothing for other formats or a header too short to
// tell. Sides of bitmaps stored top-down count as positive.
std::optional<ImageHeaderSize> ReadImageHeaderSize(const ByteSet& bytes);

// The system's decoders allocate and fill the whole picture a header states before they
// read its pixels, so a file of a hundred bytes that claims a huge picture costs seconds and
// gigabytes. Pictures of more pixels than this (4096 x 4096) are not decoded.
inline constexpr uint64_t kMaxDecodedPixels = uint64_t{1} << 24;

// True when the header states a picture of more than kMaxDecodedPixels; for an icon or
// cursor file, when any of its images does (Wine's icon decoder sizes its buffer in 32 bits:
// a bitmap of 16 x 67 million rows got 1 KB, and the rows were written past it).
bool ClaimsTooManyPixels(const ByteSet& bytes);

// The extensions and images of a GIF file, in order: each with the place of its first byte
// (0x21 or 0x2C). Up to the trailer, a block of another kind, or one that the file's end
// cuts before its sub-blocks; an image's descriptor is whole. Empty for any other file.
struct GifBlock {
  bool image = false;
  std::size_t at = 0;
};
std::vector<GifBlock> GifBlocks(const ByteSet& bytes);

// True when a GIF file has no global colour table and an image of it has no local one.
// Wine's decoder reads the missing table through a null pointer.
bool HasImageWithoutColours(const ByteSet& bytes);

// True when the first directory of a TIFF file states values that lie past the file's end.
// The system's decoder works through as many values as a count states, there or not: a count
// of 2^31 in a file of a thousand bytes took 0.7 s a decode before the decoder gave up.
bool StatesValuesPastItsEnd(const ByteSet& bytes);
