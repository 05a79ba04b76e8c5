#include "ui/drawing/memory_stream.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <optional>
#include <utility>

#include "image_samples.h"
#include "ui/drawing/gdip_status.h"

namespace {

namespace flat = Gdiplus::DllExports;

bool BlockIsFreed(HGLOBAL block) { return GlobalFlags(block) == GMEM_INVALID_HANDLE; }

ByteSet ReadStream(IStream* stream) {
  LARGE_INTEGER start{};
  stream->Seek(start, STREAM_SEEK_SET, nullptr);
  ByteSet bytes(64);
  ULONG read = 0;
  stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read);
  bytes.resize(read);
  return bytes;
}

void WriteStream(IStream* stream, const ByteSet& bytes) {
  ULONG written = 0;
  ASSERT_EQ(stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written), S_OK);
  ASSERT_EQ(written, bytes.size());
}

std::pair<UINT, UINT> ImageSize(Gdiplus::GpImage* image) {
  UINT width = 0, height = 0;
  flat::GdipGetImageWidth(image, &width);
  flat::GdipGetImageHeight(image, &height);
  return {width, height};
}

class StreamTest : public testing::Test {
 protected:
  void SetUp() override { test::StartGdiplusForTest(); }

  const ByteSet png30x20 = test::MakePng(30, 20, [](int x, int) { return x < 15 ? 0xFF102030u : 0x80FFFFFFu; });
};

TEST(MemoryStreamTest, LoadBytesCopiesIntoABlockOfTheLength) {
  const ByteSet five = {1, 2, 3, 4, 5};
  struct Case {
    std::optional<uint32_t> length;
    ByteSet expected;
  };
  for (const Case& c : {Case{std::nullopt, five}, Case{8, {1, 2, 3, 4, 5, 0, 0, 0}}, Case{3, {1, 2, 3}},
                        Case{0, {}}}) {
    SCOPED_TRACE(c.length.value_or(-1));
    MemoryStream stream;
    ASSERT_NE(stream.LoadBytes(five, c.length), nullptr);
    EXPECT_EQ(stream.ReadAll(), c.expected);
    EXPECT_EQ(stream.GetSize(), c.expected.size());
    EXPECT_NE(stream.GetHGlobal(), nullptr);
    EXPECT_EQ(ReadStream(stream.GetStream()), c.expected) << "the stream reads the same bytes from 0";
  }
}

TEST(MemoryStreamTest, WithoutABlockEverythingIsEmpty) {
  MemoryStream stream;
  EXPECT_TRUE(stream.ReadAll().empty());
  EXPECT_EQ(stream.GetSize(), 0u);
  EXPECT_EQ(stream.GetHGlobal(), nullptr);
  EXPECT_EQ(stream.GetStream(), nullptr);
  stream.Release();
  stream.ReleaseAll();
  EXPECT_FALSE(stream.AttachStream(nullptr));
}

// What was written is the stream's size; the block behind it may be larger (the system rounds
// blocks up and grows them ahead), and that slack must not come back as data.
TEST(MemoryStreamTest, TheSizeIsWhatWasWrittenNotTheBlocksSize) {
  MemoryStream stream;
  ASSERT_NE(stream.LoadBytes({}), nullptr);
  EXPECT_EQ(stream.GetSize(), 0u);
  const ByteSet written = {'d', 'a', 't', 'a', '!'};
  WriteStream(stream.GetStream(), written);
  EXPECT_EQ(stream.ReadAll(), written);

  HGLOBAL block = stream.GetHGlobal();
  ASSERT_EQ(GlobalReAlloc(block, 4096, GMEM_MOVEABLE), block);
  ASSERT_GE(GlobalSize(block), 4096u);
  EXPECT_EQ(stream.GetSize(), written.size());
  EXPECT_EQ(stream.ReadAll(), written);

  stream.Release(false);  // the stream goes, the block and its logical size stay
  EXPECT_EQ(stream.GetStream(), nullptr);
  EXPECT_EQ(stream.GetHGlobal(), block);
  EXPECT_EQ(stream.ReadAll(), written);
}

