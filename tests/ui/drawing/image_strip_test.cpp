#include "ui/drawing/image_strip.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "image_samples.h"
#include "ui/drawing/memory_stream.h"
#include "resource_ids.h"
#include "support/pixels.h"
#include "app/shell/builtin_resources.h"

namespace {

using test::DecodeImage;
using test::MakePng;
using test::PixelBuffer;

constexpr uint32_t kMagenta = 0xFFFF00FF;

// A colour that tells every column and row apart: red from x, green from y, blue constant.
uint32_t Gradient(int x, int y) {
  return 0xFF000000u | (static_cast<uint32_t>(x & 0xFF) << 16) | (static_cast<uint32_t>(y & 0xFF) << 8) | 0x40u;
}

// A gradient picture with full-height columns of the colour at the given x.
ByteSet StripPicture(int width, int height, const std::set<int>& separators, uint32_t separator = kMagenta) {
  return MakePng(width, height, [&](int x, int y) { return separators.count(x) ? separator : Gradient(x, y); });
}

// The item's pixels are exactly the source's columns from `left` on.
void ExpectCutFrom(const ByteSet& item, int left, int width, int height, const std::string& what) {
  const PixelBuffer pixels = DecodeImage(item);
  ASSERT_EQ(pixels.width, width) << what;
  ASSERT_EQ(pixels.height, height) << what;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      ASSERT_EQ(pixels.At(x, y), Gradient(left + x, y)) << what << " at " << x << "," << y;
}

class ImageStripTest : public testing::Test {
 protected:
  void SetUp() override { test::StartGdiplusForTest(); }
};

TEST_F(ImageStripTest, TheBuiltInLayoutGivesSixPiecesOfItsColumns) {
  ImageStrip strip;
  EXPECT_EQ(strip.LoadStrip(StripPicture(131, 20, {21, 43, 65, 87, 109})), 6);
  EXPECT_EQ(strip.GetCount(), 6);
  EXPECT_EQ(strip.GetTotalWidth(), 131);
  EXPECT_EQ(strip.GetHeight(), 20);
  EXPECT_EQ(strip.SeparatorColor(), 0xFF00FFu);
  EXPECT_TRUE(strip.IsValid());
  for (int i = 1; i <= 6; ++i) {
    EXPECT_EQ(strip.GetImageWidth(i), 21);
    EXPECT_EQ(strip.GetImageHeight(i), 20);
    ExpectCutFrom(strip.GetImage(i), (i - 1) * 22, 21, 20, "piece " + std::to_string(i));
  }
}

TEST_F(ImageStripTest, SeparatorEdgeCases) {
  struct Case {
    const char* what;
    ByteSet picture;
    std::vector<int> widths;  // and each piece starts one column after the previous separator
  } cases[] = {
      {"no separator: the whole picture", StripPicture(30, 10, {}), {30}},
      {"column 0 is never tested", StripPicture(30, 10, {0, 12}), {12, 17}},
      {"a separator in the last column ends the picture", StripPicture(30, 10, {9, 29}), {9, 19}},
      {"adjacent separators give an empty piece", StripPicture(30, 10, {9, 10}), {9, 0, 19}},
      {"only row 2 counts",
       MakePng(30, 10, [](int x, int y) { return (x == 9 && y == 2) || (x == 19 && y != 2) ? kMagenta : Gradient(x, y); }),
       {9, 20}},
      {"a separator must be opaque",
       MakePng(30, 10, [](int x, int y) { return x == 9 ? 0xFEFF00FFu : x == 19 ? 0x00FF00FFu : Gradient(x, y); }),
       {30}},
      {"a picture lower than three rows is one piece", StripPicture(30, 2, {9, 19}), {30}},
  };
  for (const Case& c : cases) {
    ImageStrip strip;
    const PixelBuffer source = DecodeImage(c.picture);
    EXPECT_EQ(strip.LoadStrip(c.picture), static_cast<int32_t>(c.widths.size())) << c.what;
    EXPECT_EQ(strip.GetTotalWidth(), source.width) << c.what;
    EXPECT_EQ(strip.GetHeight(), source.height) << c.what;
    for (size_t i = 0; i < c.widths.size(); ++i) {
      const auto index = static_cast<int32_t>(i + 1);
      EXPECT_EQ(strip.GetImageWidth(index), c.widths[i]) << c.what << " piece " << index;
      EXPECT_EQ(strip.GetImageHeight(index), source.height) << c.what << " piece " << index;
      if (c.widths[i] == 0) {
        EXPECT_TRUE(strip.GetImage(index).empty()) << c.what;
      }
    }
  }
}

TEST_F(ImageStripTest, SplittingAppendsAndANewStripCutsAtBlack) {
  ImageStrip strip;  // never cleared: separator colour 0
  EXPECT_EQ(strip.SeparatorColor(), 0u);
  EXPECT_EQ(strip.SplitBySeparator(StripPicture(20, 5, {9}, 0xFF000000)), 2);
  EXPECT_EQ(strip.SplitBySeparator(StripPicture(30, 6, {4}, 0xFF000000)), 4) << "appends";
  EXPECT_EQ(strip.GetTotalWidth(), 30) << "the last picture's";
  EXPECT_EQ(strip.GetHeight(), 6);
  ExpectCutFrom(strip.GetImage(2), 10, 10, 5, "first picture, second piece");
  ExpectCutFrom(strip.GetImage(3), 0, 4, 6, "second picture, first piece");
  ExpectCutFrom(strip.GetImage(4), 5, 25, 6, "second picture, second piece");

  EXPECT_EQ(strip.SplitBySeparator({}), 0) << "empty bytes";
  EXPECT_EQ(strip.GetCount(), 4) << "empty bytes change nothing";
  EXPECT_EQ(strip.LoadStrip({}), 0);
  EXPECT_EQ(strip.GetCount(), 0) << "LoadStrip clears first";
  EXPECT_FALSE(strip.IsValid());
  EXPECT_EQ(strip.LoadStrip({1, 2, 3, 4, 5, 6}), 0) << "bytes that do not decode";
}

TEST_F(ImageStripTest, EqualFramesWithAndWithoutGuides) {
  for (bool across : {true, false}) {
    const int w = across ? 60 : 20, h = across ? 20 : 60;
    const ByteSet picture = MakePng(w, h, Gradient);
    for (bool guides : {false, true}) {
      const std::string what = std::string(across ? "by width" : "by height") + (guides ? " with guides" : "");
      ImageStrip strip;
      const int32_t count = across ? strip.SplitByWidth(picture, 20, guides) : strip.SplitByHeight(picture, 20, guides);
      ASSERT_EQ(count, 3) << what;
      EXPECT_EQ(strip.GetTotalWidth(), w) << what;
      EXPECT_EQ(strip.GetHeight(), h) << what;
      for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(strip.GetImageWidth(i), 20) << what;
        EXPECT_EQ(strip.GetImageHeight(i), 20) << what;
        const PixelBuffer frame = DecodeImage(strip.GetImage(i));
        ASSERT_EQ(frame.width, 20) << what;
        const int left = across ? (i - 1) * 20 : 0, top = across ? 0 : (i - 1) * 20;
        for (int y = 0; y < 20; ++y)
          for (int x = 0; x < 20; ++x) {
            const bool guide = guides && (x == 9 || x == 11 || y == 9 || y == 11);
            ASSERT_EQ(frame.At(x, y), guide ? kMagenta : Gradient(left + x, top + y))
                << what << " frame " << i << " at " << x << "," << y;
          }
      }
    }
  }
}

