#include "ui/core/cursor_files.h"

#include <cstring>
#include <optional>

#include "app/shell/files.h"

namespace {

uint16_t ReadUint16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | (at[1] << 8)); }

uint32_t ReadUint32(const uint8_t* at) {
  return static_cast<uint32_t>(ReadUint16(at)) | (static_cast<uint32_t>(ReadUint16(at + 2)) << 16);
}

uint32_t ReadBigEndian32(const uint8_t* bytes) {
  return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
         static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
}

// The largest side of a cursor image.
constexpr uint32_t kMaxCursorSide = 256;

// A PNG file whose header chunk gives a size of 1 to 256 a side and a valid pixel format.
bool IsSoundPngCursorImage(const uint8_t* image, uint32_t size) {
  static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  // The signature, then the IHDR chunk: length, type, 13 bytes of data, CRC.
  if (size < 8 + 8 + 13 + 4 || std::memcmp(image, kSignature, 8) != 0) return false;
  if (ReadBigEndian32(image + 8) != 13 || std::memcmp(image + 12, "IHDR", 4) != 0) return false;
  const uint32_t width = ReadBigEndian32(image + 16), height = ReadBigEndian32(image + 20);
  if (width < 1 || width > kMaxCursorSide || height < 1 || height > kMaxCursorSide) return false;
  const uint8_t depth = image[24], colourType = image[25];
  const bool wide = depth == 8 || depth == 16;
  const bool paletted = depth == 1 || depth == 2 || depth == 4 || depth == 8;
  bool valid = false;
  switch (colourType) {
    case 0: valid = paletted || depth == 16; break;  // grey
    case 3: valid = paletted; break;                  // palette
    case 2: case 4: case 6: valid = wide; break;      // colour, grey with alpha, colour with alpha
    default: break;
  }
  return valid && image[26] == 0 && image[27] == 0 && image[28] <= 1;
}

// A device-independent bitmap as a cursor resource holds it: an uncompressed header of 1 to
// 256 pixels a side (its height counting the colour image and the AND mask below it, so
// twice the cursor's), one plane, a colour table that fits its depth, and the colour rows
// and mask rows all inside the bytes.
bool IsSoundBitmapCursorImage(const uint8_t* image, uint32_t size) {
  BITMAPINFOHEADER header;
  if (size < sizeof header) return false;
  std::memcpy(&header, image, sizeof header);
  if (header.biSize != sizeof(BITMAPINFOHEADER) && header.biSize != sizeof(BITMAPV4HEADER) &&
      header.biSize != sizeof(BITMAPV5HEADER))
    return false;
  if (header.biWidth < 1 || header.biWidth > static_cast<LONG>(kMaxCursorSide) || header.biHeight < 2 ||
      header.biHeight > static_cast<LONG>(2 * kMaxCursorSide) || header.biHeight % 2 != 0)
    return false;
  if (header.biPlanes != 1 || header.biCompression != BI_RGB) return false;
  const uint32_t bits = header.biBitCount;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
  const uint64_t tableSize = bits <= 8 ? uint64_t{1} << bits : 0;
  if (header.biClrUsed > tableSize) return false;
  const uint64_t colours = header.biClrUsed != 0 ? header.biClrUsed : tableSize;
  const auto width = static_cast<uint64_t>(header.biWidth), rows = static_cast<uint64_t>(header.biHeight / 2);
  const uint64_t colourStride = (width * bits + 31) / 32 * 4, maskStride = (width + 31) / 32 * 4;
  return header.biSize + colours * sizeof(RGBQUAD) + (colourStride + maskStride) * rows <= size;
}

// The first image of a cursor file, as its directory names it.
struct CursorImage {
  uint8_t width = 0;
  uint8_t height = 0;
  uint16_t hotX = 0;
  uint16_t hotY = 0;
  const uint8_t* bits = nullptr;
  uint32_t size = 0;
};

// The cursor file's first image when the file is well formed as far as that image goes.
std::optional<CursorImage> FirstCursorImage(const uint8_t* bytes, std::size_t size) {
  // A directory header (6 bytes) and one entry (16 bytes), and more.
  if (size <= 22) return std::nullopt;
  if (ReadUint16(bytes) != 0 || ReadUint16(bytes + 2) != 2 || ReadUint16(bytes + 4) == 0) return std::nullopt;
  CursorImage image;
  image.width = bytes[6];
  image.height = bytes[7];
  image.hotX = ReadUint16(bytes + 10);
  image.hotY = ReadUint16(bytes + 12);
  image.size = ReadUint32(bytes + 14);
  const uint32_t offset = ReadUint32(bytes + 18);
  if (image.width == 0 || image.height == 0) return std::nullopt;
  // Compared without adding, so that no sum can wrap around.
  if (image.size == 0 || offset > size || image.size > size - offset) return std::nullopt;
  // The system trusts the image's header (a width or height of 0 divides by zero in it).
  image.bits = bytes + offset;
  if (!IsSoundBitmapCursorImage(image.bits, image.size) && !IsSoundPngCursorImage(image.bits, image.size))
    return std::nullopt;
  return image;
}

