#include <gtest/gtest.h>

#include "image_samples.h"
#include "support/pixels.h"
#include "ui/core/gdi_surfaces.h"
#include "ui/drawing/nine_grid.h"

namespace {

using test::MakePng;
using test::StartGdiplusForTest;

using Gdiplus::RectF;

struct Piece {
  float x, y, width, height;
};

std::vector<Piece> Pieces(const NineGridRects& rects) {
  std::vector<Piece> pieces;
  for (const RectF& r : rects) pieces.push_back({r.X, r.Y, r.Width, r.Height});
  return pieces;
}

bool operator==(const Piece& a, const Piece& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

void PrintTo(const Piece& p, std::ostream* out) { *out << "(" << p.x << "," << p.y << "," << p.width << "," << p.height << ")"; }

// A grey image with magenta guide pixels wherever the predicate says.
std::vector<uint8_t> GuideImage(int width, int height, const std::function<bool(int, int)>& guide) {
  return MakePng(width, height, [&](int x, int y) -> uint32_t { return guide(x, y) ? kGuideColour : 0xFF808080u; });
}

TEST(NineGrid, GuideLinesGiveTheNinePieces) {
  StartGdiplusForTest();
  const auto bytes = GuideImage(20, 20, [](int x, int y) { return x == 9 || x == 11 || y == 9 || y == 11; });
  NineGridRects rects;
  bool plain = true;
  EXPECT_EQ(ReadNineGridPieces(bytes, rects, plain), 20 * 65536 + 20);
  EXPECT_EQ(20 * 65536 + 20, 1310740);
  EXPECT_FALSE(plain);
  const std::vector<Piece> expected = {{0, 0, 8, 8},  {0, 12, 8, 8},  {12, 0, 8, 8}, {12, 12, 8, 8}, {0, 10, 8, 1},
                                       {10, 0, 1, 8}, {12, 10, 8, 1}, {10, 12, 1, 8}, {10, 10, 1, 1}};
  EXPECT_EQ(Pieces(rects), expected);
}

TEST(NineGrid, ImagesWithoutUsableGuides) {
  StartGdiplusForTest();
  struct Case {
    const char* what;
    std::function<bool(int, int)> guide;
    bool plain;
    std::vector<Piece> pieces;
  } cases[] = {
      {"no guides", [](int, int) { return false; }, true, std::vector<Piece>(9, Piece{0, 0, 0, 0})},
      {"guides only in row 0 and column 0", [](int x, int y) { return x == 0 || y == 0; }, true,
       std::vector<Piece>(9, Piece{0, 0, 0, 0})},
      {"one guide right of the middle", [](int x, int y) { return x == 14 && y == 1; }, false,
       {{0, 0, 13, 20}, {0, 0, 0, 0}, {15, 0, 5, 20}, {0, 0, 0, 0}, {0, 0, 0, 0},
        {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
      {"a guide in the last column", [](int x, int y) { return x == 19 && y == 1; }, false,
       {{0, 0, 18, 20}, {0, 0, 0, 0}, {20, 0, 0, 20}, {0, 0, 0, 0}, {0, 0, 0, 0},
        {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
  };
  for (const Case& c : cases) {
    NineGridRects rects;
    bool plain = false;
    EXPECT_EQ(ReadNineGridPieces(GuideImage(20, 20, c.guide), rects, plain), 1310740) << c.what;
    EXPECT_EQ(plain, c.plain) << c.what;
    EXPECT_EQ(Pieces(rects), c.pieces) << c.what;
  }
  NineGridRects rects;
  bool plain = false;
  EXPECT_EQ(ReadNineGridPieces({1, 2, 3}, rects, plain), 0) << "bytes that do not decode";
  EXPECT_TRUE(plain);
  EXPECT_EQ(rects.size(), 9u);
}

TEST(NineGrid, ColourConversion) {
  EXPECT_EQ(ColorToArgb(0xFF00FF), 0xFFFF00FFu);
  EXPECT_EQ(ColorToArgb(0x123456, 128), 0x80563412u);
  EXPECT_EQ(ColorToArgb(0x00FF8000), 0xFF0080FFu);
  EXPECT_EQ(ColorToArgb(0xAA000000), 0xFF000000u) << "the top byte is always replaced";
}

TEST(GdiSurfaces, AMemoryDcOwnsItsBitmap) {
  HDC dc = CreateMemoryDc(RECT{0, 0, 30, 20});
  ASSERT_NE(dc, nullptr);
  auto bitmap = static_cast<HBITMAP>(GetCurrentObject(dc, OBJ_BITMAP));
  const test::PixelBuffer pixels = test::ReadDibPixels(bitmap);
  EXPECT_EQ(pixels.width, 30);
  EXPECT_EQ(pixels.height, 20);
  EXPECT_TRUE(DeleteDcIfAny(dc));
  EXPECT_EQ(GetObjectType(bitmap), 0u) << "the bitmap went with its DC";
  EXPECT_FALSE(DeleteDcIfAny(nullptr));
}

}  // namespace
