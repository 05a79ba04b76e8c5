#include "ui/drawing/png_codec.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

uint32_t ReadBigEndian(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}

void AppendBigEndian(ByteSet& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

const std::array<uint32_t, 256>& CrcTable() {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> made{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      made[n] = c;
    }
    return made;
  }();
  return table;
}

uint32_t Crc(const uint8_t* data, size_t length) {
  const auto& table = CrcTable();
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < length; ++i) c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// ---- Inflate (RFC 1951), into a buffer of the size the header implies ----

class BitReader {
 public:
  BitReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  // False once the input is exhausted; the value is then 0.
  bool Bits(int count, uint32_t& value) {
    while (held_ < count) {
      if (at_ >= size_) return false;
      buffer_ |= static_cast<uint64_t>(data_[at_++]) << held_;
      held_ += 8;
    }
    value = static_cast<uint32_t>(buffer_ & ((uint64_t{1} << count) - 1));
    buffer_ >>= count;
    held_ -= count;
    return true;
  }
  void AlignToByte() {
    buffer_ >>= held_ % 8;
    held_ -= held_ % 8;
  }
  // Whole bytes after alignment: what the bit buffer holds first.
  bool Byte(uint8_t& value) {
    uint32_t v = 0;
    if (!Bits(8, v)) return false;
    value = static_cast<uint8_t>(v);
    return true;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
  uint64_t buffer_ = 0;
  int held_ = 0;
};

// A canonical Huffman code: counts per length and symbols in code order.
struct Huffman {
  std::array<uint16_t, 16> counts{};
  std::array<uint16_t, 320> symbols{};
  // False for an over-subscribed code (an incomplete one is allowed, as zlib does).
  bool Build(const uint8_t* lengths, int n) {
    counts.fill(0);
    for (int i = 0; i < n; ++i) ++counts[lengths[i]];
    counts[0] = 0;
    int left = 1;
    for (int len = 1; len < 16; ++len) {
      left = left * 2 - counts[len];
      if (left < 0) return false;
    }
    std::array<uint16_t, 16> offsets{};
    for (int len = 1; len < 15; ++len) offsets[len + 1] = static_cast<uint16_t>(offsets[len] + counts[len]);
    for (int i = 0; i < n; ++i)
      if (lengths[i]) symbols[offsets[lengths[i]]++] = static_cast<uint16_t>(i);
    return true;
  }
  // The next symbol, -1 for input that ends or a code that does not exist.
  int Decode(BitReader& in) const {
    int code = 0, first = 0, index = 0;
    for (int len = 1; len < 16; ++len) {
      uint32_t bit = 0;
      if (!in.Bits(1, bit)) return -1;
      code |= static_cast<int>(bit);
      const int count = counts[len];
      if (code - count < first) return symbols[index + (code - first)];
      index += count;
      first = (first + count) << 1;
      code <<= 1;
    }
    return -1;
  }
};

constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kDistanceBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                        193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

bool InflateCodes(BitReader& in, const Huffman& lengths, const Huffman& distances, std::vector<uint8_t>& out,
                  size_t limit) {
  for (;;) {
    const int symbol = lengths.Decode(in);
    if (symbol < 0) return false;
    if (symbol < 256) {
      if (out.size() >= limit) return false;
      out.push_back(static_cast<uint8_t>(symbol));
      continue;
    }
    if (symbol == 256) return true;
    const int l = symbol - 257;
    if (l >= 29) return false;
    uint32_t extra = 0;
    if (!in.Bits(kLengthExtra[l], extra)) return false;
    const size_t length = kLengthBase[l] + extra;
    const int d = distances.Decode(in);
    if (d < 0 || d >= 30) return false;
    if (!in.Bits(kDistanceExtra[d], extra)) return false;
    const size_t distance = kDistanceBase[d] + extra;
    if (distance > out.size() || out.size() + length > limit) return false;
    for (size_t k = 0; k < length; ++k) out.push_back(out[out.size() - distance]);
  }
}

// The zlib stream's data, at most limit bytes of it; false for anything damaged.
bool Inflate(const uint8_t* data, size_t size, std::vector<uint8_t>& out, size_t limit) {
  if (size < 2 || (data[0] & 0x0F) != 8 || (data[0] >> 4) > 7 || (data[1] & 0x20) != 0 ||
      ((static_cast<unsigned>(data[0]) << 8) | data[1]) % 31 != 0)
    return false;
  BitReader in(data + 2, size - 2);
  out.reserve(limit);
  for (uint32_t last = 0; !last;) {
    uint32_t type = 0;
    if (!in.Bits(1, last) || !in.Bits(2, type)) return false;
    if (type == 0) {
      in.AlignToByte();
      uint32_t length = 0, complement = 0;
      if (!in.Bits(16, length) || !in.Bits(16, complement) || (length ^ 0xFFFF) != complement) return false;
      if (out.size() + length > limit) return false;
      for (uint32_t k = 0; k < length; ++k) {
        uint8_t byte = 0;
        if (!in.Byte(byte)) return false;
        out.push_back(byte);
      }
    } else if (type == 1) {
      static const std::pair<Huffman, Huffman> fixed = [] {
        uint8_t lengths[288];
        std::fill(lengths, lengths + 144, 8);
        std::fill(lengths + 144, lengths + 256, 9);
        std::fill(lengths + 256, lengths + 280, 7);
        std::fill(lengths + 280, lengths + 288, 8);
        std::pair<Huffman, Huffman> codes;
        codes.first.Build(lengths, 288);
        std::fill(lengths, lengths + 30, 5);
        codes.second.Build(lengths, 30);
        return codes;
      }();
      if (!InflateCodes(in, fixed.first, fixed.second, out, limit)) return false;
    } else if (type == 2) {
      uint32_t hlit = 0, hdist = 0, hclen = 0;
      if (!in.Bits(5, hlit) || !in.Bits(5, hdist) || !in.Bits(4, hclen)) return false;
      hlit += 257;
      hdist += 1;
      hclen += 4;
      if (hlit > 286 || hdist > 30) return false;
      static constexpr uint8_t kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
      uint8_t codeLengths[19] = {};
      for (uint32_t k = 0; k < hclen; ++k) {
        uint32_t v = 0;
        if (!in.Bits(3, v)) return false;
        codeLengths[kOrder[k]] = static_cast<uint8_t>(v);
      }
      Huffman lengthCode;
      if (!lengthCode.Build(codeLengths, 19)) return false;
      uint8_t lengths[320] = {};
      for (uint32_t k = 0; k < hlit + hdist;) {
        const int symbol = lengthCode.Decode(in);
        if (symbol < 0) return false;
        if (symbol < 16) {
          lengths[k++] = static_cast<uint8_t>(symbol);
          continue;
        }
        uint32_t repeat = 0;
        uint8_t value = 0;
        if (symbol == 16) {
          if (k == 0 || !in.Bits(2, repeat)) return false;
          value = lengths[k - 1];
          repeat += 3;
        } else if (symbol == 17) {
          if (!in.Bits(3, repeat)) return false;
          repeat += 3;
        } else {
          if (!in.Bits(7, repeat)) return false;
          repeat += 11;
        }
        if (k + repeat > hlit + hdist) return false;
        while (repeat--) lengths[k++] = value;
      }
      if (lengths[256] == 0) return false;
      Huffman literal, distance;
      if (!literal.Build(lengths, static_cast<int>(hlit)) || !distance.Build(lengths + hlit, static_cast<int>(hdist)))
        return false;
      if (!InflateCodes(in, literal, distance, out, limit)) return false;
    } else {
      return false;
    }
  }
  return true;
}

uint8_t Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
  return static_cast<uint8_t>(pb <= pc ? b : c);
}

