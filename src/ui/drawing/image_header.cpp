#include "ui/drawing/image_header.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Readers that answer 0 past the end, so that a short header reads as no size.
uint32_t Little(const ByteSet& bytes, size_t at, size_t width) {
  uint32_t value = 0;
  for (size_t i = 0; i < width && at + i < bytes.size(); ++i) value |= static_cast<uint32_t>(bytes[at + i]) << (8 * i);
  return value;
}

uint32_t Big(const ByteSet& bytes, size_t at, size_t width) {
  uint32_t value = 0;
  for (size_t i = 0; i < width && at + i < bytes.size(); ++i) value = (value << 8) | bytes[at + i];
  return value;
}

bool StartsWith(const ByteSet& bytes, const char* signature, size_t length) {
  return bytes.size() >= length && std::memcmp(bytes.data(), signature, length) == 0;
}

uint32_t Side(int32_t stored) { return static_cast<uint32_t>(std::abs(static_cast<int64_t>(stored))); }

std::optional<ImageHeaderSize> BitmapSize(const ByteSet& bytes) {
  if (bytes.size() < 26) return std::nullopt;
  // The old core header keeps 16-bit sides; every later one 32-bit, the height negative
  // for a bitmap stored top-down.
  if (Little(bytes, 14, 4) == 12) return ImageHeaderSize{Little(bytes, 18, 2), Little(bytes, 20, 2)};
  return ImageHeaderSize{Side(static_cast<int32_t>(Little(bytes, 18, 4))), Side(static_cast<int32_t>(Little(bytes, 22, 4)))};
}

std::optional<ImageHeaderSize> JpegSize(const ByteSet& bytes) {
  size_t at = 2;
  while (at + 4 <= bytes.size() && bytes[at] == 0xFF) {
    const uint8_t marker = bytes[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD9)) {  // markers without a length
      at += 2;
      continue;
    }
    // A start of frame, of any coding but the tables that share its range.
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      if (at + 9 > bytes.size()) return std::nullopt;
      return ImageHeaderSize{Big(bytes, at + 7, 2), Big(bytes, at + 5, 2)};
    }
    at += 2 + Big(bytes, at + 2, 2);
  }
  return std::nullopt;
}

bool IsGif(const ByteSet& bytes) { return StartsWith(bytes, "GIF87a", 6) || StartsWith(bytes, "GIF89a", 6); }

// The bytes of the colour table a packed field (of the screen or an image) announces.
std::size_t ColourTableBytes(uint8_t packed) { return packed & 0x80 ? 3u << ((packed & 7) + 1) : 0; }

bool IsTiff(const ByteSet& bytes) { return StartsWith(bytes, "II*\0", 4) || StartsWith(bytes, "MM\0*", 4); }

// Reads a TIFF's numbers in its byte order.
auto TiffReader(const ByteSet& bytes) {
  const bool little = bytes[0] == 'I';
  return [&bytes, little](size_t at, size_t width) { return little ? Little(bytes, at, width) : Big(bytes, at, width); };
}

std::optional<ImageHeaderSize> TiffSize(const ByteSet& bytes) {
  const auto read = TiffReader(bytes);
  const size_t directory = read(4, 4);
  if (directory > bytes.size() || bytes.size() - directory < 2) return std::nullopt;
  const size_t entries = read(directory, 2);
  ImageHeaderSize size;
  for (size_t i = 0; i < entries; ++i) {
    const size_t entry = directory + 2 + 12 * i;
    if (entry + 12 > bytes.size()) break;
    const uint32_t tag = read(entry, 2), type = read(entry + 2, 2);
    const uint32_t value = type == 3 ? read(entry + 8, 2) : type == 4 ? read(entry + 8, 4) : 0;
    if (tag == 256) size.width = value;
    if (tag == 257) size.height = value;
  }
  return size;
}

}  // namespace

std::optional<ImageHeaderSize> ReadImageHeaderSize(const ByteSet& bytes) {
  if (StartsWith(bytes, "\x89PNG\r\n\x1A\n", 8)) {
    if (bytes.size() < 24) return std::nullopt;
    return ImageHeaderSize{Big(bytes, 16, 4), Big(bytes, 20, 4)};
  }
  if (StartsWith(bytes, "BM", 2)) return BitmapSize(bytes);
  if (IsGif(bytes)) {
    if (bytes.size() < 10) return std::nullopt;
    return ImageHeaderSize{Little(bytes, 6, 2), Little(bytes, 8, 2)};
  }
  if (StartsWith(bytes, "\xFF\xD8", 2)) return JpegSize(bytes);
  if (IsTiff(bytes)) return TiffSize(bytes);
  return std::nullopt;
}

