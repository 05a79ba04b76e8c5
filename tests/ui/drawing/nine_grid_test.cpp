#include <gtest/gtest.h>

#include <array>

#include "canvas_fixture.h"
#include "image_samples.h"
#include "support/pixels.h"
#include "ui/drawing/memory_stream.h"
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

// The piece reader and the form's guide check share this search: every pixel of the second
// row and column from 1 to the far edge counts, the two nearest the middle are kept.
TEST(NineGrid, GuidesNearestTheMiddle) {
  StartGdiplusForTest();
  struct Case {
    const char* what;
    std::function<bool(int, int)> guide;
    NineGridGuides found;
  } cases[] = {
      {"none", [](int, int) { return false; }, {20, 20, 20, 20, 20, 20}},
      {"row 0 and column 0 only", [](int x, int y) { return x == 0 || y == 0; }, {20, 20, 20, 20, 20, 20}},
      {"one column at the far edge", [](int x, int y) { return x == 19 && y == 1; }, {20, 20, 19, 19, 20, 20}},
      {"three columns", [](int x, int y) { return (x == 2 || x == 9 || x == 12) && y == 1; },
       {20, 20, 9, 12, 20, 20}},
      {"two rows", [](int x, int y) { return x == 1 && (y == 5 || y == 15); }, {20, 20, 20, 20, 5, 15}},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> png = GuideImage(20, 20, c.guide);
    StreamImage decoded;
    ASSERT_EQ(decoded.LoadFromBytes(png), Gdiplus::Ok) << c.what;
    const NineGridGuides found = FindNineGridGuides(decoded.GetImage());
    EXPECT_EQ((std::array{found.width, found.height, found.left, found.right, found.top, found.bottom}),
              (std::array{c.found.width, c.found.height, c.found.left, c.found.right, c.found.top, c.found.bottom}))
        << c.what;
    EXPECT_EQ(found.HasColumns() || found.HasRows(), c.found.left < 20 || c.found.top < 20) << c.what;
  }
}

