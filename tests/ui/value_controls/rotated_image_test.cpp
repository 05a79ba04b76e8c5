#include "ui/value_controls/rotated_image.h"

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <gtest/gtest.h>

#include <type_traits>
#include <utility>
#include <vector>

#include "support/pixels.h"
#include "ui/drawing/dc_canvas.h"
#include "ui/drawing/image_samples.h"
#include "ui/drawing/memory_dc.h"
#include "ui/drawing/memory_stream.h"

namespace {

using test::PixelBuffer;

constexpr uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF;

// 40 x 20, the left half red and the right half blue: a turn shows which way it went.
const ByteSet& HalvesImage() {
  static const ByteSet bytes = test::MakePng(40, 20, [](int x, int) { return x < 20 ? kRed : kBlue; });
  return bytes;
}

PixelBuffer PixelsOf(const RotatedImage& image) {
  GdiFlush();
  return test::ReadDibPixels(image.Picture().Bitmap());
}

static_assert(!std::is_copy_constructible_v<RotatedImage> && !std::is_copy_assignable_v<RotatedImage>);
static_assert(std::is_nothrow_move_constructible_v<RotatedImage> && std::is_nothrow_move_assignable_v<RotatedImage>);

class RotatedImageTest : public testing::Test {
 protected:
  void SetUp() override { test::StartGdiplusForTest(); }
};

// The picture keeps the image's own size whatever the turn; what turns beyond it is cut off.
TEST_F(RotatedImageTest, TurnsAboutTheCentreInsideThePictureOfTheImagesOwnSize) {
  struct Probe {
    int x, y;
    uint32_t argb;  // 0: transparent
  };
  struct Case {
    float angle;
    std::vector<Probe> probes;
  };
  const Case cases[] = {
      {0, {{0, 0, kRed}, {19, 19, kRed}, {20, 0, kBlue}, {39, 19, kBlue}}},
      // A quarter turn clockwise: the red half above the centre, the ends cut off.
      {90, {{20, 5, kRed}, {20, 15, kBlue}, {5, 10, 0}, {35, 10, 0}}},
      // An eighth turn clockwise leaves the top right and bottom left corners empty.
      {45, {{3, 2, kRed}, {36, 17, kBlue}, {36, 2, 0}, {3, 17, 0}}},
      {-90, {{20, 5, kBlue}, {20, 15, kRed}, {5, 10, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    RotatedImage image;
    ASSERT_EQ(image.LoadFromBytes(HalvesImage(), c.angle), 1);
    EXPECT_EQ(image.GetWidth(), 40);
    EXPECT_EQ(image.GetHeight(), 20);
    ASSERT_NE(image.GetDc(), nullptr);
    EXPECT_EQ(image.GetImage(), image.GetDc());
    const PixelBuffer pixels = PixelsOf(image);
    for (const Probe& p : c.probes) {
      if (p.argb == 0)
        EXPECT_EQ(pixels.AlphaAt(p.x, p.y), 0) << p.x << ", " << p.y;
      else
        EXPECT_EQ(pixels.At(p.x, p.y), p.argb) << p.x << ", " << p.y;
    }
  }
}

TEST_F(RotatedImageTest, NoTurnKeepsTheImageUnchangedAndATinyAngleCountsAsNone) {
  const PixelBuffer source = test::DecodeImage(HalvesImage());
  for (const float angle : {0.0f, 1e-8f, -1e-8f}) {
    RotatedImage image;
    ASSERT_EQ(image.LoadFromBytes(HalvesImage(), angle), 1);
    EXPECT_EQ(PixelsOf(image).pixels, source.pixels) << angle;
  }
}

TEST_F(RotatedImageTest, EmptyOrUndecodableBytesEmptyTheHolderAndAnswerZero) {
  const ByteSet notAnImage{'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
  ByteSet truncated = HalvesImage();
  truncated.resize(30);
  for (const ByteSet& bytes : {ByteSet{}, notAnImage, truncated}) {
    SCOPED_TRACE(bytes.size());
    const int before = LiveMemoryDcCount();
    RotatedImage image;
    ASSERT_EQ(image.LoadFromBytes(HalvesImage(), 30), 1);
    EXPECT_EQ(image.LoadFromBytes(bytes, 30), 0);
    EXPECT_EQ(image.GetWidth(), 0);
    EXPECT_EQ(image.GetHeight(), 0);
    EXPECT_EQ(image.GetDc(), nullptr);
    EXPECT_EQ(LiveMemoryDcCount(), before) << "the old picture is released";
  }
  RotatedImage image;
  EXPECT_EQ(image.LoadFromImage(nullptr, 0), 0);
  EXPECT_EQ(image.Dispose(), 0);
}

TEST_F(RotatedImageTest, LoadsFromAnImageTheCallerKeeps) {
  StreamImage source;
  ASSERT_EQ(source.LoadFromBytes(HalvesImage()), Gdiplus::Ok);
  RotatedImage image;
  ASSERT_EQ(image.LoadFromImage(source.GetImage(), 90), 1);
  EXPECT_EQ(image.GetWidth(), 40);
  EXPECT_EQ(PixelsOf(image).At(20, 5), kRed);
  UINT width = 0;
  EXPECT_EQ(Gdiplus::DllExports::GdipGetImageWidth(source.GetImage(), &width), Gdiplus::Ok) << "not disposed";
  EXPECT_EQ(width, 40u);
}

TEST_F(RotatedImageTest, OneOwnerOfThePictureAcrossMovesAndDispose) {
  const int before = LiveMemoryDcCount();
  {
    RotatedImage first;
    ASSERT_EQ(first.LoadFromBytes(HalvesImage()), 1);
    const HDC dc = first.GetDc();
    RotatedImage second(std::move(first));
    EXPECT_EQ(second.GetDc(), dc);
    EXPECT_EQ(first.GetDc(), nullptr);
    EXPECT_EQ(first.GetWidth(), 0);
    RotatedImage third;
    ASSERT_EQ(third.LoadFromBytes(HalvesImage(), 45), 1);
    third = std::move(second);
    EXPECT_EQ(third.GetDc(), dc);
    EXPECT_EQ(LiveMemoryDcCount(), before + 1) << "the picture the move replaced is released";
    EXPECT_EQ(third.Dispose(), 1);
    EXPECT_EQ(third.GetWidth(), 0);
    EXPECT_EQ(LiveMemoryDcCount(), before);
    ASSERT_EQ(third.LoadFromBytes(HalvesImage()), 1);
  }
  EXPECT_EQ(LiveMemoryDcCount(), before) << "the holder releases its picture when it goes";
}

TEST_F(RotatedImageTest, ADcCanvasBlendsIt) {
  RotatedImage image;
  ASSERT_EQ(image.LoadFromBytes(HalvesImage(), 90), 1);
  MemoryDc target = CreateMemoryDc(RECT{0, 0, 50, 30});
  ASSERT_TRUE(target);
  DcCanvas canvas;
  canvas.SetDc(target.Dc());
  EXPECT_TRUE(canvas.DrawImageAt(image, 5, 5));
  GdiFlush();
  const PixelBuffer pixels = test::ReadDibPixels(target.Bitmap());
  EXPECT_EQ(pixels.At(25, 10), kRed);
  EXPECT_EQ(pixels.At(25, 20), kBlue);
  EXPECT_EQ(pixels.AlphaAt(10, 15), 0);
}

}  // namespace
