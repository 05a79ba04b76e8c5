#include <gtest/gtest.h>

#include <cstring>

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

// A cursor file with the given directory entries, each pointing at one 32x32 32-bit image.
std::vector<uint8_t> CursorFile(int images, uint16_t type = 2) {
  const uint32_t imageSize = sizeof(BITMAPINFOHEADER) + 32 * 32 * 4 + 32 * 4;  // colour + AND mask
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
    header.biBitCount = 32;
    const auto* bytes = reinterpret_cast<const uint8_t*>(&header);
    file.insert(file.end(), bytes, bytes + sizeof header);
    file.resize(file.size() + imageSize - sizeof header, i == 0 ? 0xFF : 0x00);
  }
  return file;
}

TEST(InputHelpers, CursorsFromBytesAreCheckedBeforeTheSystemSeesThem) {
  const std::vector<uint8_t> twoImages = CursorFile(2);
  uint32_t firstOffset;
  std::memcpy(&firstOffset, &twoImages[6 + 12], 4);
  EXPECT_EQ(firstOffset, 38u) << "the image lies behind both directory entries";
  HCURSOR cursor = CreateCursorFromBytes(twoImages);
  ASSERT_NE(cursor, nullptr);
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(cursor, &info));
  EXPECT_FALSE(info.fIcon);
  EXPECT_EQ(info.xHotspot, 3u);
  EXPECT_EQ(info.yHotspot, 4u);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  DestroyCursor(cursor);

  std::vector<uint8_t> headerOnly = CursorFile(1);
  headerOnly.resize(22);
  std::vector<uint8_t> truncated = CursorFile(1);
  truncated.resize(truncated.size() - 1);
  std::vector<uint8_t> overflowing = CursorFile(1);
  const uint32_t hugeOffset = 0xFFFFFFF0u;
  std::memcpy(&overflowing[6 + 12], &hugeOffset, 4);
  std::vector<uint8_t> hugeSize = CursorFile(1);
  const uint32_t size = 0xFFFFFFFFu;
  std::memcpy(&hugeSize[6 + 8], &size, 4);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } refused[] = {
      {"22 bytes", headerOnly},
      {"an icon file", CursorFile(1, 1)},
      {"no images", CursorFile(0)},
      {"data past the end", truncated},
      {"an offset that wraps", overflowing},
      {"a size that wraps", hugeSize},
      {"nothing", {}},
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

TEST(PackedValues, LowAndHighWordsAndMouseCoordinates) {
  EXPECT_EQ(LowWord(static_cast<int32_t>(0xFFFF0005u)), 5u);
  EXPECT_EQ(HighWord(static_cast<int32_t>(0xFFFF0005u)), -1);
  EXPECT_EQ(LowWord(0x0005FFFF), 65535u);
  EXPECT_EQ(HighWord(0x0005FFFF), 5);
  const LPARAM leftAndAbove = static_cast<LPARAM>(static_cast<uint32_t>(MAKELONG(-3, -7)));
  EXPECT_EQ(MouseX(leftAndAbove), -3);
  EXPECT_EQ(MouseY(leftAndAbove), -7);
}

}  // namespace