// The size is answered as two 16-bit halves: a longer side cannot be told, so the image is
// refused. A height from 32768 on fills the sign bit.
TEST(NineGrid, SidesBeyondSixteenBitsAreRefused) {
  StartGdiplusForTest();
  struct Case {
    int width, height;
    uint32_t packed;
  } cases[] = {
      {65535, 1, 0x0001FFFF}, {1, 40000, 40000u << 16 | 1}, {70000, 1, 0}, {1, 70000, 0}, {65536, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    const std::vector<uint8_t> png = test::MakeSolidPng(c.width, c.height, 0xFF00FF00);
    NineGridRects rects;
    bool plain = false;
    EXPECT_EQ(static_cast<uint32_t>(ReadNineGridPieces(png, rects, plain)), c.packed);
    EXPECT_TRUE(plain);
    EXPECT_EQ(Pieces(rects), std::vector<Piece>(9, Piece{0, 0, 0, 0}));
    EXPECT_EQ(MakeBorderNineGrid(png, 1, rects, kGuideColour).empty(), c.packed == 0)
        << "a guide image only for a picture a skin can be";
  }
}

TEST(NineGrid, ColourConversion) {
  EXPECT_EQ(ColorToArgb(0xFF00FF), 0xFFFF00FFu);
  EXPECT_EQ(ColorToArgb(0x123456, 128), 0x80563412u);
  EXPECT_EQ(ColorToArgb(0x00FF8000), 0xFF0080FFu);
  EXPECT_EQ(ColorToArgb(0xAA000000), 0xFF000000u) << "the top byte is always replaced";
}

using Gdiplus::Rect;
using namespace Gdiplus::DllExports;
using Gdiplus::GpGraphics;
using Gdiplus::GpPath;

// x, y, width, height.
using Box = std::array<int, 4>;
Box BoxOf(const Rect& r) { return {r.X, r.Y, r.Width, r.Height}; }

using NineGridDrawing = test::CanvasTest;

// The destination and source rectangles of every image drawing the hook was offered.
struct ImageCall {
  int code;
  Box destination, source;
};

// Records the image drawings offered to the hook while they happen (the rectangles it is
// handed live only for the call).
void RecordImageCalls(test::HookRecorder& hook, std::vector<ImageCall>& calls) {
  hook.touch = [&calls](const DrawHookArgs& call) {
    if (call.code == static_cast<int>(DrawOpCode::DrawImageRectToRectI)) {
      calls.push_back({static_cast<int>(call.code), BoxOf(*reinterpret_cast<const Rect*>(call.operation[0])),
                       BoxOf(*reinterpret_cast<const Rect*>(call.operation[1]))});
    } else if (call.code == static_cast<int>(DrawOpCode::DrawImagePartAtI)) {
      const auto packed = static_cast<uint32_t>(call.operation[4]);
      const Rect source = *reinterpret_cast<const Rect*>(call.operation[0]);
      calls.push_back({static_cast<int>(call.code),
                       Box{static_cast<int16_t>(packed & 0xFFFF), static_cast<int16_t>(packed >> 16), source.Width,
                           source.Height},
                       BoxOf(source)});
    }
  };
}

TEST_F(NineGridDrawing, NineSliceCutsByMarginsThroughTheCanvas) {
  MakeForm();
  std::vector<ImageCall> calls;
  RecordImageCalls(hook, calls);
  EnableComponentHook();  // the hook takes every drawing over and records it
  test::Image image(20, 10, 0xFF00FF00);
  test::DibSurface surface(10, 10);
  GdipCanvas canvas;
  ASSERT_TRUE(canvas.FromHdc(surface.dc(), nullptr, componentIndex, form.window()));
  DrawImageNineSlice(canvas, image.get(), 100, 50, 60, 40, NineGridMargins{2, 3, 4, 5});
  const std::vector<std::pair<Box, Box>> expected = {
      {Box{100, 50, 2, 3}, Box{0, 0, 2, 3}},       {Box{102, 50, 54, 3}, Box{2, 0, 14, 3}},
      {Box{156, 50, 4, 3}, Box{16, 0, 4, 3}},      {Box{100, 53, 2, 32}, Box{0, 3, 2, 2}},
      {Box{102, 53, 54, 32}, Box{2, 3, 14, 2}},    {Box{156, 53, 4, 32}, Box{16, 3, 4, 2}},
      {Box{100, 85, 2, 5}, Box{0, 5, 2, 5}},       {Box{102, 85, 54, 5}, Box{2, 5, 14, 5}},
      {Box{156, 85, 4, 5}, Box{16, 5, 4, 5}},
  };
  ASSERT_EQ(calls.size(), expected.size());
  for (std::size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i].destination, expected[i].first) << "piece " << i;
    EXPECT_EQ(calls[i].source, expected[i].second) << "piece " << i;
  }
}

TEST_F(NineGridDrawing, NineSliceWithoutMarginsStretchesTheWholeImage) {
  test::Image image(4, 4, 0xFF00FF00);
  test::DibSurface surface(40, 30);
  GdipCanvas canvas;
  ASSERT_TRUE(canvas.FromHdc(surface.dc()));
  DrawImageNineSlice(canvas, image.get(), 5, 5, 20, 10, NineGridMargins{});
  canvas.Release();
  EXPECT_EQ(test::BoundsOf(surface.Pixels(), [](uint32_t p) { return p >> 24 != 0; }).right, 25);
  EXPECT_EQ(surface.Pixels().RgbAt(15, 10), 0x00FF00u);
}

