#include "fuzz_input.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>

namespace fuzz {

uint64_t Random::Next() {
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

int32_t Random::Between(int32_t low, int32_t high) {
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(high) - low) + 1;
  return static_cast<int32_t>(low + static_cast<int64_t>(Next() % span));
}

uint64_t HashText(std::string_view text) {
  uint64_t hash = 0xCBF29CE484222325ull;
  for (char c : text) {
    hash ^= static_cast<uint8_t>(c);
    hash *= 0x100000001B3ull;
  }
  return hash;
}

uint64_t HashBytes(const ByteSet& bytes) {
  return HashText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

uint64_t Mix(uint64_t a, uint64_t b) {
  Random random(a ^ (b * 0xD6E8FEB86659FD93ull));
  return random.Next();
}

namespace {

constexpr size_t kSmallSeed = 64 << 10;

// Values at the edges of the widths that headers store sizes and offsets in.
constexpr std::array<uint32_t, 16> kBoundaries = {0,      1,      2,          0x7F,       0x80,      0xFF,
                                                  0x100,  0x7FFF, 0x8000,     0xFFFF,     0x10000,   0x10001,
                                                  0xFFFFFF, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};

void WriteValue(ByteSet& bytes, size_t at, uint32_t value, size_t width, bool bigEndian) {
  for (size_t i = 0; i < width && at + i < bytes.size(); ++i) {
    const size_t shift = 8 * (bigEndian ? width - 1 - i : i);
    bytes[at + i] = static_cast<uint8_t>(value >> shift);
  }
}

uint32_t ReadValue(const ByteSet& bytes, size_t at, size_t width, bool bigEndian) {
  uint32_t value = 0;
  for (size_t i = 0; i < width && at + i < bytes.size(); ++i) {
    const size_t shift = 8 * (bigEndian ? width - 1 - i : i);
    value |= static_cast<uint32_t>(bytes[at + i]) << shift;
  }
  return value;
}

// A length that favours the small ones.
size_t SmallLength(Random& random, size_t most) { return 1 + random.Below(random.OneIn(4) ? most : std::min<size_t>(most, 8)); }

void MutateOnce(ByteSet& bytes, const std::vector<ByteSet>& seeds, const std::vector<std::string>& tokens,
                Random& random) {
  const size_t size = bytes.size();
  switch (random.Below(10)) {
    case 0:  // bit flips
      if (size) {
        for (size_t n = 1 + random.Below(8); n; --n) bytes[random.Below(size)] ^= static_cast<uint8_t>(1u << random.Below(8));
      }
      break;
    case 1:  // a boundary value, in either byte order
      if (size) {
        const size_t width = size_t{1} << random.Below(3);
        WriteValue(bytes, random.Below(size), kBoundaries[random.Below(kBoundaries.size())], width, random.OneIn(2));
      }
      break;
    case 2: {  // a small sum or difference
      if (!size) break;
      const size_t width = size_t{1} << random.Below(3);
      const size_t at = random.Below(size);
      const bool bigEndian = random.OneIn(2);
      const int32_t delta = random.Between(-35, 35);
      WriteValue(bytes, at, ReadValue(bytes, at, width, bigEndian) + static_cast<uint32_t>(delta), width, bigEndian);
      break;
    }
    case 3:  // truncation
      if (size) bytes.resize(random.Below(size));
      break;
    case 4: {  // random bytes inserted
      const size_t length = SmallLength(random, 64);
      ByteSet inserted(length);
      for (uint8_t& byte : inserted) byte = static_cast<uint8_t>(random.Next());
      bytes.insert(bytes.begin() + static_cast<ptrdiff_t>(random.Below(size + 1)), inserted.begin(), inserted.end());
      break;
    }
    case 5: {  // a token inserted or written over
      if (tokens.empty()) break;
      const std::string& token = tokens[random.Below(tokens.size())];
      const size_t at = random.Below(size + 1);
      if (random.OneIn(2) || at + token.size() > size) {
        bytes.insert(bytes.begin() + static_cast<ptrdiff_t>(at), token.begin(), token.end());
      } else {
        std::copy(token.begin(), token.end(), bytes.begin() + static_cast<ptrdiff_t>(at));
      }
      break;
    }
    case 6:  // deletion
      if (size) {
        const size_t at = random.Below(size);
        const size_t length = std::min(size - at, SmallLength(random, 256));
        bytes.erase(bytes.begin() + static_cast<ptrdiff_t>(at), bytes.begin() + static_cast<ptrdiff_t>(at + length));
      }
      break;
    case 7:  // a block repeated
      if (size) {
        const size_t from = random.Below(size);
        const size_t length = std::min(size - from, SmallLength(random, 256));
        const ByteSet block(bytes.begin() + static_cast<ptrdiff_t>(from),
                            bytes.begin() + static_cast<ptrdiff_t>(from + length));
        for (size_t n = 1 + (random.OneIn(8) ? random.Below(64) : 0); n; --n)
          bytes.insert(bytes.begin() + static_cast<ptrdiff_t>(random.Below(bytes.size() + 1)), block.begin(), block.end());
      }
      break;
    case 8: {  // splicing: this input's start with another seed's end
      const ByteSet& other = seeds[random.Below(seeds.size())];
      const size_t keep = random.Below(size + 1);
      const size_t from = random.Below(other.size() + 1);
      bytes.resize(keep);
      bytes.insert(bytes.end(), other.begin() + static_cast<ptrdiff_t>(from), other.end());
      break;
    }
    default:  // random bytes written over
      if (size) {
        const size_t at = random.Below(size);
        for (size_t n = std::min(size - at, SmallLength(random, 16)), i = 0; i < n; ++i)
          bytes[at + i] = static_cast<uint8_t>(random.Next());
      }
      break;
  }
}

uint32_t Crc32(const uint8_t* data, size_t size) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> entries{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      entries[n] = c;
    }
    return entries;
  }();
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

}  // namespace

void MendPngChecksums(ByteSet& bytes) {
  static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (bytes.size() < 8 || !std::equal(kSignature, kSignature + 8, bytes.begin())) return;
  size_t at = 8;
  while (at + 12 <= bytes.size()) {
    const uint32_t length = ReadValue(bytes, at, 4, true);
    if (length > bytes.size() - at - 12) break;
    const uint32_t crc = Crc32(bytes.data() + at + 4, length + 4);
    WriteValue(bytes, at + 8 + length, crc, 4, true);
    at += 12 + length;
  }
}

ByteSet Mutate(const std::vector<ByteSet>& seeds, const std::vector<std::string>& tokens, Random& random,
               size_t maxSize) {
  // Small seeds are mutated three times in four: a mutation of a small file reaches more of
  // its structure, and large ones are slow to run.
  std::vector<size_t> small;
  for (size_t i = 0; i < seeds.size(); ++i)
    if (seeds[i].size() <= kSmallSeed) small.push_back(i);
  const bool preferSmall = !small.empty() && !random.OneIn(4);
  ByteSet bytes = seeds[preferSmall ? small[random.Below(small.size())] : random.Below(seeds.size())];
  for (size_t n = 1 + random.Below(4); n; --n) MutateOnce(bytes, seeds, tokens, random);
  if (bytes.size() > maxSize) bytes.resize(maxSize);
  if (random.OneIn(2)) MendPngChecksums(bytes);
  return bytes;
}

namespace {

bool StartsWith(const ByteSet& bytes, std::string_view prefix) {
  return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin(),
                                                     [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; });
}

uint64_t JpegPixels(const ByteSet& bytes) {
  // Segments from the start-of-image marker to the first frame header; the scan data after
  // a start-of-scan has no lengths to follow.
  for (size_t at = 2; at + 4 <= bytes.size();) {
    if (bytes[at] != 0xFF) return 0;
    const uint8_t marker = bytes[at + 1];
    if (marker == 0xFF) {
      ++at;
      continue;
    }
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) return uint64_t{ReadValue(bytes, at + 5, 2, true)} * ReadValue(bytes, at + 7, 2, true);
    if (marker == 0xDA || marker == 0xD9) return 0;
    at += 2 + ReadValue(bytes, at + 2, 2, true);
  }
  return 0;
}