// ---- Animated cursors ----

constexpr uint32_t FourCc(const char (&code)[5]) {
  return static_cast<uint32_t>(static_cast<uint8_t>(code[0])) | static_cast<uint32_t>(static_cast<uint8_t>(code[1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(code[2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(code[3])) << 24;
}

// The "anih" chunk.
struct AnimationHeader {
  uint32_t headerSize;
  uint32_t frames;
  uint32_t steps;
  uint32_t width, height, bitCount, planes;  // of raw frames, which are not taken
  uint32_t displayRate;                      // in 1/60 s, for steps without a rate
  uint32_t flags;
};
static_assert(sizeof(AnimationHeader) == 36);
constexpr uint32_t kFramesAreCursorFiles = 1;
constexpr uint32_t kHasSequence = 2;

struct Chunk {
  uint32_t id;
  const uint8_t* data;
  uint32_t size;
};

// Hands each chunk of the bytes to visit, in order. False when one does not lie inside the
// bytes (its header or data past their end, or fewer bytes left than a header) or visit
// answers false. The pad byte after odd data may be missing at the very end.
template <class Visit>
bool ForEachChunk(const uint8_t* bytes, std::size_t size, Visit visit) {
  std::size_t at = 0;
  while (at < size) {
    if (size - at < 8) return false;
    const Chunk chunk{ReadUint32(bytes + at), bytes + at + 8, ReadUint32(bytes + at + 4)};
    if (chunk.size > size - at - 8) return false;
    if (!visit(chunk)) return false;
    at += 8 + static_cast<std::size_t>(chunk.size);
    if (chunk.size % 2 != 0 && at < size) ++at;
  }
  return true;
}

// What an animated cursor file holds, every part checked.
struct AnimatedCursor {
  AnimationHeader header{};
  const uint8_t* rates = nullptr;     // one per step, or none
  const uint8_t* sequence = nullptr;  // one frame per step, or none
  std::vector<CursorImage> frames;
};

std::optional<AnimatedCursor> ReadAnimatedCursor(const std::vector<uint8_t>& bytes) {
  if (bytes.size() < 12 || ReadUint32(bytes.data()) != FourCc("RIFF") || ReadUint32(bytes.data() + 8) != FourCc("ACON"))
    return std::nullopt;
  const uint32_t formSize = ReadUint32(bytes.data() + 4);
  if (formSize < 4 || formSize > bytes.size() - 8) return std::nullopt;

  // A part given twice is refused: loaders differ on which one they take.
  std::optional<Chunk> header, rates, sequence, frameList;
  const auto once = [](std::optional<Chunk>& part, const Chunk& chunk) {
    if (part) return false;
    part = chunk;
    return true;
  };
  const bool whole = ForEachChunk(bytes.data() + 12, formSize - 4, [&](const Chunk& chunk) {
    if (chunk.id == FourCc("anih")) return once(header, chunk);
    if (chunk.id == FourCc("rate")) return once(rates, chunk);
    if (chunk.id == FourCc("seq ")) return once(sequence, chunk);
    if (chunk.id == FourCc("LIST")) {
      if (chunk.size < 4) return false;
      if (ReadUint32(chunk.data) == FourCc("fram")) return once(frameList, chunk);
    }
    return true;  // names, authors and the like are left out
  });
  if (!whole || !header || !frameList) return std::nullopt;

  AnimatedCursor cursor;
  AnimationHeader& animationHeader = cursor.header;
  if (header->size != sizeof animationHeader) return std::nullopt;
  std::memcpy(&animationHeader, header->data, sizeof animationHeader);
  if (animationHeader.headerSize != sizeof animationHeader || (animationHeader.flags & kFramesAreCursorFiles) == 0) return std::nullopt;
  if (animationHeader.frames < 1 || animationHeader.frames > kMaxAnimatedCursorFrames || animationHeader.steps < 1 || animationHeader.steps > kMaxAnimatedCursorFrames)
    return std::nullopt;
  const std::size_t stepBytes = std::size_t{4} * animationHeader.steps;
  if (rates) {
    if (rates->size < stepBytes) return std::nullopt;
    cursor.rates = rates->data;
  }
  if (animationHeader.flags & kHasSequence) {
    if (!sequence || sequence->size < stepBytes) return std::nullopt;
    for (uint32_t step = 0; step < animationHeader.steps; ++step)
      if (ReadUint32(sequence->data + 4 * step) >= animationHeader.frames) return std::nullopt;
    cursor.sequence = sequence->data;
  } else if (animationHeader.steps > animationHeader.frames) {
    return std::nullopt;
  }

  cursor.frames.reserve(animationHeader.frames);
  const bool framesWhole = ForEachChunk(frameList->data + 4, frameList->size - 4, [&](const Chunk& chunk) {
    if (chunk.id != FourCc("icon") || cursor.frames.size() == animationHeader.frames) return false;
    const std::optional<CursorImage> image = FirstCursorImage(chunk.data, chunk.size);
    if (image) cursor.frames.push_back(*image);
    return image.has_value();
  });
  if (!framesWhole || cursor.frames.size() != animationHeader.frames) return std::nullopt;
  return cursor;
}

void Append32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

void Append16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void Put32(std::vector<uint8_t>& out, std::size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

// The file as the system is given it: only the checked parts, in one order, every chunk a
// whole number of words long (loaders walk chunks in steps of four bytes and skip no pad
// byte), and each frame a cursor file of one image.
std::vector<uint8_t> RebuildAnimatedCursor(const AnimatedCursor& cursor) {
  const AnimationHeader& source = cursor.header;
  const uint32_t stepBytes = 4 * source.steps;
  std::vector<uint8_t> out;
  Append32(out, FourCc("RIFF"));
  Append32(out, 0);
  Append32(out, FourCc("ACON"));

  AnimationHeader header{};
  header.headerSize = sizeof header;
  header.frames = source.frames;
  header.steps = source.steps;
  header.displayRate = source.displayRate;
  header.flags = kFramesAreCursorFiles | (cursor.sequence ? kHasSequence : 0);
  Append32(out, FourCc("anih"));
  Append32(out, sizeof header);
  const auto* headerBytes = reinterpret_cast<const uint8_t*>(&header);
  out.insert(out.end(), headerBytes, headerBytes + sizeof header);
  for (const auto& [id, values] : {std::pair{FourCc("rate"), cursor.rates}, std::pair{FourCc("seq "), cursor.sequence}}) {
    if (!values) continue;
    Append32(out, id);
    Append32(out, stepBytes);
    out.insert(out.end(), values, values + stepBytes);
  }

  const std::size_t listAt = out.size();
  Append32(out, FourCc("LIST"));
  Append32(out, 0);
  Append32(out, FourCc("fram"));
  for (const CursorImage& frame : cursor.frames) {
    const uint32_t fileSize = 6 + 16 + frame.size;
    const uint32_t paddedSize = (fileSize + 3) & ~3u;
    Append32(out, FourCc("icon"));
    Append32(out, paddedSize);
    Append16(out, 0);
    Append16(out, 2);
    Append16(out, 1);
    out.push_back(frame.width);
    out.push_back(frame.height);
    Append16(out, 0);  // colours, reserved
    Append16(out, frame.hotX);
    Append16(out, frame.hotY);
    Append32(out, frame.size);
    Append32(out, 6 + 16);
    out.insert(out.end(), frame.bits, frame.bits + frame.size);
    out.resize(out.size() + (paddedSize - fileSize), 0);
  }
  Put32(out, listAt + 4, static_cast<uint32_t>(out.size() - listAt - 8));
  Put32(out, 4, static_cast<uint32_t>(out.size() - 8));
  return out;
}

HCURSOR CreateAnimatedCursorFromBytes(const std::vector<uint8_t>& bytes) {
  const std::optional<AnimatedCursor> cursor = ReadAnimatedCursor(bytes);
  if (!cursor) return nullptr;
  std::vector<uint8_t> rebuilt = RebuildAnimatedCursor(*cursor);
  return reinterpret_cast<HCURSOR>(CreateIconFromResourceEx(rebuilt.data(), static_cast<DWORD>(rebuilt.size()), FALSE,
                                                            0x30000, 0, 0, LR_DEFAULTCOLOR));
}

}  // namespace

HCURSOR CreateCursorFromBytes(const std::vector<uint8_t>& bytes) {
  const std::optional<CursorImage> image = FirstCursorImage(bytes.data(), bytes.size());
  if (!image) return nullptr;
  // A cursor resource: the hot spot, then the image.
  std::vector<uint8_t> resource(static_cast<std::size_t>(image->size) + 4);
  std::memcpy(resource.data(), &image->hotX, 2);
  std::memcpy(resource.data() + 2, &image->hotY, 2);
  std::memcpy(resource.data() + 4, image->bits, image->size);
  return reinterpret_cast<HCURSOR>(CreateIconFromResourceEx(resource.data(), static_cast<DWORD>(resource.size()), FALSE,
                                                            0x30000, image->width, image->height, LR_DEFAULTCOLOR));
}

HCURSOR CreateCursorFromFile(const std::string& path) {
  const std::optional<std::vector<uint8_t>> bytes = ReadWholeFile(path, kMaxCursorFileSize);
  if (!bytes) return nullptr;
  if (bytes->size() >= 4 && ReadUint32(bytes->data()) == FourCc("RIFF")) return CreateAnimatedCursorFromBytes(*bytes);
  return CreateCursorFromBytes(*bytes);
}
