#include <gtest/gtest.h>

#include "support/test_windows.h"
#include "ui/core/input_helpers.h"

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
