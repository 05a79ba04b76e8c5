#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "../drawing/image_samples.h"
#include "support/test_windows.h"
#include "ui/core/input_helpers.h"
#include "ui/core/library_fixture.h"

namespace {

TEST(InputHelpers, StockCursorsByKind) {
  EXPECT_EQ(LoadStockCursor(12), LoadCursorW(nullptr, MAKEINTRESOURCEW(32649)));
  EXPECT_EQ(LoadStockCursor(9), LoadCursorW(nullptr, MAKEINTRESOURCEW(32644)));
  for (int kind : {0, 13, -1}) EXPECT_EQ(LoadStockCursor(kind), LoadCursorW(nullptr, MAKEINTRESOURCEW(32512))) << kind;
}

TEST(InputHelpers, PointsFromPackedParametersAreSignedBothWays) {
  struct Case {
    uint16_t low, high;
    int x, y;
  } cases[] = {{3, 5, 3, 5}, {2, 0xFFFF, 2, -1}, {0xFFFE, 1, -2, 1}};
  for (const Case& c : cases) {
    const POINT point = GetPointFromParam(0, 0, 0, 0, static_cast<LPARAM>(MAKELONG(c.low, c.high)));
    EXPECT_EQ(point.x, c.x);
    EXPECT_EQ(point.y, c.y);
  }
  const POINT offset = GetPointFromParam(0, 0, 1, 2, MAKELONG(10, 10));
  EXPECT_EQ(offset.x, 9);
  EXPECT_EQ(offset.y, 8);
}

TEST(InputHelpers, CaptureWithAClassWindowPutsTheArrowBack) {
  test::TestWindow window(50, 50, WS_POPUP | WS_VISIBLE);
  SetClassLongPtrW(window.hwnd(), GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(LoadStockCursor(12)));
  SetMouseCapture(window.hwnd());
  EXPECT_EQ(GetCapture(), window.hwnd());
  SetMouseCapture(nullptr, 9, window.hwnd());
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(reinterpret_cast<HCURSOR>(GetClassLongPtrW(window.hwnd(), GCLP_HCURSOR)), LoadStockCursor(0));
}

// A cursor file with the given directory entries, each pointing at one 32x32 image of the
// depth (a colour table for 8 bits or fewer), followed by its AND mask.
std::vector<uint8_t> CursorFile(int images, uint16_t type = 2, uint16_t bits = 32) {
  const uint32_t colours = bits <= 8 ? 1u << bits : 0;
  const uint32_t imageSize = sizeof(BITMAPINFOHEADER) + 4 * colours + (32 * bits / 8) * 32 + 4 * 32;
  std::vector<uint8_t> file(6 + 16 * static_cast<size_t>(images));
  auto put16 = [&](size_t at, uint16_t value) { std::memcpy(&file[at], &value, 2); };
  auto put32 = [&](size_t at, uint32_t value) { std::memcpy(&file[at], &value, 4); };
  put16(2, type);
  put16(4, static_cast<uint16_t>(images));
  for (int i = 0; i < images; ++i) {
    const size_t entry = 6 + 16 * static_cast<size_t>(i);
    file[entry] = 32;
    file[entry + 1] = 32;
    put16(entry + 4, 3);  // hot spot
    put16(entry + 6, 4);
    put32(entry + 8, imageSize);
    put32(entry + 12, static_cast<uint32_t>(file.size() + i * imageSize));
  }
  for (int i = 0; i < images; ++i) {
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = 32;
    header.biHeight = 64;  // colour and mask
    header.biPlanes = 1;
    header.biBitCount = bits;
    const auto* bytes = reinterpret_cast<const uint8_t*>(&header);
    file.insert(file.end(), bytes, bytes + sizeof header);
    file.resize(file.size() + imageSize - sizeof header, i == 0 ? 0xFF : 0x00);
  }
  return file;
}

// A cursor file of one 32x32 image stored as PNG.
std::vector<uint8_t> PngCursorFile() {
  const std::vector<uint8_t> png = test::MakePng(32, 32, [](int x, int y) { return x < y ? 0xFF000000u : 0u; });
  std::vector<uint8_t> file = CursorFile(1);
  file.resize(22);
  const auto size = static_cast<uint32_t>(png.size());
  std::memcpy(&file[14], &size, 4);
  file.insert(file.end(), png.begin(), png.end());
  return file;
}

std::vector<uint8_t> FromHex(const std::string& hex) {
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

// The file with the value written over it at the offset.
template <class T>
std::vector<uint8_t> With(std::vector<uint8_t> file, size_t at, T value) {
  std::memcpy(&file[at], &value, sizeof value);
  return file;
}

TEST(InputHelpers, CursorsFromBytesAreCheckedBeforeTheSystemSeesThem) {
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
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(cursor, &info)) << c.what;
    EXPECT_FALSE(info.fIcon) << c.what;
    EXPECT_EQ(info.xHotspot, 3u) << c.what;
    EXPECT_EQ(info.yHotspot, 4u) << c.what;
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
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

using CaptureTest = test::LibraryTest;

TEST_F(CaptureTest, ReleaseComponentCaptureClearsTheCapturingComponent) {
  test::TestForm form;
  ASSERT_TRUE(form.Create());
  form.entry()->captureComponent = 3;
  ReleaseComponentCapture(form.window());
  EXPECT_EQ(form.entry()->captureComponent, 0);
}

}  // namespace
