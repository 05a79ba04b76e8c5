#include "image_samples.h"

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstring>
#include <memory>

#include "support/pixels.h"
#include "ui/core/ui_library.h"

namespace test {

void StartGdiplusForTest() { StartGdiplus(); }

namespace {

std::vector<uint8_t> SaveAsPng(Gdiplus::Bitmap& bitmap) {
  std::vector<uint8_t> result;
  CLSID png;
  if (!PngEncoderClsid(&png)) return result;
  IStream* stream = nullptr;
  if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream))) return result;
  if (bitmap.Save(stream, &png, nullptr) == Gdiplus::Ok) {
    STATSTG stat{};
    stream->Stat(&stat, STATFLAG_NONAME);
    HGLOBAL block = nullptr;
    GetHGlobalFromStream(stream, &block);
    if (const auto* bytes = static_cast<const uint8_t*>(GlobalLock(block))) {
      result.assign(bytes, bytes + stat.cbSize.QuadPart);
      GlobalUnlock(block);
    }
  }
  stream->Release();
  return result;
}

}  // namespace

std::vector<uint8_t> MakePng(int width, int height, const std::function<uint32_t(int x, int y)>& pixel) {
  StartGdiplusForTest();
  Gdiplus::Bitmap bitmap(width, height, PixelFormat32bppARGB);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) bitmap.SetPixel(x, y, Gdiplus::Color(pixel(x, y)));
  return SaveAsPng(bitmap);
}

std::vector<uint8_t> MakeSolidPng(int width, int height, uint32_t colour) {
  StartGdiplusForTest();
  Gdiplus::Bitmap bitmap(width, height, PixelFormat32bppARGB);
  Gdiplus::Graphics(&bitmap).Clear(Gdiplus::Color(colour));
  return SaveAsPng(bitmap);
}

namespace {

void PutLittle(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void PutBig(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

uint32_t Crc32(const uint8_t* bytes, size_t size) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) {
    crc ^= bytes[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void PutPngChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  PutBig(out, static_cast<uint32_t>(data.size()));
  const size_t typeAt = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  PutBig(out, Crc32(out.data() + typeAt, out.size() - typeAt));
}

// A row of palette indexes packed at the depth, high bits first.
std::vector<uint8_t> PackedRow(int width, int bits, int y, const std::function<uint8_t(int x, int y)>& index) {
  std::vector<uint8_t> row((static_cast<size_t>(width) * bits + 7) / 8, 0);
  for (int x = 0; x < width; ++x) {
    const int bit = x * bits;
    row[static_cast<size_t>(bit / 8)] |= static_cast<uint8_t>((index(x, y) & ((1 << bits) - 1)) << (8 - bits - bit % 8));
  }
  return row;
}

}  // namespace

std::vector<uint8_t> MakePaletteBmp(int width, int height, int bits, const std::vector<uint32_t>& palette,
                                    uint32_t colours, const std::function<uint8_t(int x, int y)>& index) {
  const uint32_t entries = colours != 0 ? colours : 1u << bits;
  const uint32_t stride = (static_cast<uint32_t>(width) * bits + 31) / 32 * 4;
  const uint32_t pixelsAt = 14 + 40 + 4 * entries;
  std::vector<uint8_t> file;
  file.push_back('B');
  file.push_back('M');
  PutLittle(file, pixelsAt + stride * height, 4);
  PutLittle(file, 0, 4);
  PutLittle(file, pixelsAt, 4);
  for (uint32_t value : {40u, static_cast<uint32_t>(width), static_cast<uint32_t>(height)}) PutLittle(file, value, 4);
  PutLittle(file, 1, 2);
  PutLittle(file, static_cast<uint32_t>(bits), 2);
  for (uint32_t value : {0u, stride * height, 2835u, 2835u, colours, 0u}) PutLittle(file, value, 4);
  for (uint32_t i = 0; i < entries; ++i) PutLittle(file, i < palette.size() ? palette[i] & 0xFFFFFF : 0, 4);
  for (int y = height - 1; y >= 0; --y) {
    std::vector<uint8_t> row = PackedRow(width, bits, y, index);
    row.resize(stride, 0);
    file.insert(file.end(), row.begin(), row.end());
  }
  return file;
}

std::vector<uint8_t> MakePalettePng(int width, int height, int bits, const std::vector<uint32_t>& palette,
                                    const std::function<uint8_t(int x, int y)>& index) {
  std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<uint8_t> header;
  PutBig(header, static_cast<uint32_t>(width));
  PutBig(header, static_cast<uint32_t>(height));
  header.insert(header.end(), {static_cast<uint8_t>(bits), 3, 0, 0, 0});  // palette colours, no interlace
  PutPngChunk(file, "IHDR", header);
  std::vector<uint8_t> colours;
  for (uint32_t colour : palette) colours.insert(colours.end(), {uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour)});
  PutPngChunk(file, "PLTE", colours);
  // Rows behind a filter byte of 0, in one stored (uncompressed) deflate block.
  std::vector<uint8_t> raw;
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);
    const std::vector<uint8_t> row = PackedRow(width, bits, y, index);
    raw.insert(raw.end(), row.begin(), row.end());
  }
  std::vector<uint8_t> zlib = {0x78, 0x01, 0x01};
  PutLittle(zlib, static_cast<uint32_t>(raw.size()), 2);
  PutLittle(zlib, static_cast<uint32_t>(~raw.size()) & 0xFFFF, 2);
  zlib.insert(zlib.end(), raw.begin(), raw.end());
  uint32_t a = 1, b = 0;
  for (uint8_t byte : raw) a = (a + byte) % 65521, b = (b + a) % 65521;
  PutBig(zlib, b << 16 | a);
  PutPngChunk(file, "IDAT", zlib);
  PutPngChunk(file, "IEND", {});
  return file;
}

}  // namespace test