// However many images a strip is cut into, its picture is decoded once.
TEST_F(ImageStripTest, APictureIsDecodedOncePerStrip) {
  std::set<int> separators;
  for (int x = 5; x < 300; x += 6) separators.insert(x);
  const ByteSet picture = StripPicture(300, 20, separators);
  struct Case {
    const char* what;
    std::function<int32_t(ImageStrip&)> cut;
    int32_t count;
  } cases[] = {
      {"by separator", [&](ImageStrip& s) { return s.LoadStrip(picture); }, 50},
      {"by width", [&](ImageStrip& s) { return s.SplitByWidth(picture, 6, true); }, 50},
      {"by height", [&](ImageStrip& s) { return s.SplitByHeight(picture, 2); }, 10},
      {"frames", [&](ImageStrip& s) { return s.LoadFrames(picture, 60, 6, 20); }, 50},
  };
  for (const Case& c : cases) {
    ImageStrip strip;
    const uint32_t before = ImageDecodeCount();
    EXPECT_EQ(c.cut(strip), c.count) << c.what;
    EXPECT_EQ(ImageDecodeCount() - before, 1u) << c.what;
    EXPECT_FALSE(strip.GetImage(c.count).empty()) << c.what;
  }
}

TEST_F(ImageStripTest, FrameSizesThatDoNotFit) {
  const ByteSet picture = MakePng(50, 20, Gradient);
  ImageStrip strip;
  strip.AddImage(picture);
  EXPECT_EQ(strip.SplitByWidth(picture, 0), 0) << "must not loop forever";
  EXPECT_EQ(strip.GetCount(), 0);
  EXPECT_EQ(strip.SplitByHeight(picture, -3), 0);
  EXPECT_EQ(strip.SplitByWidth({9, 9, 9, 9, 9}, 10), 0) << "bytes that do not decode";

  EXPECT_EQ(strip.SplitByWidth(picture, 20), 3);
  EXPECT_EQ(strip.GetImageWidth(3), 10) << "the partial frame keeps what is left";
  ExpectCutFrom(strip.GetImage(3), 40, 10, 20, "partial frame");
  EXPECT_EQ(strip.SplitByWidth(picture, 80), 1);
  ExpectCutFrom(strip.GetImage(1), 0, 50, 20, "frame wider than the picture");
}

