#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ui/core/cursor_files.h"
#include "ui/core/cursor_samples.h"
#include "ui/drawing/memory_dc.h"
#include "support/pixels.h"

namespace {

using test::AnimatedCursor;
using test::AnimatedCursorFile;
using test::AnimatedCursorParts;
using test::CursorFile;
using test::FindTag;
using test::PngCursorFile;
using test::ScratchFile;
using test::SolidCursorFile;
using test::With;

std::vector<uint8_t> FromHex(const std::string& hex) {
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

// The cursor's hot spot, and that it is a cursor; (-1, -1) when it has no images.
POINT HotSpot(HCURSOR cursor) {
  ICONINFO info{};
  if (!GetIconInfo(cursor, &info)) return POINT{-1, -1};
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  if (info.fIcon) return POINT{-2, -2};
  return POINT{static_cast<LONG>(info.xHotspot), static_cast<LONG>(info.yHotspot)};
}

// The colour in the middle of the cursor's frame for the step, drawn at 32 x 32.
uint32_t ColourAtStep(HCURSOR cursor, UINT step) {
  MemoryDc surface = CreateMemoryDc(RECT{0, 0, 32, 32});
  DrawIconEx(surface.Dc(), 0, 0, cursor, 32, 32, step, nullptr, DI_NORMAL);
  return test::ReadDibPixels(surface.Bitmap()).RgbAt(16, 16);
}

TEST(CursorFiles, CursorsFromBytesAreCheckedBeforeTheSystemSeesThem) {
  const std::vector<uint8_t> twoImages = CursorFile(2);
  uint32_t firstOffset;
  std::memcpy(&firstOffset, &twoImages[6 + 12], 4);
  EXPECT_EQ(firstOffset, 38u) << "the image lies behind both directory entries";
  struct Accepted {
    const char* what;
    std::vector<uint8_t> bytes;
  } accepted[] = {
      {"32-bit, two images", twoImages},
      {"1-bit with its colour table", CursorFile(1, 2, 1)},
      {"8-bit with its colour table", CursorFile(1, 2, 8)},
      {"an image stored as PNG", PngCursorFile()},
  };
  for (const Accepted& c : accepted) {
    HCURSOR cursor = CreateCursorFromBytes(c.bytes);
    ASSERT_NE(cursor, nullptr) << c.what;
    const POINT hot = HotSpot(cursor);
    EXPECT_EQ(hot.x, 3) << c.what;
    EXPECT_EQ(hot.y, 4) << c.what;
    DestroyCursor(cursor);
  }

  std::vector<uint8_t> headerOnly = CursorFile(1);
  headerOnly.resize(22);
  std::vector<uint8_t> truncated = CursorFile(1);
  truncated.resize(truncated.size() - 1);
  // The image header at 22, the PNG header chunk's data at 22 + 16.
  constexpr size_t kImage = 22, kPngSize = kImage + 16;
  const std::vector<uint8_t> png = PngCursorFile();
  std::vector<uint8_t> pngHeaderCut = png;
  pngHeaderCut[14] = 30;  // the image ends inside the PNG header chunk
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } refused[] = {
      {"22 bytes", headerOnly},
      {"an icon file", CursorFile(1, 1)},
      {"no images", CursorFile(0)},
      {"data past the end", truncated},
      {"an offset that wraps", With(CursorFile(1), 6 + 12, 0xFFFFFFF0u)},
      {"a size that wraps", With(CursorFile(1), 6 + 8, 0xFFFFFFFFu)},
      {"nothing", {}},
      {"a directory entry of 0 x 0", With(CursorFile(1), 6, uint16_t{0})},
      {"an image width of 0, header alone",
       FromHex("000002000100101000000300040028000000160000002800000000000000200000000100200000000000000000000000"
               "000000000000000000000000000000")},
      {"an image width of 0", With(CursorFile(1), kImage + 4, int32_t{0})},
      {"an image width of 257", With(CursorFile(1), kImage + 4, int32_t{257})},
      {"an image height of 0", With(CursorFile(1), kImage + 8, int32_t{0})},
      {"an image height of 1", With(CursorFile(1), kImage + 8, int32_t{1})},
      {"a negative image height", With(CursorFile(1), kImage + 8, int32_t{-64})},
      {"rows past the image's bytes", With(CursorFile(1), kImage + 8, int32_t{66})},
      {"a header size of 12", With(CursorFile(1), kImage, uint32_t{12})},
      {"a header size past the image", With(CursorFile(1), kImage, uint32_t{0x7FFFFFFF})},
      {"no planes", With(CursorFile(1), kImage + 12, uint16_t{0})},
      {"a bit count of 3", With(CursorFile(1), kImage + 14, uint16_t{3})},
      {"compressed", With(CursorFile(1), kImage + 16, uint32_t{BI_RLE8})},
      {"more colours than the depth has", With(CursorFile(1, 2, 8), kImage + 32, uint32_t{257})},
      {"a colour table on a 32-bit image", With(CursorFile(1), kImage + 32, uint32_t{1})},
      {"a PNG header chunk cut short", pngHeaderCut},
      {"a PNG of width 0", With(png, kPngSize, uint32_t{0})},
      {"a PNG of height 257", With(png, kPngSize + 4, _byteswap_ulong(257))},
      {"a PNG of an invalid depth", With(png, kPngSize + 8, uint8_t{3})},
      {"a PNG without its header chunk", With(png, kImage + 12, uint32_t{0x54414449})},
  };
  for (const Case& c : refused) EXPECT_EQ(CreateCursorFromBytes(c.bytes), nullptr) << c.what;
}

TEST(CursorFiles, WellFormedFilesLoadWithTheirFramesInSequence) {
  // Red, green and blue frames shown green, red, blue, green.
  AnimatedCursorParts sequenced = AnimatedCursor({0xFF0000, 0x00FF00, 0x0000FF});
  sequenced.steps = 4;
  sequenced.sequence = {1, 0, 2, 1};
  sequenced.rates = {3, 6, 9, 12};
  sequenced.flags |= 2;
  // A frame of odd length after a list of names of odd lengths: pad bytes to step over.
  AnimatedCursorParts padded = AnimatedCursor({0xFF0000, 0x00FF00});
  padded.frames[0].push_back(0);
  padded.before = {test::RiffList("INFO", {{"INAM", {'o', 'd', 'd', 0, 'x'}, {}}, {"IART", {'a', 0, 0}, {}}})};
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> steps;  // the frame colours shown, step by step
  } cases[] = {
      {"a cursor file", SolidCursorFile(0x0000FF), {0x0000FF}},
      {"a cursor file of two images", CursorFile(2), {}},
      {"a PNG cursor file", PngCursorFile(), {}},
      {"two frames", AnimatedCursorFile(AnimatedCursor({0xFF0000, 0x00FF00})), {0xFF0000, 0x00FF00}},
      {"a sequence and rates", AnimatedCursorFile(sequenced), {0x00FF00, 0xFF0000, 0x0000FF, 0x00FF00}},
      {"pad bytes", AnimatedCursorFile(padded), {0xFF0000, 0x00FF00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ScratchFile file("光标.cur", c.bytes);
    HCURSOR cursor = CreateCursorFromFile(file.path());
    ASSERT_NE(cursor, nullptr);
    const POINT hot = HotSpot(cursor);
    EXPECT_EQ(hot.x, 3);
    EXPECT_EQ(hot.y, 4);
    for (size_t step = 0; step < c.steps.size(); ++step)
      EXPECT_EQ(ColourAtStep(cursor, static_cast<UINT>(step)), c.steps[step]) << "step " << step;
    DestroyCursor(cursor);
  }
}

TEST(CursorFiles, FilesAgainstTheRulesAreRefused) {
  const std::vector<uint32_t> two = {0xFF0000, 0x00FF00};
  const std::vector<uint8_t> twoFrames = AnimatedCursorFile(AnimatedCursor(two));
  const size_t header = FindTag(twoFrames, "anih"), list = FindTag(twoFrames, "LIST");
  const size_t firstIcon = FindTag(twoFrames, "icon"), secondIcon = FindTag(twoFrames, "icon", 1);
  // The first frame's image offset, counted from the frame's start.
  const size_t firstEntry = firstIcon + 8 + 18;
  std::vector<uint8_t> cutInFrame = twoFrames;
  cutInFrame.resize(cutInFrame.size() - 100);
  std::vector<uint8_t> cutInHeader = twoFrames;
  cutInHeader.resize(header + 20);
  const auto parts = [&](auto change) {
    AnimatedCursorParts made = AnimatedCursor(two);
    change(made);
    return AnimatedCursorFile(made);
  };
  std::vector<uint8_t> tooBig = SolidCursorFile(0xFF0000);
  tooBig.resize(kMaxCursorFileSize + 1);
  AnimatedCursorParts mostFrames;
  mostFrames.frames.assign(kMaxAnimatedCursorFrames + 1, CursorFile(1, 2, 1));
  mostFrames.frameCount = mostFrames.steps = kMaxAnimatedCursorFrames + 1;

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"a bitmap 0 wide", test::ZeroWidthCursorFile()},
      {"an empty file", {}},
      {"a file over the largest size", tooBig},
      // Where chunks lie.
      {"a form larger than the file", cutInFrame},
      {"a file cut inside the header", cutInHeader},
      {"a form of 2 bytes", With(twoFrames, 4, uint32_t{2})},
      {"another form", With(twoFrames, 8, uint32_t{0x20495641})},
      {"a header chunk running past the form", With(twoFrames, header + 4, uint32_t{0x7FFFFFF0})},
      {"a list running past the form", With(twoFrames, list + 4, uint32_t{0x7FFF})},
      {"a list of 2 bytes", With(twoFrames, list + 4, uint32_t{2})},
      {"a frame running past its list", With(twoFrames, secondIcon + 4, uint32_t{0x7FFF})},
      {"an entry past its chunk, into the next", With(twoFrames, firstEntry, static_cast<uint32_t>(secondIcon - firstIcon))},
      {"an entry far past the file", With(twoFrames, firstEntry, uint32_t{0x00F00000})},
      {"an image size past its chunk", With(twoFrames, firstEntry - 4, uint32_t{0x2000})},
      // The header.
      {"no header", With(twoFrames, header, uint32_t{0x78787878})},
      {"two headers", parts([&](AnimatedCursorParts& p) { p.before = {{"anih", std::vector<uint8_t>(36), {}}}; })},
      {"a header of 32 bytes", parts([](AnimatedCursorParts& p) { p.headerSize = 32; })},
      {"a header of 40 bytes", parts([](AnimatedCursorParts& p) { p.headerSize = 40; })},
      {"a header that says 40 in 36 bytes", With(twoFrames, header + 8, uint32_t{40})},
      {"raw frames", parts([](AnimatedCursorParts& p) { p.flags = 0; })},
      {"no frames", parts([](AnimatedCursorParts& p) { p.frames.clear(), p.frameCount = p.steps = 0; })},
      {"no steps", parts([](AnimatedCursorParts& p) { p.steps = 0; })},
      {"more frames than the most", AnimatedCursorFile(mostFrames)},
      // Frames against the list.
      {"no frame list", With(twoFrames, list + 8, uint32_t{0x78787878})},
      {"more frames counted than listed", parts([](AnimatedCursorParts& p) { p.frameCount = 3; })},
      {"fewer frames counted than listed", parts([](AnimatedCursorParts& p) { p.frameCount = p.steps = 1; })},
      {"a chunk in the list that is no frame", With(twoFrames, secondIcon, uint32_t{0x4E4F4349})},
      {"a frame of no bytes", parts([](AnimatedCursorParts& p) { p.frames[1].clear(); })},
      {"a frame that is an icon", parts([](AnimatedCursorParts& p) { p.frames[1] = CursorFile(1, 1); })},
      {"a frame 0 wide", parts([](AnimatedCursorParts& p) { p.frames[1] = test::ZeroWidthCursorFile(); })},
      // Steps, rates and the sequence.
      {"more steps than frames", parts([](AnimatedCursorParts& p) { p.steps = 3; })},
      {"a sequence flag without a sequence", parts([](AnimatedCursorParts& p) { p.flags |= 2; })},
      {"a sequence shorter than the steps", parts([](AnimatedCursorParts& p) {
         p.flags |= 2, p.steps = 3, p.sequence = {0, 1};
       })},
      {"a sequence naming a frame past the list", parts([](AnimatedCursorParts& p) {
         p.flags |= 2, p.sequence = {0, 2};
       })},
      {"rates shorter than the steps", parts([](AnimatedCursorParts& p) { p.rates = {5}; })},
      {"two rate chunks", parts([](AnimatedCursorParts& p) {
         p.rates = {5, 5};
         p.before = {{"rate", std::vector<uint8_t>(8), {}}};
       })},
  };
  for (const Case& c : cases) {
    const ScratchFile file("坏.ani", c.bytes);
    HCURSOR cursor = CreateCursorFromFile(file.path());
    EXPECT_EQ(cursor, nullptr) << c.what;
    if (cursor) DestroyCursor(cursor);
  }
  EXPECT_EQ(CreateCursorFromFile(""), nullptr);
  EXPECT_EQ(CreateCursorFromFile("Z:\\nowhere\\none.cur"), nullptr);
}

}  // namespace