// Undoes each row's filter in place; false for an unknown filter type.
bool Unfilter(std::vector<uint8_t>& data, size_t rowBytes, int height, int pixelBytes) {
  const size_t stride = rowBytes + 1;
  for (int y = 0; y < height; ++y) {
    uint8_t* row = data.data() + static_cast<size_t>(y) * stride;
    const uint8_t* above = y > 0 ? row - stride : nullptr;
    const uint8_t filter = row[0];
    uint8_t* pixels = row + 1;
    const uint8_t* prior = above ? above + 1 : nullptr;
    for (size_t i = 0; i < rowBytes; ++i) {
      const int a = i >= static_cast<size_t>(pixelBytes) ? pixels[i - pixelBytes] : 0;
      const int b = prior ? prior[i] : 0;
      const int c = prior && i >= static_cast<size_t>(pixelBytes) ? prior[i - pixelBytes] : 0;
      switch (filter) {
        case 0: break;
        case 1: pixels[i] = static_cast<uint8_t>(pixels[i] + a); break;
        case 2: pixels[i] = static_cast<uint8_t>(pixels[i] + b); break;
        case 3: pixels[i] = static_cast<uint8_t>(pixels[i] + (a + b) / 2); break;
        case 4: pixels[i] = static_cast<uint8_t>(pixels[i] + Paeth(a, b, c)); break;
        default: return false;
      }
    }
  }
  return true;
}

uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

}  // namespace

bool HasPngSignature(const ByteSet& bytes) {
  return bytes.size() >= sizeof kSignature && std::memcmp(bytes.data(), kSignature, sizeof kSignature) == 0;
}

std::optional<PngPixels> DecodePng(const ByteSet& bytes, uint64_t maxPixels) {
  if (!HasPngSignature(bytes)) return std::nullopt;
  uint32_t width = 0, height = 0;
  int colorType = -1;
  std::vector<uint32_t> palette;
  std::optional<std::array<uint16_t, 3>> transparentColor;
  std::vector<uint8_t> compressed;
  bool ended = false;
  for (size_t at = sizeof kSignature; !ended;) {
    if (bytes.size() - at < 12) return std::nullopt;
    const uint32_t length = ReadBigEndian(&bytes[at]);
    if (length > bytes.size() - at - 12) return std::nullopt;
    const uint8_t* type = &bytes[at + 4];
    const uint8_t* data = type + 4;
    if (Crc(type, length + 4) != ReadBigEndian(data + length)) return std::nullopt;
    const bool first = at == sizeof kSignature;
    at += 12 + static_cast<size_t>(length);
    const auto is = [&](const char* name) { return std::memcmp(type, name, 4) == 0; };
    if (first != is("IHDR")) return std::nullopt;
    if (is("IHDR")) {
      if (length != 13) return std::nullopt;
      width = ReadBigEndian(data);
      height = ReadBigEndian(data + 4);
      colorType = data[9];
      // 8 bits per sample, deflate, the one filter method, not interlaced.
      if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF || data[8] != 8 || data[10] != 0 ||
          data[11] != 0 || data[12] != 0)
        return std::nullopt;
      if (colorType != 0 && colorType != 2 && colorType != 3 && colorType != 4 && colorType != 6) return std::nullopt;
      if (static_cast<uint64_t>(width) * height > maxPixels) return std::nullopt;
    } else if (is("PLTE")) {
      if (length % 3 != 0 || length / 3 > 256 || !palette.empty()) return std::nullopt;
      for (uint32_t k = 0; k < length; k += 3) palette.push_back(Argb(255, data[k], data[k + 1], data[k + 2]));
    } else if (is("tRNS")) {
      if (colorType == 3) {
        if (length > palette.size()) return std::nullopt;
        for (uint32_t k = 0; k < length; ++k) palette[k] = (palette[k] & 0x00FFFFFFu) | static_cast<uint32_t>(data[k]) << 24;
      } else if (colorType == 0 && length == 2) {
        transparentColor = std::array<uint16_t, 3>{static_cast<uint16_t>(data[0] << 8 | data[1]), 0, 0};
      } else if (colorType == 2 && length == 6) {
        transparentColor = std::array<uint16_t, 3>{static_cast<uint16_t>(data[0] << 8 | data[1]),
                                                   static_cast<uint16_t>(data[2] << 8 | data[3]),
                                                   static_cast<uint16_t>(data[4] << 8 | data[5])};
      } else {
        return std::nullopt;
      }
    } else if (is("IDAT")) {
      compressed.insert(compressed.end(), data, data + length);
    } else if (is("IEND")) {
      ended = true;
    } else if (is("gAMA") || is("iCCP") || is("sRGB") || is("cHRM") || !(type[0] & 0x20)) {
      // Colour corrections are GDI+'s to apply; an unknown critical chunk is not ours to skip.
      return std::nullopt;
    }
  }
  if (colorType == 3 && palette.empty()) return std::nullopt;

  const int channels = colorType == 0 ? 1 : colorType == 2 ? 3 : colorType == 3 ? 1 : colorType == 4 ? 2 : 4;
  const size_t rowBytes = static_cast<size_t>(width) * channels;
  const size_t expected = (rowBytes + 1) * height;
  std::vector<uint8_t> raw;
  if (!Inflate(compressed.data(), compressed.size(), raw, expected) || raw.size() != expected) return std::nullopt;
  if (!Unfilter(raw, rowBytes, static_cast<int>(height), channels)) return std::nullopt;

  PngPixels picture;
  picture.width = static_cast<int>(width);
  picture.height = static_cast<int>(height);
  picture.argb.resize(static_cast<size_t>(width) * height);
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* row = raw.data() + static_cast<size_t>(y) * (rowBytes + 1) + 1;
    uint32_t* out = picture.argb.data() + static_cast<size_t>(y) * width;
    for (uint32_t x = 0; x < width; ++x) {
      const uint8_t* p = row + static_cast<size_t>(x) * channels;
      switch (colorType) {
        case 0: {
          const bool clear = transparentColor && (*transparentColor)[0] == p[0];
          out[x] = Argb(clear ? 0 : 255, p[0], p[0], p[0]);
          break;
        }
        case 2: {
          const bool clear = transparentColor && (*transparentColor)[0] == p[0] && (*transparentColor)[1] == p[1] &&
                             (*transparentColor)[2] == p[2];
          out[x] = Argb(clear ? 0 : 255, p[0], p[1], p[2]);
          break;
        }
        case 3:
          if (p[0] >= palette.size()) return std::nullopt;
          out[x] = palette[p[0]];
          break;
        case 4: out[x] = Argb(p[1], p[0], p[0], p[0]); break;
        default: out[x] = Argb(p[3], p[0], p[1], p[2]); break;
      }
    }
  }
  return picture;
}