TEST_F(ImageStripTest, CuttingFrames) {
  const ByteSet picture = MakePng(60, 20, Gradient);
  ExpectCutFrom(CutImageFrame(2, picture, 0, 20, 20), 20, 20, 20, "frame 2");
  ExpectCutFrom(CutImageFrame(1, picture), 0, 60, 20, "the whole picture by default");
  const PixelBuffer lower = DecodeImage(CutImageFrame(3, picture, 5, 10, 15));
  ASSERT_EQ(lower.width, 10);
  ASSERT_EQ(lower.height, 15);
  EXPECT_EQ(lower.At(0, 0), Gradient(20, 5));
  EXPECT_EQ(lower.At(9, 14), Gradient(29, 19));
  struct Case {
    const char* what;
    int32_t frame, y, width, height;
  } outside[] = {
      {"frame 0", 0, 0, 20, 20},     {"frame 4", 4, 0, 20, 20},        {"too high", 1, 0, 20, 21},
      {"below the picture", 1, 1, 20, 20}, {"negative y", 1, -1, 20, 10}, {"width 0", 1, 0, 0, 20},
      {"overflowing x", 0x7FFFFFFF, 0, 0x7FFFFFFF, 20},
  };
  for (const Case& c : outside) EXPECT_TRUE(CutImageFrame(c.frame, picture, c.y, c.width, c.height).empty()) << c.what;

  const PixelBuffer fromGif = DecodeImage(CutImageFrame(2, LoadBuiltinResource(IDR_IMAGE_STRIP_B_SOURCE), 0, 15));
  EXPECT_EQ(fromGif.width, 15) << "an indexed picture keeps its format";
  EXPECT_EQ(fromGif.height, 14);

  ImageStrip strip;
  strip.SeparatorColor(0x123456);
  EXPECT_EQ(strip.LoadFrames(picture, 5, 20, 20), 3) << "frames 4 and 5 lie outside";
  EXPECT_EQ(strip.SeparatorColor(), 0xFF00FFu) << "LoadFrames clears";
  EXPECT_EQ(strip.GetTotalWidth(), 60);
  EXPECT_EQ(strip.GetHeight(), 20);
  ExpectCutFrom(strip.GetImage(3), 40, 20, 20, "loaded frame 3");
  EXPECT_EQ(strip.LoadFrames(picture, 2, 20, 30), 0);
}

TEST_F(ImageStripTest, CroppingDrawsTheRectangleOntoANewBitmap) {
  const ByteSet picture = MakePng(30, 10, Gradient);
  ExpectCutFrom(CropImageToPng(picture, Gdiplus::RectF(7, 0, 11.9f, 10)), 7, 11, 10, "sizes are truncated");
  EXPECT_TRUE(CropImageToPng(picture, Gdiplus::RectF(7, 0, 0.5f, 10)).empty());
  EXPECT_TRUE(CropImageToPng({1, 2, 3}, Gdiplus::RectF(0, 0, 5, 5)).empty());
}

