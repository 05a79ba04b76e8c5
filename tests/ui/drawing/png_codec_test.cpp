// The library's own PNG reader and writer, against GDI+ reading the same bytes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shell/builtin_resources.h"
#include "image_samples.h"
#include "resource_ids.h"
#include "support/pixels.h"
#include "ui/drawing/image_header.h"
#include "ui/drawing/memory_stream.h"
#include "ui/drawing/png_codec.h"

namespace {

using test::PixelBuffer;

class PngCodecTest : public testing::Test {
 protected:
  void SetUp() override { test::StartGdiplusForTest(); }
};

// Every pixel of our reading equals GDI+'s reading of the same bytes.
void ExpectSameAsGdiplus(const ByteSet& bytes, const std::string& what) {
  const PixelBuffer reference = test::DecodeImage(bytes);
  ASSERT_FALSE(reference.empty()) << what;
  const std::optional<PngPixels> ours = DecodePng(bytes, kMaxDecodedPixels);
  ASSERT_TRUE(ours) << what;
  ASSERT_EQ(ours->width, reference.width) << what;
  ASSERT_EQ(ours->height, reference.height) << what;
  for (int y = 0; y < reference.height; ++y)
    for (int x = 0; x < reference.width; ++x)
      ASSERT_EQ(ours->argb[static_cast<size_t>(y) * ours->width + x], reference.At(x, y))
          << what << " at " << x << "," << y;
}

// Distinct in every channel, alpha included, with runs that compress into back references.
uint32_t Pattern(int x, int y) {
  const uint32_t alpha = (x / 7) % 3 == 0 ? 0xFF : static_cast<uint32_t>((x * 5 + y) & 0xFF);
  return alpha << 24 | static_cast<uint32_t>(x & 0xFF) << 16 | static_cast<uint32_t>(y & 0xFF) << 8 |
         static_cast<uint32_t>((x / 4) * 9 & 0xFF);
}

TEST_F(PngCodecTest, ReadsWhatGdiplusReads) {
  for (int id : {IDR_ARROW_DOWN_IMAGE, IDR_CAPTION_BUTTONS_IMAGE0, IDR_COUNTDOWN_CAPTION_PANEL,
                 IDR_COUNTDOWN_CAPTION_STRIP, IDR_TIME_FIELD_FRAME_IMAGE, IDR_PLAY_MARK_IMAGE, IDR_SHADOW_LARGE_IMAGE,
                 IDR_UPDATE_BACKGROUND_IMAGE})
    ExpectSameAsGdiplus(LoadBuiltinResource(id), "resource " + std::to_string(id));
  // GDI+'s own writer: compressed with codes of its choosing, over filters of its choosing.
  ExpectSameAsGdiplus(test::MakePng(300, 70, Pattern), "pattern");
  ExpectSameAsGdiplus(test::MakePng(1, 1, [](int, int) { return 0x80102030u; }), "one pixel");
  ExpectSameAsGdiplus(test::MakeSolidPng(640, 480, 0xFF336699u), "solid");
  ExpectSameAsGdiplus(test::MakePalettePng(40, 9, 8, {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF},
                                           [](int x, int y) { return static_cast<uint8_t>((x + y) % 5); }),
                      "8-bit palette");
}

TEST_F(PngCodecTest, WritesWhatGdiplusReadsBack) {
  // Past 65535 bytes of rows, so that the data spans several stored blocks.
  for (const auto& [width, height] : std::vector<std::pair<int, int>>{{1, 1}, {300, 70}, {13, 2}}) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width + 3) * height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) pixels[static_cast<size_t>(y) * (width + 3) + x] = Pattern(x, y);
    const ByteSet png = EncodePng(width, height, pixels.data(), width + 3);
    const PixelBuffer read = test::DecodeImage(png);
    ASSERT_EQ(read.width, width);
    ASSERT_EQ(read.height, height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) ASSERT_EQ(read.At(x, y), Pattern(x, y)) << width << " wide, at " << x << "," << y;
    ExpectSameAsGdiplus(png, "our own output");
  }
  EXPECT_TRUE(EncodePng(0, 5, nullptr, 0).empty());
}

// Damaged or foreign bytes are refused whole, never half read.
TEST_F(PngCodecTest, RefusesWhatItDoesNotRead) {
  const ByteSet good = test::MakePng(60, 20, Pattern);
  for (size_t length = 0; length < good.size(); ++length)
    EXPECT_FALSE(DecodePng(ByteSet(good.begin(), good.begin() + static_cast<ptrdiff_t>(length)), kMaxDecodedPixels))
        << "cut at " << length;
  // Each byte after the signature changed: a chunk's checksum no longer holds.
  for (size_t at = 8; at < good.size(); ++at) {
    ByteSet changed = good;
    changed[at] ^= 0x5A;
    EXPECT_FALSE(DecodePng(changed, kMaxDecodedPixels)) << "byte " << at;
  }
  EXPECT_FALSE(DecodePng(good, 60 * 20 - 1)) << "more pixels than allowed";
  // GDI+ keeps what this reader leaves: a 4-bit palette still decodes through the stream image.
  const ByteSet fourBits = test::MakePalettePng(9, 4, 4, {0x102030, 0xFFFFFF}, [](int x, int) { return x % 2; });
  EXPECT_FALSE(DecodePng(fourBits, kMaxDecodedPixels));
  StreamImage image;
  EXPECT_EQ(image.LoadFromBytes(fourBits), Gdiplus::Ok);
  EXPECT_NE(image.GetImage(), nullptr);
}

// Damaged data behind checksums that hold: what a hostile file would send.
TEST_F(PngCodecTest, RefusesDamagedDataWithValidChecksums) {
  const ByteSet good = EncodePng(5, 3, std::vector<uint32_t>(15, 0xFF112233u).data(), 5);
  // The checksum of the chunk that starts at `at` made to fit its changed contents.
  const auto refit = [](ByteSet& bytes, size_t at) {
    const uint32_t length = static_cast<uint32_t>(bytes[at]) << 24 | bytes[at + 1] << 16 | bytes[at + 2] << 8 | bytes[at + 3];
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = at + 4; i < at + 8 + length; ++i) {
      c ^= bytes[i];
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    c ^= 0xFFFFFFFFu;
    for (int k = 0; k < 4; ++k) bytes[at + 8 + length + k] = static_cast<uint8_t>(c >> (24 - 8 * k));
  };
  constexpr size_t kHeader = 8, kData = 8 + 25;
  struct Case {
    const char* what;
    size_t chunk;
    size_t offset;  // from the chunk's data
    uint8_t value;
  } cases[] = {
      {"16 bits per sample", kHeader, 8, 16},
      {"interlaced", kHeader, 12, 1},
      {"width of zero", kHeader, 3, 0},
      {"unknown colour type", kHeader, 9, 5},
      {"filter type 5", kData, 2 + 5, 5},
      {"stored length not matching its complement", kData, 2 + 1, 0x00},
      {"reserved block type", kData, 2, 0x07},
  };
  ASSERT_TRUE(DecodePng(good, kMaxDecodedPixels));
  for (const Case& c : cases) {
    ByteSet bad = good;
    bad[c.chunk + 8 + c.offset] = c.value;
    refit(bad, c.chunk);
    EXPECT_FALSE(DecodePng(bad, kMaxDecodedPixels)) << c.what;
  }
}

}  // namespace