uint64_t TiffPixels(const ByteSet& bytes) {
  const bool big = bytes[0] == 'M';
  const size_t directory = ReadValue(bytes, 4, 4, big);
  const size_t entries = ReadValue(bytes, directory, 2, big);
  uint64_t width = 0, height = 0;
  for (size_t i = 0; i < entries && directory + 2 + 12 * (i + 1) <= bytes.size(); ++i) {
    const size_t entry = directory + 2 + 12 * i;
    const uint32_t tag = ReadValue(bytes, entry, 2, big), type = ReadValue(bytes, entry + 2, 2, big);
    const uint32_t value = type == 3 ? ReadValue(bytes, entry + 8, 2, big) : ReadValue(bytes, entry + 8, 4, big);
    if (tag == 256) width = value;
    if (tag == 257) height = value;
  }
  return width * height;
}

}  // namespace

uint64_t DeclaredPixels(const ByteSet& bytes) {
  if (StartsWith(bytes, "\x89PNG")) return uint64_t{ReadValue(bytes, 16, 4, true)} * ReadValue(bytes, 20, 4, true);
  if (StartsWith(bytes, "BM")) {
    if (ReadValue(bytes, 14, 4, false) == 12) return uint64_t{ReadValue(bytes, 18, 2, false)} * ReadValue(bytes, 20, 2, false);
    const auto height = static_cast<int32_t>(ReadValue(bytes, 22, 4, false));
    return uint64_t{ReadValue(bytes, 18, 4, false)} * (height < 0 ? 0 - static_cast<uint64_t>(static_cast<int64_t>(height))
                                                                    : static_cast<uint64_t>(height));
  }
  if (StartsWith(bytes, "GIF8")) return uint64_t{ReadValue(bytes, 6, 2, false)} * ReadValue(bytes, 8, 2, false);
  if (StartsWith(bytes, "\xFF\xD8")) return JpegPixels(bytes);
  if (StartsWith(bytes, std::string_view("II*\0", 4)) || StartsWith(bytes, std::string_view("MM\0*", 4)))
    return TiffPixels(bytes);
  return 0;
}

std::string Format(const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

std::string Shown(const std::string& text) {
  std::string shown;
  for (char c : text.substr(0, 40)) {
    const auto byte = static_cast<unsigned char>(c);
    shown += byte >= 0x20 && byte < 0x7F ? std::string(1, c) : Format("\\x%02X", byte);
  }
  return text.size() > 40 ? shown + "..." : shown;
}

std::string AsText(const ByteSet& bytes) { return std::string(bytes.begin(), bytes.end()); }
ByteSet AsBytes(std::string_view text) { return ByteSet(text.begin(), text.end()); }

}  // namespace fuzz