TEST_F(ImageStripTest, AddedImagesKeepTheirBytes) {
  const ByteSet gif = LoadBuiltinResource(IDR_IMAGE_STRIP_B_SOURCE);  // 74 x 14
  ASSERT_EQ(std::string(gif.begin(), gif.begin() + 3), "GIF");
  ImageStrip strip;
  EXPECT_EQ(strip.AddImage({}), 0);
  EXPECT_EQ(strip.GetCount(), 0);
  EXPECT_EQ(strip.AddImage(gif), 1);
  EXPECT_EQ(strip.AddImage(MakePng(16, 20, Gradient)), 2);
  EXPECT_EQ(strip.GetImage(1), gif);
  EXPECT_EQ(strip.GetImageWidth(1), 74);
  EXPECT_EQ(strip.GetHeight(), 14) << "the first image's height";
  EXPECT_EQ(strip.GetTotalWidth(), 90);

  for (int32_t index : {0, 3, -1}) {
    EXPECT_TRUE(strip.GetImage(index).empty()) << index;
    EXPECT_EQ(strip.GetImageWidth(index), 0) << index;
    EXPECT_EQ(strip.GetImageHeight(index), 0) << index;
    EXPECT_FALSE(strip.RemoveImage(index)) << index;
    EXPECT_FALSE(strip.ReplaceImage(index, gif)) << index;
  }
  EXPECT_EQ(strip.GetCount(), 2);

  EXPECT_TRUE(strip.ReplaceImage(2, gif));
  EXPECT_EQ(strip.GetImage(2), gif);
  EXPECT_EQ(strip.GetImageWidth(2), 74);
  EXPECT_EQ(strip.GetImageHeight(2), 14);
  EXPECT_EQ(strip.GetTotalWidth(), 148);
}

TEST_F(ImageStripTest, RemovingLeavesTheTallestRemainingHeight) {
  ImageStrip strip;
  strip.AddImage(MakePng(16, 16, Gradient));
  strip.AddImage(MakePng(16, 16, Gradient));
  EXPECT_TRUE(strip.RemoveImage(1));
  EXPECT_EQ(strip.GetCount(), 1);
  EXPECT_EQ(strip.GetTotalWidth(), 16);
  EXPECT_EQ(strip.GetHeight(), 16);

  strip.AddImage(MakePng(5, 30, Gradient));
  strip.AddImage(MakePng(7, 20, Gradient));
  EXPECT_TRUE(strip.RemoveImage(2));
  EXPECT_EQ(strip.GetHeight(), 20);
  EXPECT_EQ(strip.GetTotalWidth(), 23);
  EXPECT_TRUE(strip.RemoveImage(1));
  EXPECT_TRUE(strip.RemoveImage(1));
  EXPECT_EQ(strip.GetHeight(), 0);
  EXPECT_EQ(strip.GetTotalWidth(), 0);
  EXPECT_FALSE(strip.IsValid());
}

TEST_F(ImageStripTest, ExportJoinsWithASeparatorAfterEveryImage) {
  ImageStrip strip;
  strip.Reset();
  for (int i = 0; i < 3; ++i) strip.AddImage(MakePng(10, 10, [i](int x, int y) { return Gradient(x + 11 * i, y); }));
  const ByteSet exported = strip.ExportStrip();
  ASSERT_EQ(std::string(exported.begin() + 1, exported.begin() + 4), "PNG");
  const PixelBuffer pixels = DecodeImage(exported);
  ASSERT_EQ(pixels.width, 33);
  ASSERT_EQ(pixels.height, 10);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 33; ++x)
      ASSERT_EQ(pixels.At(x, y), x % 11 == 10 ? kMagenta : Gradient(x, y)) << x << "," << y;

  const PixelBuffer green = DecodeImage(strip.ExportStrip(0x00FF00));
  EXPECT_EQ(green.At(21, 4), 0xFF00FF00u) << "the given colour";

  ImageStrip again;
  EXPECT_EQ(again.LoadStrip(exported), 3) << "nothing after the last separator";
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(DecodeImage(again.GetImage(i)).pixels, DecodeImage(strip.GetImage(i)).pixels);

  EXPECT_TRUE(ImageStrip().ExportStrip().empty()) << "an empty strip";
}

TEST_F(ImageStripTest, JoiningImagesOfDifferentHeights) {
  const PixelBuffer pixels =
      DecodeImage(JoinImagesToStrip({MakePng(4, 6, Gradient), {7, 7, 7}, MakePng(3, 2, Gradient)}, 0x0000FF));
  ASSERT_EQ(pixels.width, 4 + 0 + 3 + 3);
  ASSERT_EQ(pixels.height, 6);
  for (int x : {4, 5, 9}) EXPECT_EQ(pixels.At(x, 5), 0xFFFF0000u) << "separator " << x;
  EXPECT_EQ(pixels.At(6, 1), Gradient(0, 1));
  EXPECT_EQ(pixels.AlphaAt(6, 2), 0) << "below a lower image";
  EXPECT_TRUE(JoinImagesToStrip({}).empty());
}

}  // namespace
