#include "ui/drawing/image_header.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "image_samples.h"
#include "ui/drawing/memory_stream.h"

namespace {

using Size = std::pair<uint32_t, uint32_t>;

ByteSet Bytes(const std::string& text) { return ByteSet(text.begin(), text.end()); }

void PutLittle(ByteSet& bytes, size_t at, uint32_t value, size_t width) {
  for (size_t i = 0; i < width; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

void PutBig(ByteSet& bytes, size_t at, uint32_t value, size_t width) {
  for (size_t i = 0; i < width; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * (width - 1 - i)));
}

// A bitmap of run-length encoded rows that ends at once: a hundred bytes, however many
// pixels its header states. The system's decoder fills all of them.
ByteSet RunLengthBitmap(int32_t width, int32_t height) {
  ByteSet bytes(14 + 40 + 8 + 2, 0);
  bytes[0] = 'B';
  bytes[1] = 'M';
  PutLittle(bytes, 2, static_cast<uint32_t>(bytes.size()), 4);
  PutLittle(bytes, 10, 14 + 40 + 8, 4);  // the pixels' offset
  PutLittle(bytes, 14, 40, 4);
  PutLittle(bytes, 18, static_cast<uint32_t>(width), 4);
  PutLittle(bytes, 22, static_cast<uint32_t>(height), 4);
  PutLittle(bytes, 26, 1, 2);   // planes
  PutLittle(bytes, 28, 8, 2);   // bits per pixel
  PutLittle(bytes, 30, 1, 4);   // run-length encoded, 8 bits
  PutLittle(bytes, 46, 2, 4);   // colours used
  bytes[bytes.size() - 1] = 1;  // 00 01: the end of the bitmap
  return bytes;
}

ByteSet PngHeader(uint32_t width, uint32_t height) {
  ByteSet bytes = Bytes(std::string("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16));
  bytes.resize(33, 0);
  PutBig(bytes, 16, width, 4);
  PutBig(bytes, 20, height, 4);
  return bytes;
}

ByteSet JpegHeader(uint8_t frameMarker, uint16_t width, uint16_t height) {
  // Start of image, an application segment of 16 bytes, a fill byte, the frame header.
  ByteSet bytes = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16};
  bytes.resize(bytes.size() + 14, 0);
  ByteSet frame = {0xFF, 0xFF, frameMarker, 0, 17, 8, 0, 0, 0, 0, 3};
  PutBig(frame, 6, height, 2);
  PutBig(frame, 8, width, 2);
  bytes.insert(bytes.end(), frame.begin(), frame.end());
  return bytes;
}

// A TIFF header with one directory of the two size tags, in either byte order and type.
ByteSet TiffHeader(bool littleEndian, uint16_t type, uint32_t width, uint32_t height) {
  ByteSet bytes = Bytes(littleEndian ? std::string("II*\0", 4) : std::string("MM\0*", 4));
  bytes.resize(8 + 2 + 2 * 12, 0);
  const auto put = [&](size_t at, uint32_t value, size_t size) {
    littleEndian ? PutLittle(bytes, at, value, size) : PutBig(bytes, at, value, size);
  };
  put(4, 8, 4);
  put(8, 2, 2);
  for (int i = 0; i < 2; ++i) {
    const size_t entry = 10 + 12 * i;
    put(entry, i == 0 ? 256 : 257, 2);
    put(entry + 2, type, 2);
    put(entry + 4, 1, 4);
    put(entry + 8, i == 0 ? width : height, type == 3 ? 2 : 4);
  }
  return bytes;
}

// An icon file of one 32-bit bitmap that states the sides (its height counting the mask's
// rows too), with the pixels and the mask of the width x 16 picture behind it.
ByteSet IconFile(int32_t width, int32_t height) {
  const size_t rows = 16, pixels = static_cast<size_t>(width) * 4 * rows;
  const size_t mask = static_cast<size_t>((width + 31) / 32 * 4) * rows;
  ByteSet bytes(6 + 16 + 40 + pixels + mask, 0);
  PutLittle(bytes, 2, 1, 2);  // an icon
  PutLittle(bytes, 4, 1, 2);  // of one image
  bytes[6] = static_cast<uint8_t>(width);
  bytes[7] = static_cast<uint8_t>(rows);
  PutLittle(bytes, 10, 1, 2);
  PutLittle(bytes, 12, 32, 2);
  PutLittle(bytes, 14, static_cast<uint32_t>(40 + pixels + mask), 4);
  PutLittle(bytes, 18, 22, 4);
  PutLittle(bytes, 22, 40, 4);
  PutLittle(bytes, 26, static_cast<uint32_t>(width), 4);
  PutLittle(bytes, 30, static_cast<uint32_t>(height), 4);
  PutLittle(bytes, 34, 1, 2);
  PutLittle(bytes, 36, 32, 2);
  for (size_t at = 62; at < 62 + pixels; at += 4) PutLittle(bytes, at, 0xFF336699, 4);
  return bytes;
}

// A GIF of 1 x 1 images, each of one pixel of colour 0, with a global colour table of two
// colours or none, and for each image a local one or none.
ByteSet Gif(bool global, const std::vector<bool>& locals) {
  ByteSet bytes = Bytes("GIF87a");
  bytes.insert(bytes.end(), {1, 0, 1, 0, static_cast<uint8_t>(global ? 0x80 : 0), 0, 0});
  const ByteSet colours = {0x10, 0x20, 0x30, 0xF0, 0xE0, 0xD0};
  if (global) bytes.insert(bytes.end(), colours.begin(), colours.end());
  for (const bool local : locals) {
    bytes.insert(bytes.end(), {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, static_cast<uint8_t>(local ? 0x80 : 0)});
    if (local) bytes.insert(bytes.end(), colours.begin(), colours.end());
    // Code size 2: the codes clear, 0, end, of 3 bits each.
    bytes.insert(bytes.end(), {2, 2, 0x44, 0x01, 0});
  }
  bytes.push_back(0x3B);
  return bytes;
}

TEST(ImageHeader, ReadsTheStatedSizeOfEachFormat) {
  test::StartGdiplusForTest();
  ByteSet coreBitmap = RunLengthBitmap(0, 0);
  PutLittle(coreBitmap, 14, 12, 4);  // the old header with 16-bit sides
  PutLittle(coreBitmap, 18, 300, 2);
  PutLittle(coreBitmap, 20, 200, 2);
  ByteSet gif = Bytes("GIF89a");
  gif.resize(13, 0);
  PutLittle(gif, 6, 640, 2);
  PutLittle(gif, 8, 480, 2);
  ByteSet cutPng = PngHeader(1, 1);
  cutPng.resize(20);
  struct Case {
    const char* what;
    ByteSet bytes;
    std::optional<Size> size;
  };
  const Case cases[] = {
      {"a real PNG", test::MakePng(5, 3, [](int, int) { return 0xFF102030u; }), Size{5, 3}},
      {"a PNG header", PngHeader(70000, 2), Size{70000, 2}},
      {"a bitmap stored top-down", RunLengthBitmap(8, -16777212), Size{8, 16777212}},
      {"a bitmap stored bottom-up", RunLengthBitmap(9781512, 4), Size{9781512, 4}},
      {"a bitmap with the old header", coreBitmap, Size{300, 200}},
      {"a GIF", gif, Size{640, 480}},
      {"a baseline JPEG", JpegHeader(0xC0, 640, 480), Size{640, 480}},
      {"a progressive JPEG", JpegHeader(0xC2, 65535, 65535), Size{65535, 65535}},
      {"a little-endian TIFF of short sides", TiffHeader(true, 3, 100, 50), Size{100, 50}},
      {"a big-endian TIFF of long sides", TiffHeader(false, 4, 100000, 3), Size{100000, 3}},
      {"a PNG cut inside its header", cutPng, std::nullopt},
      {"a JPEG without a frame", ByteSet{0xFF, 0xD8, 0xFF, 0xD9}, std::nullopt},
      {"no image", Bytes("hello, world"), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<ImageHeaderSize> size = ReadImageHeaderSize(c.bytes);
    ASSERT_EQ(size.has_value(), c.size.has_value());
    if (size) {
      EXPECT_EQ(Size(size->width, size->height), *c.size);
    }
  }
}

// A hundred bytes that state 134 million pixels took Wine's decoder seconds; such pictures
// are refused before the decoder sees them.
TEST(ImageHeader, PicturesOfTooManyPixelsAreNotDecoded) {
  test::StartGdiplusForTest();
  EXPECT_FALSE(ClaimsTooManyPixels(PngHeader(4096, 4096)));
  EXPECT_TRUE(ClaimsTooManyPixels(PngHeader(4097, 4096)));
  EXPECT_TRUE(ClaimsTooManyPixels(JpegHeader(0xC2, 65535, 65535)));
  EXPECT_FALSE(ClaimsTooManyPixels(Bytes("hello, world")));

  for (const ByteSet& bomb : {RunLengthBitmap(8, -16777212), RunLengthBitmap(9781512, 4)}) {
    StreamImage streamImage;
    EXPECT_NE(streamImage.LoadFromBytes(bomb), Gdiplus::Ok);
    EXPECT_EQ(streamImage.GetImage(), nullptr);
    HGlobalImage globalImage;
    EXPECT_FALSE(globalImage.LoadFromBytes(bomb));
  }
  // The same file at a modest size still decodes.
  StreamImage modest;
  EXPECT_EQ(modest.LoadFromBytes(RunLengthBitmap(8, 4)), Gdiplus::Ok);
  EXPECT_NE(modest.GetImage(), nullptr);
}

// Wine's icon decoder sizes its buffer in 32 bits: an icon's bitmap of 16 x 67 million rows got
// 1 KB, and the rows were written past it.
TEST(ImageHeader, AnIconOfTooManyPixelsIsNotDecoded) {
  test::StartGdiplusForTest();
  EXPECT_FALSE(ClaimsTooManyPixels(IconFile(16, 32)));
  EXPECT_TRUE(ClaimsTooManyPixels(IconFile(16, 0x08000020)));
  EXPECT_TRUE(ClaimsTooManyPixels(IconFile(16, -0x08000020)));
  StreamImage hostile;
  EXPECT_NE(hostile.LoadFromBytes(IconFile(16, 0x08000020)), Gdiplus::Ok);
  EXPECT_EQ(hostile.GetImage(), nullptr);
  StreamImage icon;
  ASSERT_EQ(icon.LoadFromBytes(IconFile(16, 32)), Gdiplus::Ok);
  UINT width = 0, height = 0;
  Gdiplus::DllExports::GdipGetImageWidth(icon.GetImage(), &width);
  Gdiplus::DllExports::GdipGetImageHeight(icon.GetImage(), &height);
  EXPECT_EQ(Size(width, height), Size(16, 16));
}

// Wine's GIF decoder reads an image's colours from the local table, else the global one,
// through a null pointer when there is neither.
TEST(ImageHeader, AGifImageWithoutColoursIsNotDecoded) {
  test::StartGdiplusForTest();
  struct Case {
    const char* what;
    ByteSet bytes;
    bool withoutColours;
  } cases[] = {
      {"a global table", Gif(true, {false, false}), false},
      {"a local table", Gif(false, {true}), false},
      {"neither", Gif(false, {false}), true},
      {"a second image without a table", Gif(false, {true, false}), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(HasImageWithoutColours(c.bytes), c.withoutColours);
    StreamImage image;
    EXPECT_EQ(image.LoadFromBytes(c.bytes) == Gdiplus::Ok, !c.withoutColours);
  }
  EXPECT_FALSE(HasImageWithoutColours(PngHeader(1, 1)));
}

// Values of more than four bytes lie at the entry's offset; they must end inside the file.
TEST(ImageHeader, ATiffDirectoryMayStateNoValuesPastTheFilesEnd) {
  struct Case {
    const char* what;
    uint16_t type;
    uint32_t count, offset;
    bool pastTheEnd;
  } cases[] = {
      {"one value in the entry", 3, 1, 100, false},
      {"two 16-bit values in the entry", 3, 2, 0xFFFFFFF0u, false},
      {"three 16-bit values inside the file", 3, 3, 8, false},
      {"three 16-bit values ending one byte past it", 3, 3, 29, true},
      {"2^31 32-bit values", 4, 0x80000001u, 8, true},
      {"values at an offset near 2^32", 5, 1, 0xFFFFFFFCu, true},
      {"values of a type the decoder skips", 99, 0x80000001u, 8, false},
  };
  for (const bool little : {true, false}) {
    for (const Case& c : cases) {
      ByteSet bytes = TiffHeader(little, 3, 100, 50);  // 34 bytes, the width's entry at 10
      const auto put = [&](size_t at, uint32_t value, size_t size) {
        little ? PutLittle(bytes, at, value, size) : PutBig(bytes, at, value, size);
      };
      put(12, c.type, 2);
      put(14, c.count, 4);
      put(18, c.offset, 4);
      EXPECT_EQ(StatesValuesPastItsEnd(bytes), c.pastTheEnd) << c.what << (little ? ", little-endian" : ", big-endian");
    }
  }
  EXPECT_FALSE(StatesValuesPastItsEnd(PngHeader(4096, 4096)));
  EXPECT_FALSE(StatesValuesPastItsEnd(Bytes("II*")));
}

}  // namespace