TEST(MemoryStreamTest, TheBlockIsFreedOnceWhateverReleasedTheStream) {
  HGLOBAL block = nullptr;
  {
    MemoryStream stream;
    stream.LoadBytes({1, 2, 3});
    stream.Release(false);
    block = stream.GetHGlobal();
    ASSERT_FALSE(BlockIsFreed(block));
    MemoryStream moved(std::move(stream));
    EXPECT_EQ(stream.GetHGlobal(), nullptr);
    EXPECT_EQ(moved.ReadAll(), (ByteSet{1, 2, 3}));
  }
  EXPECT_TRUE(BlockIsFreed(block));

  MemoryStream stream;
  stream.LoadBytes({1});
  block = stream.GetHGlobal();
  stream.Release(true);
  EXPECT_TRUE(BlockIsFreed(block));
  EXPECT_EQ(stream.GetHGlobal(), nullptr);
  EXPECT_EQ(stream.GetSize(), 0u);
}

// An image made from the old stream still reads the old block after a new load.
TEST(MemoryStreamTest, ALoadKeepsTheOldBlockUntilTheMemoryIsFreed) {
  MemoryStream stream;
  IStream* old = stream.LoadBytes({7, 7, 7});
  old->AddRef();  // as GDI+ holds it
  HGLOBAL oldBlock = stream.GetHGlobal();
  stream.LoadBytes({9});
  EXPECT_NE(stream.GetHGlobal(), oldBlock);
  EXPECT_EQ(stream.ReadAll(), ByteSet{9});
  EXPECT_EQ(ReadStream(old), (ByteSet{7, 7, 7}));
  old->Release();
  stream.ReleaseAll();
  EXPECT_TRUE(BlockIsFreed(oldBlock));
}

TEST(MemoryStreamTest, AttachTakesOverTheStreamAndItsBlock) {
  IStream* made = nullptr;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, FALSE, &made), S_OK);
  WriteStream(made, {4, 5, 6, 7});
  HGLOBAL madeBlock = nullptr;
  GetHGlobalFromStream(made, &madeBlock);

  MemoryStream stream;
  stream.LoadBytes({1, 2});
  HGLOBAL loadedBlock = stream.GetHGlobal();
  EXPECT_TRUE(stream.AttachStream(made));
  EXPECT_EQ(stream.GetStream(), made);
  EXPECT_EQ(stream.GetHGlobal(), madeBlock);
  EXPECT_EQ(stream.ReadAll(), (ByteSet{4, 5, 6, 7}));
  stream.ReleaseAll();
  EXPECT_TRUE(BlockIsFreed(madeBlock));
  EXPECT_TRUE(BlockIsFreed(loadedBlock));
}

