#include "ui/menus_pictures/animated_picture.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gif_samples.h"
#include "menus_pictures_fixture.h"
#include "ui/drawing/memory_stream.h"

namespace {

using test::GifFrame;
using test::PixelBuffer;

class AnimatedPictureTest : public test::MenusPicturesTest {
 protected:
  void SetUp() override {
    MenusPicturesTest::SetUp();
    ASSERT_TRUE(CreateForm(true, 300, 200));
  }
  static void Tick(AnimatedPicture& picture) { picture.OnTimer(nullptr, WM_TIMER, picture.TimerId(), 0); }
};

TEST_F(AnimatedPictureTest, EveryFrameCountsAndEachDelayIsRead) {
  std::vector<GifFrame> frames;
  for (int i = 0; i < 300; ++i) frames.push_back({static_cast<uint8_t>(i % 256), static_cast<uint16_t>(i % 3 * 5)});
  AnimatedPicture picture;
  ASSERT_GE(picture.Create(window, {.place = {.width = 8, .height = 8}, .image = test::MakeGif(8, 8, frames)}), 1);
  EXPECT_EQ(picture.FrameCount(), 300);
  EXPECT_TRUE(picture.FramesReady());
  EXPECT_EQ(picture.FrameDelay(1), kZeroFrameDelay) << "a delay of 0 plays at 70 ms";
  EXPECT_EQ(picture.FrameDelay(2), 5);
  EXPECT_EQ(picture.FrameDelay(300), 10);
  EXPECT_EQ(picture.FrameDelay(301), 0);
}

// A frame-delay property shorter than the frames leaves the rest at 100 ms; without the
// property the delays come from the GIF's blocks.
TEST_F(AnimatedPictureTest, FramesWithoutADelayGetTheDefault) {
  const int32_t given[] = {10, 0, 25};
  uint8_t bytes[sizeof given];
  std::memcpy(bytes, given, sizeof given);
  struct Case {
    size_t length;
    int frames;
    std::vector<int> delays;
  } cases[] = {{sizeof bytes, 3, {10, 7, 25}},
               {sizeof bytes, 5, {10, 7, 25, 10, 10}},
               {6, 2, {10, 10}},  // a partial entry counts as none
               {0, 2, {10, 10}},
               {sizeof bytes, 0, {}}};
  for (const Case& c : cases) EXPECT_EQ(FrameDelays(bytes, c.length, c.frames), c.delays) << c.length << " " << c.frames;
  EXPECT_EQ(FrameDelays(nullptr, 12, 2), (std::vector<int>{10, 10}));
  // No 16-bit field holds a negative value or one past 65535.
  const int32_t beyond[] = {-0x8001, 0x10000};
  EXPECT_EQ(FrameDelays(reinterpret_cast<const uint8_t*>(beyond), sizeof beyond, 2), (std::vector<int>{10, 10}));

  // Read from the GIF's own blocks when the decoder gives no delays.
  const ByteSet gif = test::MakeGif(4, 4, {{5, 30}, {6, std::nullopt}, {7, 0}});
  struct BlockCase {
    ByteSet bytes;
    std::vector<int> delays;
  } blockCases[] = {{gif, {30, 10, 7}},
                    {ByteSet(gif.begin(), gif.end() - 30), {30, 10}},  // the last image cut short
                    {test::SolidPng(4, 4, 0xFF0000FF), {}},
                    {ByteSet(gif.begin(), gif.begin() + 12), {}}};
  for (const BlockCase& c : blockCases) EXPECT_EQ(GifBlockDelays(c.bytes), c.delays) << c.bytes.size();
}

// A GIF's delay is a 16-bit count without a sign: the longest ones keep their value.
TEST_F(AnimatedPictureTest, DelaysOfSixteenBitsKeepTheirValue) {
  AnimationFrames frames;
  ASSERT_EQ(frames.Load(test::MakeGif(4, 4, {{1, 40000}, {2, 65535}, {3, 32767}, {4, 32768}})), 4);
  EXPECT_EQ(frames.Delays(), (std::vector<int>{40000, 65535, 32767, 32768}));
}

// Play makes frame 1 current at once and changes frame 10 ms later; each frame then stands
// for its own delay, and the last one leads back to the first. Frames are blitted, not
// decoded again.
TEST_F(AnimatedPictureTest, PlaybackStepsThroughTheFramesByTheirDelays) {
  const std::vector<GifFrame> frames = {{10, 10}, {200, 20}, {100, 0}};
  AnimatedPicture picture;
  ASSERT_GE(picture.Create(window, {.place = {.width = 8, .height = 8}, .image = test::MakeGif(8, 8, frames)}), 1);
  EXPECT_TRUE(picture.IsStopped());
  picture.Play();
  EXPECT_FALSE(picture.IsStopped());
  EXPECT_EQ(picture.CurrentFrame(), 1);
  EXPECT_EQ(picture.TimerInterval(), AnimatedPicture::kFirstTick);

  const uint32_t decodes = ImageDecodeCount();
  struct Step {
    int frame;
    int interval;
    uint8_t colour;
  } steps[] = {{2, 200, 200}, {3, 70, 100}, {1, 100, 10}, {2, 200, 200}};
  for (const Step& step : steps) {
    Tick(picture);
    EXPECT_EQ(picture.CurrentFrame(), step.frame);
    EXPECT_EQ(picture.TimerInterval(), step.interval);
    EXPECT_EQ(test::SurfaceOf(picture).At(4, 4) & 0xFFFFFF, test::GifPaletteColour(step.colour)) << step.frame;
  }
  EXPECT_EQ(ImageDecodeCount(), decodes) << "no frame decoded again";

  picture.Stop();
  EXPECT_TRUE(picture.IsStopped());
  EXPECT_EQ(picture.TimerId(), 0u);
  picture.Play(true);
  EXPECT_EQ(picture.CurrentFrame(), 2) << "resumed where it stood";

  picture.RotationAngle(90.7);
  EXPECT_DOUBLE_EQ(picture.RotationAngle(), 90);
  EXPECT_EQ(picture.CurrentFrame(), 1) << "a new angle plays again from the start";
  EXPECT_FALSE(picture.IsStopped());
}

TEST_F(AnimatedPictureTest, OnlyAGifHasFramesAndTheOthersShowTheBackground) {
  const ByteSet png = test::SolidPng(8, 8, 0xFF0000FF);
  AnimatedPicture picture;
  ASSERT_GE(picture.Create(window, {.place = {.width = 10, .height = 10}, .image = png, .backColor = RGB(255, 0, 0),
                                    .backAlpha = 255}),
            1);
  EXPECT_EQ(picture.FrameCount(), 0);
  EXPECT_EQ(test::SurfaceOf(picture).At(4, 4), 0xFFFF0000u) << "the background alone";
  EXPECT_EQ(ImageTypeOfBytes(png), "PNG");
  struct Case {
    ByteSet bytes;
    const char* type;
  } cases[] = {{{0xFF, 0xD8}, "JPG"}, {{'G', 'I'}, "GIF"}, {{0}, "ICO"}, {{}, "ICO"}, {{'B', 'M'}, "BMP"},
               {{0x7A}, "7A"}};
  for (const Case& c : cases) EXPECT_EQ(ImageTypeOfBytes(c.bytes), c.type);

  // One frame plays again and again.
  EXPECT_EQ(picture.SetImage(test::MakeGif(4, 4, {{50, 30}})), 1);
  picture.Play();
  Tick(picture);
  EXPECT_EQ(picture.CurrentFrame(), 1);
  EXPECT_EQ(picture.TimerInterval(), 300);
}

}  // namespace