namespace {

// The most pixels an image of an icon or cursor file states: each is a PNG, or a bitmap
// without its file header whose height counts its colour rows and then its mask's. 0 for any
// other file.
uint64_t MostIconPixels(const ByteSet& bytes) {
  const uint32_t type = Little(bytes, 2, 2);
  if (bytes.size() < 6 || Little(bytes, 0, 2) != 0 || (type != 1 && type != 2)) return 0;
  uint64_t most = 0;
  const size_t count = Little(bytes, 4, 2);
  for (size_t i = 0; i < count && 6 + 16 * (i + 1) <= bytes.size(); ++i) {
    const size_t at = Little(bytes, 6 + 16 * i + 12, 4);
    if (at >= bytes.size()) continue;
    const uint32_t header = Little(bytes, at, 4);
    uint64_t pixels = 0;
    if (bytes.size() - at >= 24 && std::memcmp(bytes.data() + at, "\x89PNG\r\n\x1A\n", 8) == 0)
      pixels = uint64_t{Big(bytes, at + 16, 4)} * Big(bytes, at + 20, 4);
    else if (header == 12)
      pixels = uint64_t{Little(bytes, at + 4, 2)} * Little(bytes, at + 6, 2) / 2;
    else if (header >= 40)
      pixels = uint64_t{Side(static_cast<int32_t>(Little(bytes, at + 4, 4)))} *
               Side(static_cast<int32_t>(Little(bytes, at + 8, 4))) / 2;
    most = std::max(most, pixels);
  }
  return most;
}

}  // namespace

bool ClaimsTooManyPixels(const ByteSet& bytes) {
  const std::optional<ImageHeaderSize> size = ReadImageHeaderSize(bytes);
  return (size && static_cast<uint64_t>(size->width) * size->height > kMaxDecodedPixels) ||
         MostIconPixels(bytes) > kMaxDecodedPixels;
}

std::vector<GifBlock> GifBlocks(const ByteSet& bytes) {
  std::vector<GifBlock> blocks;
  const std::size_t size = bytes.size();
  if (size < 13 || !IsGif(bytes)) return blocks;
  // Past a run of sub-blocks; the end when they run off it.
  const auto skipSubBlocks = [&](std::size_t i) {
    while (i < size && bytes[i] != 0) i += 1u + bytes[i];
    return i < size ? i + 1 : size;
  };
  std::size_t i = 13 + ColourTableBytes(bytes[10]);
  while (i < size) {
    if (bytes[i] == 0x21) {
      blocks.push_back({false, i});
      i = skipSubBlocks(i + 2);
    } else if (bytes[i] == 0x2C && i + 10 <= size) {
      blocks.push_back({true, i});
      // The colour table, the code size, then the data's sub-blocks.
      i = skipSubBlocks(i + 10 + ColourTableBytes(bytes[i + 9]) + 1);
    } else {
      break;
    }
  }
  return blocks;
}

bool HasImageWithoutColours(const ByteSet& bytes) {
  if (bytes.size() < 13 || !IsGif(bytes) || ColourTableBytes(bytes[10]) > 0) return false;
  for (const GifBlock& block : GifBlocks(bytes))
    if (block.image && ColourTableBytes(bytes[block.at + 9]) == 0) return true;
  return false;
}

bool StatesValuesPastItsEnd(const ByteSet& bytes) {
  if (!IsTiff(bytes)) return false;
  const auto read = TiffReader(bytes);
  const size_t directory = read(4, 4);
  if (directory > bytes.size() || bytes.size() - directory < 2) return false;
  // Bytes per value of each type (BYTE to IFD); 0 for a type the decoder skips.
  static constexpr uint8_t kValueBytes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
  const size_t entries = read(directory, 2);
  for (size_t i = 0; i < entries; ++i) {
    const size_t entry = directory + 2 + 12 * i;
    if (entry + 12 > bytes.size()) break;
    const uint32_t type = read(entry + 2, 2);
    const uint64_t size = uint64_t{type < sizeof kValueBytes ? kValueBytes[type] : 0u} * read(entry + 4, 4);
    // Four bytes or fewer are held in the entry itself.
    if (size > 4 && uint64_t{read(entry + 8, 4)} + size > bytes.size()) return true;
  }
  return false;
}
