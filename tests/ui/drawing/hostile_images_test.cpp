// Image bytes whose offsets point past their end, through every routine that decodes images.
// The system's memory stream reads outside its block after a seek past its end; the decoders
// follow such offsets, so each of these crashed before images were read through a stream of
// our own.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "image_samples.h"
#include "ui/drawing/color_matrix.h"
#include "ui/drawing/dc_canvas.h"
#include "ui/drawing/image_strip.h"
#include "ui/drawing/memory_stream.h"
#include "ui/drawing/nine_grid.h"
#include "ui/drawing/state_painter.h"
#include "canvas_fixture.h"

namespace {

ByteSet FromHex(const std::string& hex) {
  ByteSet bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

void Put16(ByteSet& bytes, size_t at, uint16_t value) { std::memcpy(&bytes[at], &value, 2); }
void Put32(ByteSet& bytes, size_t at, uint32_t value) { std::memcpy(&bytes[at], &value, 4); }

// A 58-byte file of a 1 x 1 24-bit bitmap whose pixels are said to lie at the offset.
ByteSet Bitmap1x1(uint32_t pixelOffset) {
  ByteSet bytes = FromHex("424D3A0000000000000036000000"                                      // file header
                          "280000000100000001000000010018000000000004000000000000000000000000000000"
                          "00000000"                                                          // info header
                          "10203000");                                                        // one pixel
  Put32(bytes, 10, pixelOffset);
  return bytes;
}

struct TiffTag {
  uint16_t tag, type;  // type 3: 16 bits, 4: 32 bits
  uint32_t count, value;
};

// A little-endian TIFF of one directory at offset 8 holding the tags, then 4 bytes of data.
ByteSet Tiff(const std::vector<TiffTag>& tags) {
  ByteSet bytes(8 + 2 + 12 * tags.size() + 4, 0);
  bytes[0] = bytes[1] = 'I';
  Put16(bytes, 2, 42);
  Put32(bytes, 4, 8);
  Put16(bytes, 8, static_cast<uint16_t>(tags.size()));
  for (size_t i = 0; i < tags.size(); ++i) {
    const size_t at = 10 + 12 * i;
    Put16(bytes, at, tags[i].tag);
    Put16(bytes, at + 2, tags[i].type);
    Put32(bytes, at + 4, tags[i].count);
    Put32(bytes, at + 8, tags[i].value);
  }
  bytes.insert(bytes.end(), {0x80, 0x80, 0x80, 0x80});
  return bytes;
}

constexpr uint32_t kFar = 0x7FFFFFF0;
constexpr uint32_t kTiffData = 8 + 2 + 12 * 9 + 4;  // where a nine-tag file's data lies

// A 1 x 1 grey TIFF, its pixel at the strip offset.
ByteSet GreyTiff(uint32_t stripOffset) {
  return Tiff({{256, 3, 1, 1}, {257, 3, 1, 1}, {258, 3, 1, 8}, {259, 3, 1, 1}, {262, 3, 1, 1},
               {273, 4, 1, stripOffset}, {277, 3, 1, 1}, {278, 4, 1, 1}, {279, 4, 1, 1}});
}

// A 1 x 1 RGB TIFF whose three bits-per-sample values are said to lie at the offset.
ByteSet RgbTiffWithSampleBitsAt(uint32_t offset) {
  return Tiff({{256, 3, 1, 1}, {257, 3, 1, 1}, {258, 3, 3, offset}, {259, 3, 1, 1}, {262, 3, 1, 2},
               {273, 4, 1, kTiffData}, {277, 3, 1, 3}, {278, 4, 1, 1}, {279, 4, 1, 3}});
}

// What each decoding routine made of the bytes.
struct Outcome {
  bool streamImage, colourManaged, hglobalImage, nineGridPieces, nineGridPainter, imageModePaint, strip, addedImage,
      cutFrame, cropped, joined, tinted, bitmapDc;
  bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& o, std::ostream* out) {
  *out << "stream " << o.streamImage << ", colour-managed " << o.colourManaged << ", hglobal " << o.hglobalImage
       << ", nine-grid " << o.nineGridPieces << ", painter " << o.nineGridPainter << ", image mode "
       << o.imageModePaint << ", strip " << o.strip << ", added " << o.addedImage << ", frame " << o.cutFrame
       << ", crop " << o.cropped << ", join " << o.joined << ", tint " << o.tinted << ", DC " << o.bitmapDc;
}

// Each routine either sees the 1 x 1 image or sees none.
Outcome DecodeEverywhere(const ByteSet& bytes) {
  Outcome o{};
  StreamImage image;
  o.streamImage = image.LoadFromBytes(bytes) == Gdiplus::Ok && image.GetImage();
  StreamImage managed;
  o.colourManaged = managed.LoadFromBytes(bytes, true) == Gdiplus::Ok && managed.GetImage();
  HGlobalImage global;
  o.hglobalImage = global.LoadFromBytes(bytes) && global.GetWidth() == 1 && global.GetHeight() == 1;
  NineGridRects pieces;
  bool plain = false;
  o.nineGridPieces = ReadNineGridPieces(bytes, pieces, plain) == (1 << 16 | 1);

  test::DibSurface surface(4, 4);
  GdipCanvas canvas;
  canvas.FromHdc(surface.dc());
  StatePainter painter;
  o.nineGridPainter = painter.SetNineGridMode(bytes);
  painter.PaintNormal(canvas);
  StatePainter imageMode;
  imageMode.SetImageMode(bytes);
  imageMode.SetTargetRect(0, 0, 4, 4);
  imageMode.PaintNormal(canvas);
  canvas.Release();
  o.imageModePaint = (surface.Pixels().At(2, 2) >> 24) != 0;

  ImageStrip strip;
  o.strip = strip.LoadStrip(bytes) == 1 && strip.GetImageWidth(1) == 1;
  ImageStrip added;
  o.addedImage = added.AddImage(bytes) == 1 && added.GetImageWidth(1) == 1;
  o.cutFrame = !CutImageFrame(1, bytes).empty();
  const test::PixelBuffer cropped = test::DecodeImage(CropImageToPng(bytes, Gdiplus::RectF(0, 0, 1, 1)));
  o.cropped = !cropped.empty() && cropped.AlphaAt(0, 0) != 0;
  o.joined = test::DecodeImage(JoinImagesToStrip({bytes})).width == 2;
  TintStreamImage.Create();
  TintImageSize.Create();
  o.tinted = !TintImage(2, 2, bytes, 0x0000FF, 1.0f).empty();
  TintImageSize.Destroy();
  TintStreamImage.Destroy();
  const MemoryDc picture = CreateBitmapDC(0, 0, bytes, true);
  o.bitmapDc = picture.Dc() != nullptr && picture.Width() == 1 && picture.Height() == 1;
  return o;
}

TEST(HostileImages, OffsetsPastTheEndDecodeToNothingEverywhere) {
  test::StartGdiplusForTest();
  const Outcome image{true, true, true, true, true, true, true, true, true, true, true, true, true};
  const Outcome none{};
  struct Case {
    const char* what;
    ByteSet bytes;
    Outcome expected;
  } cases[] = {
      {"a bitmap with its pixels behind the header", Bitmap1x1(54), image},
      {"a bitmap with a pixel offset past the end", Bitmap1x1(kFar), none},
      {"a bitmap with a pixel offset just past the end", Bitmap1x1(58), none},
      {"a TIFF with its strip in the file", GreyTiff(kTiffData), image},
      {"a TIFF with a strip offset past the end", GreyTiff(kFar), none},
      {"a TIFF with a tag's values past the end", RgbTiffWithSampleBitsAt(kFar), none},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeEverywhere(c.bytes), c.expected) << c.what;
}

// A file of a hundred bytes whose directory states 2^31 strip byte counts: Wine's decoder works
// through them for most of a second a decode before it gives up, and some routines decode a
// picture several times. No routine hands such a file to the decoder.
TEST(HostileImages, ADirectoryStatingValuesPastTheEndNeverReachesTheDecoder) {
  test::StartGdiplusForTest();
  const ByteSet bytes = Tiff({{256, 3, 1, 1}, {257, 3, 1, 1}, {258, 3, 1, 8}, {259, 3, 1, 1}, {262, 3, 1, 1},
                              {273, 4, 1, kTiffData}, {277, 3, 1, 1}, {278, 4, 1, 1}, {279, 4, 0x80000001u, kTiffData}});
  const uint32_t decodes = ImageDecodeCount();
  EXPECT_EQ(DecodeEverywhere(bytes), Outcome{});
  EXPECT_EQ(ImageDecodeCount(), decodes);
}

}  // namespace