TEST_F(NineGridDrawing, TiledFrameFromTheBorderWidth) {
  MakeForm();
  std::vector<ImageCall> calls;
  RecordImageCalls(hook, calls);
  EnableComponentHook();
  const auto bytes = MakePng(6, 6, [](int, int) { return 0xFFFF0000u; });
  test::DibSurface surface(10, 10);
  GdipCanvas canvas;
  ASSERT_TRUE(canvas.FromHdc(surface.dc(), nullptr, componentIndex, form.window()));

  NineGridRects none;
  EXPECT_FALSE(DrawNineGridTiled(canvas, bytes, none, 0, 30, 20));
  EXPECT_TRUE(hook.calls.empty()) << "nothing drawn without pieces or a border width";

  NineGridRects pieces;
  EXPECT_TRUE(DrawNineGridTiled(canvas, bytes, pieces, 2, 30.9f, 20));
  EXPECT_EQ(pieces.size(), 9u) << "the pieces were made from the border width";
  const std::vector<std::pair<Box, Box>> expected = {
      {Box{0, 0, 2, 2}, Box{0, 0, 2, 2}},     {Box{28, 0, 2, 2}, Box{4, 0, 2, 2}},
      {Box{0, 18, 2, 2}, Box{0, 4, 2, 2}},    {Box{28, 18, 2, 2}, Box{4, 4, 2, 2}},
      {Box{0, 2, 2, 16}, Box{0, 2, 2, 2}},    {Box{2, 0, 26, 2}, Box{2, 0, 2, 2}},
      {Box{28, 2, 2, 16}, Box{4, 2, 2, 2}},   {Box{2, 18, 26, 2}, Box{2, 4, 2, 2}},
      {Box{2, 2, 26, 16}, Box{2, 2, 2, 2}},
  };
  ASSERT_EQ(calls.size(), expected.size());
  for (std::size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i].code, i < 4 ? 39 : 47) << "corners at their size, the rest tiled";
    EXPECT_EQ(calls[i].destination, expected[i].first) << "piece " << i;
    EXPECT_EQ(calls[i].source, expected[i].second) << "piece " << i;
  }
}

TEST(NineGrid, BorderNineGridPiecesAndGuideLines) {
  StartGdiplusForTest();
  const auto bytes = MakePng(10, 8, [](int, int) { return 0xFF808080u; });
  NineGridRects pieces;
  EXPECT_TRUE(MakeBorderNineGrid(bytes, 2, pieces).empty()) << "no guide colour: no image";
  const std::vector<Piece> expected = {{0, 0, 2, 2}, {0, 6, 2, 2}, {8, 0, 2, 2}, {8, 6, 2, 2}, {0, 2, 2, 4},
                                       {2, 0, 6, 2}, {8, 2, 2, 4}, {2, 6, 6, 2}, {2, 2, 6, 4}};
  EXPECT_EQ(Pieces(pieces), expected);

  const test::PixelBuffer marked = test::DecodeImage(MakeBorderNineGrid(bytes, 2, pieces, kGuideColour));
  ASSERT_EQ(marked.width, 10);
  EXPECT_EQ(marked.At(5, 2), kGuideColour);
  EXPECT_EQ(marked.At(5, 6), kGuideColour);
  EXPECT_EQ(marked.At(2, 4), kGuideColour);
  EXPECT_EQ(marked.At(8, 4), kGuideColour);
  EXPECT_EQ(marked.At(5, 4), 0xFF808080u);
  EXPECT_EQ(test::DecodeImage(bytes).At(5, 2), 0xFF808080u) << "the bytes passed in stay as they were";

  // Marked this way, the image reads back with the guides as its pieces.
  NineGridRects read;
  bool plain = true;
  ReadNineGridPieces(MakeBorderNineGrid(bytes, 2, pieces, kGuideColour), read, plain);
  EXPECT_FALSE(plain);
}