// The stream images are decoded through: reads never leave the bytes, however far a seek went.
TEST(ByteStreamTest, ReadsStayInsideTheBytesWhereverASeekWent) {
  IStream* stream = CreateByteStream(std::make_shared<const ByteSet>(ByteSet{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  ASSERT_NE(stream, nullptr);
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  struct Step {
    DWORD origin;
    int64_t move;
    HRESULT seek;
    uint64_t position;  // after the seek (kept when it is refused)
    ULONG count;
    ByteSet read;
  } steps[] = {
      {STREAM_SEEK_SET, 0, S_OK, 0, 4, {1, 2, 3, 4}},
      {STREAM_SEEK_CUR, 2, S_OK, 6, 10, {7, 8, 9, 10}},  // a short read
      {STREAM_SEEK_END, 0, S_OK, 10, 5, {}},
      {STREAM_SEEK_END, 100, S_OK, 110, 5, {}},
      {STREAM_SEEK_SET, 0x7FFFFFF0, S_OK, 0x7FFFFFF0, 16, {}},
      {STREAM_SEEK_CUR, -0x7FFFFFF1, STG_E_INVALIDFUNCTION, 0x7FFFFFF0, 1, {}},  // before the start
      {STREAM_SEEK_END, -3, S_OK, 7, 10, {8, 9, 10}},
      {STREAM_SEEK_SET, kMax, S_OK, static_cast<uint64_t>(kMax), 1, {}},
      {STREAM_SEEK_CUR, 1, STG_E_INVALIDFUNCTION, static_cast<uint64_t>(kMax), 1, {}},  // beyond a position
      {STREAM_SEEK_SET, -1, STG_E_INVALIDFUNCTION, static_cast<uint64_t>(kMax), 1, {}},
      {7, 0, STG_E_INVALIDFUNCTION, static_cast<uint64_t>(kMax), 1, {}},  // no such origin
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(testing::Message() << step.origin << " " << step.move);
    LARGE_INTEGER move;
    move.QuadPart = step.move;
    ULARGE_INTEGER position{};
    EXPECT_EQ(stream->Seek(move, step.origin, &position), step.seek);
    LARGE_INTEGER none{};
    stream->Seek(none, STREAM_SEEK_CUR, &position);
    EXPECT_EQ(position.QuadPart, step.position);
    ByteSet buffer(step.count, 0xEE);
    ULONG read = 99;
    EXPECT_EQ(stream->Read(buffer.data(), step.count, &read), S_OK);
    buffer.resize(read);
    EXPECT_EQ(buffer, step.read);
  }
  stream->Release();
}

TEST(ByteStreamTest, ReadOnlyWithASizeAndClonesThatShareTheBytes) {
  IStream* stream = CreateByteStream(std::make_shared<const ByteSet>(ByteSet{1, 2, 3, 4, 5}));
  ASSERT_NE(stream, nullptr);
  STATSTG stat{};
  ASSERT_EQ(stream->Stat(&stat, STATFLAG_DEFAULT), S_OK);
  EXPECT_EQ(stat.type, static_cast<DWORD>(STGTY_STREAM));
  EXPECT_EQ(stat.cbSize.QuadPart, 5u);
  EXPECT_EQ(stat.pwcsName, nullptr);
  ULONG written = 9;
  const uint8_t byte = 0;
  EXPECT_EQ(stream->Write(&byte, 1, &written), STG_E_ACCESSDENIED);
  EXPECT_EQ(written, 0u);
  ULARGE_INTEGER size{};
  EXPECT_EQ(stream->SetSize(size), STG_E_ACCESSDENIED);
  IUnknown* unknown = nullptr;
  EXPECT_EQ(stream->QueryInterface(IID_ISequentialStream, reinterpret_cast<void**>(&unknown)), S_OK);
  unknown->Release();
  EXPECT_EQ(stream->QueryInterface(IID_IStorage, reinterpret_cast<void**>(&unknown)), E_NOINTERFACE);
  EXPECT_EQ(unknown, nullptr);

  uint8_t two[2] = {};
  stream->Read(two, 2, nullptr);
  IStream* clone = nullptr;
  ASSERT_EQ(stream->Clone(&clone), S_OK);
  stream->Release();  // the clone keeps the bytes
  ByteSet rest(8);
  ULONG read = 0;
  clone->Read(rest.data(), 8, &read);
  rest.resize(read);
  EXPECT_EQ(rest, (ByteSet{3, 4, 5})) << "from the position the clone was made at";

  IStream* target = nullptr;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &target), S_OK);
  LARGE_INTEGER start{};
  start.QuadPart = 1;
  clone->Seek(start, STREAM_SEEK_SET, nullptr);
  ULARGE_INTEGER count, copied{}, took{};
  count.QuadPart = 100;
  EXPECT_EQ(clone->CopyTo(target, count, &copied, &took), S_OK);
  EXPECT_EQ(copied.QuadPart, 4u);
  EXPECT_EQ(took.QuadPart, 4u);
  EXPECT_EQ(ReadStream(target), (ByteSet{2, 3, 4, 5}));
  target->Release();
  clone->Release();
}

TEST_F(StreamTest, StreamImageDecodesBytesOrReportsTheStatus) {
  StreamImage image;
  LastGdipStatus = Gdiplus::GenericError;
  ASSERT_EQ(image.LoadFromBytes(png30x20), Gdiplus::Ok);
  EXPECT_EQ(LastGdipStatus, Gdiplus::Ok);
  ASSERT_NE(image.GetImage(), nullptr);
  EXPECT_EQ(ImageSize(image.GetImage()), std::make_pair(30u, 20u));

  StreamImage colourManaged;
  EXPECT_EQ(colourManaged.LoadFromBytes(png30x20, true), Gdiplus::Ok);
  EXPECT_EQ(ImageSize(colourManaged.GetImage()), std::make_pair(30u, 20u));

  StreamImage broken;
  const Gdiplus::GpStatus status = broken.LoadFromBytes({1, 2, 3});
  EXPECT_NE(status, Gdiplus::Ok);
  EXPECT_EQ(LastGdipStatus, status);
  EXPECT_EQ(broken.GetImage(), nullptr);
}

TEST_F(StreamTest, StreamImageDisposeAndReloadAndMove) {
  StreamImage image;
  image.Dispose();
  image.Dispose();
  EXPECT_EQ(image.GetImage(), nullptr);

  ASSERT_EQ(image.LoadFromBytes(png30x20), Gdiplus::Ok);
  const ByteSet png5x6 = test::MakePng(5, 6, [](int, int) { return 0xFF000000u; });
  ASSERT_EQ(image.LoadFromBytes(png5x6), Gdiplus::Ok);
  EXPECT_EQ(ImageSize(image.GetImage()), std::make_pair(5u, 6u));

  StreamImage moved(std::move(image));
  EXPECT_EQ(image.GetImage(), nullptr);
  EXPECT_EQ(ImageSize(moved.GetImage()), std::make_pair(5u, 6u));
  StreamImage assigned;
  assigned.LoadFromBytes(png30x20);
  assigned = std::move(moved);
  EXPECT_EQ(ImageSize(assigned.GetImage()), std::make_pair(5u, 6u));

  assigned.Dispose();
  EXPECT_EQ(assigned.GetImage(), nullptr);
  assigned.Dispose();
}

TEST_F(StreamTest, StreamImageClonesAndGivesItsImageAway) {
  StreamImage image;
  EXPECT_EQ(image.Clone().GetImage(), nullptr);
  EXPECT_EQ(image.Detach(), nullptr);
  ASSERT_EQ(image.LoadFromBytes(png30x20), Gdiplus::Ok);

  StreamImage copy = image.Clone();
  ASSERT_NE(copy.GetImage(), nullptr);
  EXPECT_NE(copy.GetImage(), image.GetImage());
  OwnedGdipImage taken = image.Detach();
  EXPECT_EQ(image.GetImage(), nullptr);
  image.Dispose();  // nothing left to dispose twice
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(ImageSize(taken.get()), std::make_pair(30u, 20u));
  EXPECT_EQ(ImageSize(copy.GetImage()), std::make_pair(30u, 20u));
  Gdiplus::ARGB pixel = 0;
  flat::GdipBitmapGetPixel(static_cast<Gdiplus::GpBitmap*>(copy.GetImage()), 20, 5, &pixel);
  EXPECT_EQ(pixel, 0x80FFFFFFu);
}

TEST_F(StreamTest, ADecodedImageIsDecodedAgainOnlyWhenItsBytesChange) {
  const ByteSet png5x6 = test::MakePng(5, 6, [](int, int) { return 0xFF000000u; });
  DecodedImage decoded;
  const uint32_t before = ImageDecodeCount();
  Gdiplus::GpImage* first = decoded.Decode(png30x20);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(decoded.Decode(ByteSet(png30x20)), first) << "equal bytes, the same image";
  EXPECT_EQ(ImageDecodeCount() - before, 1u);
  EXPECT_EQ(ImageSize(decoded.Decode(png5x6)), std::make_pair(5u, 6u));
  EXPECT_EQ(ImageDecodeCount() - before, 2u);
  EXPECT_EQ(decoded.Decode({1, 2, 3}), nullptr);
  EXPECT_EQ(decoded.Decode({1, 2, 3}), nullptr);
  EXPECT_EQ(ImageDecodeCount() - before, 3u) << "bytes that do not decode are not tried again";
  EXPECT_EQ(decoded.Decode({}), nullptr);

  decoded.Decode(png30x20);
  DecodedImage copy = decoded;
  DecodedImage assigned;
  assigned = copy;
  const uint32_t copies = ImageDecodeCount();
  EXPECT_NE(copy.Decode(png30x20), decoded.Decode(png30x20)) << "each copy holds its own image";
  EXPECT_NE(assigned.Decode(png30x20), copy.Decode(png30x20));
  EXPECT_EQ(ImageSize(assigned.Decode(png30x20)), std::make_pair(30u, 20u));
  EXPECT_EQ(ImageDecodeCount(), copies) << "copies are not decoded again";
  decoded.Clear();
  EXPECT_NE(assigned.Decode(png30x20), nullptr) << "a copy outlives the original's image";
}

// A turn is part of what the image is decoded for: another turn decodes again, the same one
// does not, and a copy keeps the turned image.
TEST_F(StreamTest, ADecodedImageIsTurnedAndKeptPerTurn) {
  // Black on the left half, white on the right: a half turn puts the black on the right.
  const ByteSet halves = test::MakePng(30, 20, [](int x, int) { return x < 15 ? 0xFF000000u : 0xFFFFFFFFu; });
  const auto pixelAt = [](Gdiplus::GpImage* image, int x, int y) {
    Gdiplus::ARGB pixel = 0;
    flat::GdipBitmapGetPixel(static_cast<Gdiplus::GpBitmap*>(image), x, y, &pixel);
    return pixel;
  };
  DecodedImage decoded;
  const uint32_t before = ImageDecodeCount();
  Gdiplus::GpImage* quarter = decoded.Decode(halves, Gdiplus::Rotate90FlipNone);
  ASSERT_NE(quarter, nullptr);
  EXPECT_EQ(ImageSize(quarter), std::make_pair(20u, 30u));
  EXPECT_EQ(decoded.Decode(halves, Gdiplus::Rotate90FlipNone), quarter);
  EXPECT_EQ(ImageDecodeCount() - before, 1u);

  Gdiplus::GpImage* half = decoded.Decode(halves, Gdiplus::Rotate180FlipNone);
  EXPECT_EQ(ImageDecodeCount() - before, 2u) << "another turn decodes again";
  ASSERT_NE(half, nullptr);
  EXPECT_EQ(ImageSize(half), std::make_pair(30u, 20u));
  EXPECT_EQ(pixelAt(half, 2, 10), 0xFFFFFFFFu);
  EXPECT_EQ(pixelAt(half, 27, 10), 0xFF000000u);

  DecodedImage copy = decoded;
  EXPECT_EQ(pixelAt(copy.Decode(halves, Gdiplus::Rotate180FlipNone), 27, 10), 0xFF000000u);
  EXPECT_EQ(ImageDecodeCount() - before, 2u) << "a copy keeps the turned image";
  EXPECT_EQ(ImageSize(decoded.Decode(halves)), std::make_pair(30u, 20u));
  EXPECT_EQ(pixelAt(decoded.Decode(halves), 2, 10), 0xFF000000u);
}

TEST_F(StreamTest, HGlobalImageLoadsAndReadsItsSizeOnDemand) {
  HGlobalImage image;
  EXPECT_FALSE(image.LoadFromBytes(ByteSet(png30x20.begin(), png30x20.begin() + 4)));
  EXPECT_EQ(image.GetImage(), nullptr);
  EXPECT_EQ(image.GetWidth(), 0u);
  EXPECT_EQ(image.GetHeight(), 0u);
  EXPECT_FALSE(image.LoadFromBytes(ByteSet(40, 0x55)));
  EXPECT_EQ(image.GetImage(), nullptr);

  ASSERT_TRUE(image.LoadFromBytes(png30x20));
  ASSERT_NE(image.GetImage(), nullptr);
  EXPECT_EQ(image.GetHeight(), 20u);
  EXPECT_EQ(image.GetWidth(), 30u);
  uint32_t width = 0, height = 0;
  image.LoadSize(width, height);
  EXPECT_EQ(width, 30u);
  EXPECT_EQ(height, 20u);

  HGlobalImage moved(std::move(image));
  EXPECT_EQ(image.GetImage(), nullptr);
  EXPECT_EQ(image.GetWidth(), 0u);
  EXPECT_EQ(moved.GetWidth(), 30u);
  moved.Dispose();
  EXPECT_EQ(moved.GetImage(), nullptr);
  EXPECT_EQ(moved.GetWidth(), 0u);
  EXPECT_EQ(moved.GetHeight(), 0u);
}

}  // namespace