ByteSet EncodePng(int width, int height, const uint32_t* argb, int stride) {
  if (width < 1 || height < 1 || !argb || stride < width) return {};
  // The filtered rows: a filter byte of 0 before each row of RGBA.
  const size_t rowBytes = static_cast<size_t>(width) * 4 + 1;
  std::vector<uint8_t> raw(rowBytes * height);
  for (int y = 0; y < height; ++y) {
    uint8_t* row = raw.data() + static_cast<size_t>(y) * rowBytes;
    row[0] = 0;
    const uint32_t* in = argb + static_cast<size_t>(y) * stride;
    for (int x = 0; x < width; ++x) {
      const uint32_t p = in[x];
      uint8_t* o = row + 1 + static_cast<size_t>(x) * 4;
      o[0] = static_cast<uint8_t>(p >> 16);
      o[1] = static_cast<uint8_t>(p >> 8);
      o[2] = static_cast<uint8_t>(p);
      o[3] = static_cast<uint8_t>(p >> 24);
    }
  }
  ByteSet out(kSignature, kSignature + sizeof kSignature);
  const auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
    AppendBigEndian(out, static_cast<uint32_t>(data.size()));
    const size_t from = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    AppendBigEndian(out, Crc(out.data() + from, data.size() + 4));
  };
  std::vector<uint8_t> header;
  AppendBigEndian(header, static_cast<uint32_t>(width));
  AppendBigEndian(header, static_cast<uint32_t>(height));
  header.insert(header.end(), {8, 6, 0, 0, 0});
  chunk("IHDR", header);
  // zlib with stored blocks of at most 65535 bytes, then the Adler-32 of the rows.
  std::vector<uint8_t> zlib = {0x78, 0x01};
  uint32_t s1 = 1, s2 = 0;
  for (size_t at = 0; at < raw.size();) {
    const size_t length = std::min<size_t>(raw.size() - at, 65535);
    zlib.push_back(at + length == raw.size() ? 1 : 0);
    zlib.push_back(static_cast<uint8_t>(length));
    zlib.push_back(static_cast<uint8_t>(length >> 8));
    zlib.push_back(static_cast<uint8_t>(~length));
    zlib.push_back(static_cast<uint8_t>(~length >> 8));
    zlib.insert(zlib.end(), raw.begin() + static_cast<ptrdiff_t>(at), raw.begin() + static_cast<ptrdiff_t>(at + length));
    for (size_t k = at; k < at + length; ++k) {
      s1 = (s1 + raw[k]) % 65521;
      s2 = (s2 + s1) % 65521;
    }
    at += length;
  }
  AppendBigEndian(zlib, s2 << 16 | s1);
  chunk("IDAT", zlib);
  chunk("IEND", {});
  return out;
}