TEST(NineGrid, BorderNineGridOfAPalettePictureDecodesWithItsGuides) {
  StartGdiplusForTest();
  // Sixteen greys, none of them the guide colour, nor near it; index 5 inside, 9 on the rim.
  std::vector<uint32_t> greys;
  for (uint32_t i = 0; i < 16; ++i) greys.push_back(i * 0x111111u);
  const auto ring = [](int x, int y) -> uint8_t { return x == 0 || y == 0 || x == 9 || y == 7 ? 9 : 5; };
  // 127 colours in the header; the inside indexes 200, past them.
  std::vector<uint32_t> many(127);
  for (uint32_t i = 0; i < many.size(); ++i) many[i] = i * 0x010101u;
  const auto past = [](int x, int y) -> uint8_t { return x == 0 || y == 0 ? 5 : 200; };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    uint32_t rim;  // the colour at (0, 0)
  } cases[] = {
      {"a 16-colour bitmap", test::MakePaletteBmp(10, 8, 4, greys, 16, ring), 0xFF999999u},
      {"a 16-colour PNG", test::MakePalettePng(10, 8, 4, greys, ring), 0xFF999999u},
      {"an 8-bit bitmap indexing past its 127 colours", test::MakePaletteBmp(10, 8, 8, many, 127, past), 0xFF050505u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(test::DecodeImage(c.bytes).width, 10) << "the picture itself decodes";
    NineGridRects pieces;
    const ByteSet marked = MakeBorderNineGrid(c.bytes, 2, pieces, kGuideColour);
    const test::PixelBuffer pixels = test::DecodeImage(marked);
    ASSERT_EQ(pixels.width, 10);
    ASSERT_EQ(pixels.height, 8);
    for (const auto& [x, y] : {std::pair{5, 2}, {5, 6}, {2, 4}, {8, 4}, {0, 2}, {2, 0}})
      EXPECT_EQ(pixels.At(x, y), kGuideColour) << "guide at " << x << ", " << y;
    EXPECT_EQ(pixels.At(0, 0), c.rim) << "the picture's own colours stay";
    if (c.rim == 0xFF999999u) {
      EXPECT_EQ(pixels.At(5, 4), 0xFF555555u);
    }
    NineGridRects read;
    bool plain = true;
    ReadNineGridPieces(marked, read, plain);
    EXPECT_FALSE(plain) << "the guides read back";
  }
}

TEST(NineGrid, SmoothNineSliceStretchesOnlyTheSideBands) {
  StartGdiplusForTest();
  // Red left column, blue right column, green middle; 2-pixel bands around a 2 x 2 centre.
  const auto bytes = MakePng(6, 6, [](int x, int) -> uint32_t {
    return x < 2 ? 0xFFFF0000u : (x >= 4 ? 0xFF0000FFu : 0xFF00FF00u);
  });
  StreamImage image;
  ASSERT_EQ(image.LoadFromBytes(bytes), Gdiplus::Ok);
  test::DibSurface surface(30, 30);
  GpGraphics* graphics = nullptr;
  ASSERT_EQ(GdipCreateFromHDC(surface.dc(), &graphics), Gdiplus::Ok);
  DrawImageNineSliceSmooth(graphics, image.GetImage(), 1, 1, 8, 20, CentreRect{2, 2, 2, 2});
  Gdiplus::SmoothingMode smoothing{};
  GdipGetSmoothingMode(graphics, &smoothing);
  EXPECT_EQ(smoothing, Gdiplus::SmoothingModeAntiAlias) << "left as it was set";
  GdipDeleteGraphics(graphics);
  const test::PixelBuffer pixels = surface.Pixels();
  EXPECT_EQ(pixels.RgbAt(1, 10), 0xFF0000u) << "left band";
  EXPECT_EQ(pixels.RgbAt(8, 10), 0x0000FFu) << "right band, at the right edge";
  EXPECT_EQ(pixels.RgbAt(4, 4), 0x00FF00u) << "centre";
  EXPECT_EQ(pixels.At(4, 12), 0u) << "the centre is copied at its own size, not stretched";
  EXPECT_EQ(pixels.RgbAt(4, 20), 0x00FF00u) << "bottom band";
  EXPECT_EQ(pixels.At(12, 10), 0u) << "nothing beyond the width";
}

TEST_F(NineGridDrawing, QueryComponentRectReadsTheComponentsBounds) {
  MakeForm();
  test::TestComponent child;
  const int childIndex = child.Register(form, componentIndex);
  child.SetGeometry({.formX = 30, .formY = 40, .localX = 5, .localY = 6, .width = 20, .height = 10});
  const RECT inForm = QueryComponentRect(form.window(), childIndex);
  const RECT inParent = QueryComponentRect(form.window(), childIndex, true);
  EXPECT_EQ(inForm.left, 30);
  EXPECT_EQ(inForm.bottom, 50);
  EXPECT_EQ(inParent.left, 5);
  EXPECT_EQ(inParent.right, 25);
  const RECT none = QueryComponentRect(form.window(), 99);
  EXPECT_TRUE(IsRectEmpty(&none) && none.left == 0 && none.right == 0);
}

}  // namespace
