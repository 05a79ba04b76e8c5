#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "canvas_fixture.h"
#include "image_samples.h"
#include "support/test_windows.h"
#include "ui/drawing/gdip_canvas.h"
#include "ui/drawing/memory_stream.h"
#include "ui/drawing/state_painter.h"

static bool operator==(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != FALSE; }
static void PrintTo(const RECT& r, std::ostream* out) {
  *out << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}

namespace {

using Gdiplus::RectF;
using test::MakePng;
using test::PixelBuffer;

using StatePainterTest = test::CanvasTest;

// The colours of the nine pieces of the sample skin, and of what lies between them.
constexpr uint32_t kTopLeft = 0xFFFF0000, kTopRight = 0xFF00FF00, kBottomLeft = 0xFF0000FF,
                   kBottomRight = 0xFFFFFF00, kLeftEdge = 0xFF00FFFF, kTopEdge = 0xFFFF8000,
                   kRightEdge = 0xFF800080, kBottomEdge = 0xFF008080, kCentre = 0xFFFFFFFF, kUnused = 0xFF000000;

// Which band of the 20-pixel side a coordinate lies in: 0 the first piece (0-7), 1 the
// middle (10), 2 the last (12-19); -1 the unused line 8, -2 a guide line (9, 11).
int Band(int at) {
  if (at < 8) return 0;
  if (at == 8) return -1;
  if (at == 9 || at == 11) return -2;
  return at == 10 ? 1 : 2;
}

uint32_t PieceColour(int column, int row) {
  static const uint32_t table[3][3] = {{kTopLeft, kTopEdge, kTopRight},
                                       {kLeftEdge, kCentre, kRightEdge},
                                       {kBottomLeft, kBottomEdge, kBottomRight}};
  return table[row][column];
}

// A 20 x 20 skin with full guide lines at columns and rows 9 and 11.
ByteSet NineGridSkin() {
  return MakePng(20, 20, [](int x, int y) -> uint32_t {
    const int column = Band(x), row = Band(y);
    if (column == -2 || row == -2) return kGuideColour;
    if (column == -1 || row == -1) return kUnused;
    return PieceColour(column, row);
  });
}

ByteSet Solid(uint32_t colour, int width = 4, int height = 4) {
  return MakePng(width, height, [colour](int, int) { return colour; });
}

// Paints one state on a fresh surface.
PixelBuffer Paint(StatePainter& painter, int state, int width = 60, int height = 50) {
  test::DibSurface surface(width, height);
  GdipCanvas canvas;
  EXPECT_TRUE(canvas.FromHdc(surface.dc()));
  switch (state) {
    case kPaintNormal: painter.PaintNormal(canvas); break;
    case kPaintHover: painter.PaintHover(canvas); break;
    case kPaintPressed: painter.PaintPressed(canvas); break;
    default: painter.PaintDisabled(canvas); break;
  }
  canvas.Release();
  return surface.Pixels();
}

bool Painted(uint32_t pixel) { return (pixel >> 24) != 0; }

struct Flags {
  bool configured, colour, image;
  bool operator==(const Flags&) const = default;
};

Flags FlagsOf(const StatePainter& painter) {
  return Flags{painter.IsConfigured(), painter.IsColorMode(), painter.IsImageMode()};
}

void PrintTo(const Flags& f, std::ostream* out) {
  *out << "{configured " << f.configured << ", colour " << f.colour << ", image " << f.image << "}";
}

TEST_F(StatePainterTest, ModeFlagsFollowEachSetter) {
  const ByteSet skin = NineGridSkin();
  struct Step {
    const char* what;
    std::function<bool(StatePainter&)> run;
    bool result;
    Flags after;
  } steps[] = {
      {"a new painter", [](StatePainter&) { return true; }, true, {false, false, false}},
      {"colour mode", [](StatePainter& p) { return p.SetColorMode(0xFF112233); }, true, {true, true, false}},
      {"colour 0 changes nothing", [](StatePainter& p) { return p.SetColorMode(0); }, false, {true, true, false}},
      {"image mode", [](StatePainter& p) { return p.SetImageMode(Solid(0xFF00FF00)); }, true, {true, false, true}},
      {"empty image changes nothing", [](StatePainter& p) { return p.SetImageMode({}); }, false, {true, false, true}},
      {"nine-grid keeps image mode", [&](StatePainter& p) { return p.SetNineGridMode(skin); }, true,
       {true, false, true}},
      {"reset", [](StatePainter& p) { p.Reset(); return true; }, true, {false, false, true}},
      {"border", [](StatePainter& p) { return p.SetBorder(2, 6) == 6; }, true, {true, false, true}},
      {"failed nine-grid", [](StatePainter& p) { return p.SetNineGridMode({}); }, false, {false, false, true}},
      {"undecodable nine-grid", [](StatePainter& p) { return p.SetNineGridMode({1, 2, 3}); }, false,
       {false, false, true}},
  };
  StatePainter painter;
  for (const Step& step : steps) {
    EXPECT_EQ(step.run(painter), step.result) << step.what;
    EXPECT_EQ(FlagsOf(painter), step.after) << step.what;
  }
}

TEST_F(StatePainterTest, DefaultsOfTheThreeModes) {
  StatePainter colour;
  ASSERT_TRUE(colour.SetColorMode(0xFF112233, 0, 0xFF445566, 0, 1, 0, 8.9f));
  EXPECT_EQ(colour.Colors(), (PainterStateColors{0xFF112233, 0xFF112233, 0xFF445566, 0xFF112233}));
  EXPECT_EQ(colour.GetBorderWidth(), 1) << "a border below 1 is 1";
  EXPECT_EQ(colour.GetCornerRadius(), 8) << "truncated";
  EXPECT_EQ(colour.DashStyle(), 1);

  StatePainter image;
  const ByteSet green = Solid(0xFF00FF00), red = Solid(0xFFFF0000);
  ASSERT_TRUE(image.SetImageMode(green, {}, red, {}, 0, 0, NineGridMargins{1, 2, 3, 4}));
  EXPECT_EQ(image.ImageModeImage(kPaintHover), green);
  EXPECT_EQ(image.ImageModeImage(kPaintPressed), red);
  EXPECT_EQ(image.ImageModeImage(kPaintDisabled), green);
  EXPECT_EQ(image.ImageModeMargins(), (NineGridMargins{1, 2, 3, 4}));
  EXPECT_EQ(image.GetBorderWidth(), 1);
  EXPECT_EQ(image.GetNormalImageSize(), (PainterImageSize{0, 0})) << "image mode sets no sizes";

  StatePainter grid;
  const ByteSet skin = NineGridSkin();
  ASSERT_TRUE(grid.SetNineGridMode(skin, std::nullopt, ByteSet{}));
  EXPECT_EQ(grid.GetCornerRadius(), 10);
  EXPECT_EQ(grid.GetBorderWidth(), 3);
  EXPECT_EQ(grid.GetNormalImageSize(), (PainterImageSize{20, 20}));
  EXPECT_EQ(grid.GetHoverImageSize(), (PainterImageSize{20, 20})) << "not given: the normal record's copy";
  EXPECT_EQ(grid.Record(kPaintHover).imageBytes, skin);
  EXPECT_EQ(grid.Record(kPaintHover).pieces.size(), 9u);
  EXPECT_EQ(grid.Record(kPaintHover).pieces[8].X, 10.0f);
  EXPECT_TRUE(grid.Record(kPaintPressed).imageBytes.empty()) << "given empty: no image for that state";
  EXPECT_EQ(grid.GetPressedImageSize(), (PainterImageSize{0, 0}));
  EXPECT_EQ(grid.GetDisabledImageSize(), (PainterImageSize{20, 20}));

  grid.SetTargetRect(1, 2, 3, 4);
  EXPECT_FALSE(grid.SetNineGridMode({}, std::nullopt, std::nullopt, std::nullopt, 5, 5, true, CentreRect{1, 1, 1, 1}));
  EXPECT_FALSE(grid.IsConfigured());
  EXPECT_EQ(grid.GetCornerRadius(), 0);
  EXPECT_EQ(grid.GetTargetRect().Width, 0);
  for (int state = 0; state < 4; ++state) {
    EXPECT_TRUE(grid.Record(state).imageBytes.empty());
    EXPECT_TRUE(grid.Record(state).pieces.empty());
    EXPECT_TRUE(grid.Record(state).frame) << "the frame settings are stored before the bytes are checked";
  }
}

TEST_F(StatePainterTest, ReadNineGridFillsTheRecord) {
  PainterStateRecord record;
  record.plainImage = true;
  const ByteSet skin = NineGridSkin();
  EXPECT_EQ(StatePainter::ReadNineGrid(skin, record), 1310740);
  EXPECT_EQ(record.imageBytes, skin);
  EXPECT_FALSE(record.plainImage);
  EXPECT_EQ(record.pieces[0].Width, 8.0f);
  EXPECT_EQ(StatePainter::ReadNineGrid(ByteSet{}, record), 0);
  EXPECT_TRUE(record.plainImage);
  EXPECT_TRUE(record.imageBytes.empty());
  EXPECT_EQ(record.pieces.size(), 9u);
}

TEST_F(StatePainterTest, ResetUpdateAndStateRecords) {
  StatePainter colour;
  colour.SetColorMode(0xFF112233, 0xFF223344, 0, 0, 2, 4, 6);
  colour.Text(std::string("说明"));
  colour.Reset();
  EXPECT_TRUE(colour.IsColorMode());
  EXPECT_EQ(colour.Colors().hover, 0xFF223344u);
  EXPECT_EQ(colour.Text(), "说明");
  EXPECT_EQ(colour.GetBorderWidth(), 0);
  EXPECT_EQ(colour.GetCornerRadius(), 0);

  StatePainter grid;
  ASSERT_TRUE(grid.SetNineGridMode(NineGridSkin(), std::nullopt, std::nullopt, std::nullopt, 4, 6, false,
                                   CentreRect{1, 2, 3, 4}));
  grid.Update(0, 0, {}, {}, {}, {}, std::nullopt, nullptr, 0, CentreRect{5, 5, 0, 5}, RectF(0, 0, 7, 0));
  EXPECT_EQ(grid.GetBorderWidth(), 6) << "0 keeps the border";
  EXPECT_EQ(grid.GetCornerRadius(), 4) << "0 keeps the radius";
  EXPECT_EQ(grid.StateMargins(kPaintHover), (CentreRect{1, 2, 3, 4})) << "a centre without width is left out";
  EXPECT_EQ(grid.StateFrameRect(kPaintHover).Width, 0.0f) << "a frame rectangle without height is left out";

  const ByteSet plain = Solid(0xFF00FF00, 6, 3);
  grid.Update(9, 0, {}, plain, {}, {}, true, nullptr, 3, CentreRect{1, 1, 2, 2}, RectF(0, 0, 30, 20));
  EXPECT_EQ(grid.GetBorderWidth(), 9);
  EXPECT_EQ(grid.GetHoverImageSize(), (PainterImageSize{6, 3}));
  EXPECT_TRUE(grid.Record(kPaintHover).plainImage);
  for (int state = 0; state < 4; ++state) {
    EXPECT_TRUE(grid.Record(state).frame);
    EXPECT_EQ(grid.Record(state).componentIndex, 3);
    EXPECT_EQ(grid.StateMargins(state), (CentreRect{1, 1, 2, 2}));
    EXPECT_EQ(grid.StateFrameRect(state).Width, 30.0f);
  }
  grid.Update(0, 0, {}, NineGridSkin());
  EXPECT_FALSE(grid.Record(kPaintHover).plainImage) << "the flag follows the image read last";

  EXPECT_EQ(grid.StateMargins(7, CentreRect{9, 9, 9, 9}), grid.StateMargins(kPaintNormal))
      << "a state outside 0 to 3 stores nothing and reads the normal record";
  EXPECT_EQ(grid.StateMargins(kPaintNormal), (CentreRect{1, 1, 2, 2}));
  EXPECT_EQ(grid.StateMargins(kPaintPressed, CentreRect{0, 0, 4, 4}), (CentreRect{0, 0, 4, 4}));

  const NineGridSettings settings = grid.GetSettings();
  EXPECT_EQ(settings.borderWidth, 9);
  EXPECT_EQ(settings.hoverImage, NineGridSkin());
  EXPECT_TRUE(settings.frame);
  EXPECT_EQ(settings.componentIndex, 3);
}

TEST_F(StatePainterTest, ACopyPaintsTheSameAndChangesAlone) {
  StatePainter original;
  ASSERT_TRUE(original.SetNineGridMode(NineGridSkin()));
  original.SetTargetRect(5, 5, 50, 40);
  StatePainter copy = original;
  EXPECT_EQ(Paint(copy, kPaintNormal).pixels, Paint(original, kPaintNormal).pixels);
  copy.SetTargetRect(0, 0, 10, 10);
  copy.Record(kPaintNormal).imageBytes.clear();
  EXPECT_EQ(original.GetTargetRect().Width, 50);
  EXPECT_FALSE(original.Record(kPaintNormal).imageBytes.empty());
}

// Images are decoded when they change: painting, copying and painting the copy decode none.
TEST_F(StatePainterTest, ImagesAreDecodedWhenTheyChangeNotOnEveryPaint) {
  const ByteSet skin = NineGridSkin(), plain = Solid(0xFF00FF00, 6, 4);
  uint32_t decodes = ImageDecodeCount();
  auto decoded = [&decodes] {
    const uint32_t now = ImageDecodeCount(), since = now - decodes;
    decodes = now;
    return since;
  };
  auto paintAll = [](StatePainter& painter) {
    for (int pass = 0; pass < 3; ++pass)
      for (int state = kPaintNormal; state <= kPaintDisabled; ++state) Paint(painter, state);
  };

  auto grid = std::make_unique<StatePainter>();
  ASSERT_TRUE(grid->SetNineGridMode(skin, std::nullopt, plain));
  grid->SetTargetRect(5, 5, 50, 40);
  EXPECT_EQ(decoded(), 2u) << "each image given, once";
  paintAll(*grid);
  EXPECT_EQ(decoded(), 0u);
  StatePainter same;
  ASSERT_TRUE(same.SetNineGridMode(skin, skin, skin, skin));
  same.SetTargetRect(5, 5, 50, 40);
  EXPECT_EQ(decoded(), 1u) << "the same image for every state, once";
  paintAll(same);
  EXPECT_EQ(decoded(), 0u);
  EXPECT_EQ(Paint(same, kPaintHover).pixels, Paint(*grid, kPaintNormal).pixels);
  StatePainter copy = *grid;
  const PixelBuffer before = Paint(*grid, kPaintNormal);
  grid.reset();
  paintAll(copy);
  EXPECT_EQ(decoded(), 0u) << "a copy holds images of its own";
  EXPECT_EQ(Paint(copy, kPaintNormal).pixels, before.pixels) << "and paints after the original is gone";

  copy.Record(kPaintHover).imageBytes = plain;  // changed from outside
  paintAll(copy);
  EXPECT_EQ(decoded(), 1u);
  EXPECT_EQ(Paint(copy, kPaintHover).At(6, 6), 0xFF00FF00u) << "the new image, cut by the old pieces";

  StatePainter frame;
  ASSERT_TRUE(frame.SetNineGridMode(skin, std::nullopt, std::nullopt, std::nullopt, 0, 2, true, CentreRect{},
                                    RectF(0, 0, 30, 20)));
  decoded();
  paintAll(frame);
  EXPECT_EQ(decoded(), 0u) << "frames";

  StatePainter image;
  ASSERT_TRUE(image.SetImageMode(plain, skin));
  image.SetTargetRect(0, 0, 20, 20);
  paintAll(image);
  EXPECT_EQ(decoded(), 4u) << "image mode: each state's image at its first paint";
  paintAll(image);
  EXPECT_EQ(decoded(), 0u);
}

// An image with a side over 65535 cannot have its size told: it is refused and draws nothing.
TEST_F(StatePainterTest, ImagesTooLargeForASkinDrawNothing) {
  struct Case {
    int width, height;
    bool taken;
  } cases[] = {{65535, 1, true}, {1, 40000, true}, {70000, 1, false}, {1, 70000, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    const ByteSet large = test::MakeSolidPng(c.width, c.height, 0xFF00FF00);
    StatePainter alone;
    EXPECT_EQ(alone.SetNineGridMode(large), c.taken);

    StatePainter painter;
    ASSERT_TRUE(painter.SetNineGridMode(Solid(0xFFFF0000), large));
    painter.SetTargetRect(0, 0, 20, 20);
    EXPECT_EQ(painter.GetHoverImageSize(), c.taken ? (PainterImageSize{c.width, c.height}) : PainterImageSize{});
    EXPECT_EQ(Painted(Paint(painter, kPaintHover).At(10, 10)), c.taken);
    painter.Update(0, 0, {}, {}, {}, {}, true);  // as frames
    painter.SetBorder(2);
    EXPECT_EQ(Painted(Paint(painter, kPaintHover, 60, 50).At(0, 0)), c.taken);
  }
}

TEST_F(StatePainterTest, ANineGridSkinRendersPixelCorrect) {
  StatePainter painter;
  ASSERT_TRUE(painter.SetNineGridMode(NineGridSkin()));
  painter.SetTargetRect(5, 5, 50, 40);
  const PixelBuffer pixels = Paint(painter, kPaintNormal);
  test::SaveScreenshot(pixels, "state_painter_nine_grid");
  // Corners keep their 8 pixels; the edges and the centre fill what lies between.
  auto band = [](int at, int start, int length) {
    if (at < start || at >= start + length) return -1;
    if (at < start + 8) return 0;
    return at < start + length - 8 ? 1 : 2;
  };
  int wrong = 0;
  for (int y = 0; y < pixels.height; ++y)
    for (int x = 0; x < pixels.width; ++x) {
      const int column = band(x, 5, 50), row = band(y, 5, 40);
      const uint32_t expected = column < 0 || row < 0 ? 0u : PieceColour(column, row);
      const uint32_t actual = expected == 0 ? pixels.At(x, y) : (pixels.At(x, y) | 0xFF000000u);
      if (actual != expected && ++wrong <= 5)
        ADD_FAILURE() << "pixel (" << x << "," << y << ") is " << std::hex << pixels.At(x, y) << ", expected "
                      << expected;
    }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(Paint(painter, kPaintHover).pixels, pixels.pixels) << "hover not given paints the normal image";
}

TEST_F(StatePainterTest, RowGuidesAloneGiveTheLeftPiecesAsWideAsTheImage) {
  const ByteSet rowsOnly = MakePng(6, 20, [](int, int y) -> uint32_t {
    if (y == 9 || y == 11) return kGuideColour;
    return y < 9 ? kTopLeft : (y == 10 ? kLeftEdge : kBottomLeft);
  });
  StatePainter painter;
  ASSERT_TRUE(painter.SetNineGridMode(rowsOnly));
  painter.SetTargetRect(0, 0, 40, 30);
  const PixelBuffer pixels = Paint(painter, kPaintNormal);
  EXPECT_EQ(test::BoundsOf(pixels, Painted), (RECT{0, 0, 6, 30})) << "whatever the target's width";
  EXPECT_EQ(pixels.At(2, 2) | 0xFF000000u, kTopLeft);
  EXPECT_EQ(pixels.At(2, 15) | 0xFF000000u, kLeftEdge);
  EXPECT_EQ(pixels.At(2, 28) | 0xFF000000u, kBottomLeft);
}

TEST_F(StatePainterTest, ColourModeStrokesInsideTheTarget) {
  StatePainter painter;
  ASSERT_TRUE(painter.SetColorMode(0xFFFF0000));
  painter.SetTargetRect(10, 20, 100, 30);
  PixelBuffer pixels = Paint(painter, kPaintNormal, 130, 60);
  EXPECT_EQ(test::BoundsOf(pixels, Painted), (RECT{10, 20, 110, 50})) << "the box (10, 20, 99, 29)";
  EXPECT_EQ(pixels.RgbAt(10, 20), 0xFF0000u) << "a plain rectangle without a radius";
  EXPECT_EQ(pixels.RgbAt(109, 49), 0xFF0000u);
  EXPECT_FALSE(Painted(pixels.At(50, 35))) << "only the outline";

  ASSERT_TRUE(painter.SetColorMode(0xFFFF0000, 0, 0, 0, 0, 1, 8));
  pixels = Paint(painter, kPaintNormal, 130, 60);
  EXPECT_FALSE(Painted(pixels.At(10, 20))) << "the corner is an arc of radius 4";
  EXPECT_TRUE(Painted(pixels.At(10, 35)));
  EXPECT_TRUE(Painted(pixels.At(60, 20)));

  // Painting does not look at the configured flag: a reset colour skin still strokes.
  painter.Reset();
  EXPECT_FALSE(painter.IsConfigured());
  painter.SetTargetRect(10, 20, 100, 30);
  pixels = Paint(painter, kPaintNormal, 130, 60);
  EXPECT_EQ(pixels.RgbAt(10, 20), 0xFF0000u) << "the radius went back to 0";
}

TEST_F(StatePainterTest, TheWindowPropertyChoosesTheStateOfColourSkins) {
  test::TestWindow window(50, 50, WS_POPUP);
  StatePainter painter;
  ASSERT_TRUE(painter.SetColorMode(0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004, 0, 3, 0, window.hwnd()));
  painter.SetTargetRect(0, 0, 20, 20);
  struct Case {
    intptr_t property;  // 0: none
    int entry;
    uint32_t colour;
  } cases[] = {
      {0, kPaintPressed, 0x000003}, {0, kPaintHover, 0x000002}, {110, kPaintDisabled, 0x000001},
      {111, kPaintNormal, 0x000002}, {112, kPaintNormal, 0x000004}, {112, kPaintPressed, 0x000004},
      {113, kPaintPressed, 0x000003},
  };
  for (const Case& c : cases) {
    if (c.property)
      SetPropW(window.hwnd(), kPaintStateProperty, reinterpret_cast<HANDLE>(c.property));
    else
      RemovePropW(window.hwnd(), kPaintStateProperty);
    EXPECT_EQ(Paint(painter, c.entry, 30, 30).RgbAt(1, 1), c.colour) << c.property << " / " << c.entry;
  }
  RemovePropW(window.hwnd(), kPaintStateProperty);
}

TEST_F(StatePainterTest, ImageModeFillsTheTargetSizeFromTheOrigin) {
  StatePainter painter;
  ASSERT_TRUE(painter.SetImageMode(Solid(0xFF00FF00)));
  painter.SetTargetRect(10, 20, 100, 30);
  EXPECT_EQ(test::BoundsOf(Paint(painter, kPaintNormal, 130, 60), Painted), (RECT{0, 0, 100, 30}));

  // Left and top margins alone do not slice: the image is stretched whole.
  const ByteSet quarters = MakePng(4, 4, [](int x, int) -> uint32_t { return x < 2 ? 0xFFFF0000 : 0xFF0000FF; });
  ASSERT_TRUE(painter.SetImageMode(quarters, {}, {}, {}, 0, 0, NineGridMargins{1, 1, 0, 0}));
  painter.SetTargetRect(0, 0, 40, 10);
  PixelBuffer pixels = Paint(painter, kPaintNormal, 50, 20);
  EXPECT_EQ(pixels.RgbAt(3, 5), 0xFF0000u);
  EXPECT_EQ(pixels.RgbAt(30, 5), 0x0000FFu);

  // A right margin slices: the right column keeps its width.
  ASSERT_TRUE(painter.SetImageMode(quarters, {}, {}, {}, 0, 0, NineGridMargins{0, 0, 2, 0}));
  pixels = Paint(painter, kPaintNormal, 50, 20);
  EXPECT_EQ(pixels.RgbAt(8, 5), 0xFF0000u);
  EXPECT_GT(pixels.RgbAt(30, 5) >> 16, 0x40u) << "still the stretched red half, not the blue one";
  EXPECT_EQ(pixels.RgbAt(38, 5), 0x0000FFu);
  EXPECT_EQ(pixels.RgbAt(39, 5), 0x0000FFu);
}

TEST_F(StatePainterTest, PlainAndFrameRecords) {
  StatePainter plain;
  ASSERT_TRUE(plain.SetNineGridMode(Solid(0xFF00FF00, 6, 4)));
  EXPECT_TRUE(plain.Record(kPaintNormal).plainImage);
  plain.SetTargetRect(3, 4, 0, 0);
  EXPECT_EQ(test::BoundsOf(Paint(plain, kPaintNormal), Painted), (RECT{3, 4, 9, 8})) << "no target size: its own";
  plain.SetTargetRect(3, 4, 20, 10);
  const RECT stretched = test::BoundsOf(Paint(plain, kPaintNormal), Painted);
  const RECT target{3, 4, 23, 14}, core{5, 6, 21, 12};
  RECT inside;
  EXPECT_TRUE(IntersectRect(&inside, &stretched, &target) && inside == stretched) << stretched.top;
  EXPECT_TRUE(IntersectRect(&inside, &stretched, &core) && inside == core)
      << "stretched to the target (its edges as GDI+ samples them)";

  // A frame of border width 2 drawn from the image's border, sized by a window.
  const ByteSet framed = MakePng(6, 6, [](int x, int y) -> uint32_t {
    return x < 2 || x >= 4 || y < 2 || y >= 4 ? 0xFFFF0000 : 0x00000000;
  });
  test::TestWindow window(30, 20, WS_POPUP);
  StatePainter frame;
  ASSERT_TRUE(frame.SetNineGridMode(framed, std::nullopt, std::nullopt, std::nullopt, 0, 2, true,
                                    CentreRect{}, RectF(0, 0, 0, 0), window.hwnd()));
  const PixelBuffer pixels = Paint(frame, kPaintNormal, 40, 30);
  EXPECT_EQ(frame.StateFrameRect(kPaintNormal).Width, 30.0f) << "the frame follows the window's size";
  EXPECT_EQ(test::BoundsOf(pixels, Painted), (RECT{0, 0, 30, 20}));
  EXPECT_EQ(pixels.RgbAt(0, 10), 0xFF0000u);
  EXPECT_EQ(pixels.RgbAt(29, 10), 0xFF0000u);
  EXPECT_EQ(pixels.RgbAt(15, 19), 0xFF0000u);
  EXPECT_FALSE(Painted(pixels.At(15, 10)));

  frame.Update(0, 0, {}, {}, {}, {}, std::nullopt, nullptr, 0, {}, {});
  frame.SetBorder(0);
  EXPECT_EQ(test::BoundsOf(Paint(frame, kPaintNormal, 40, 30), Painted), (RECT{0, 0, 0, 0}))
      << "a border width of 0 draws no frame";
}

}  // namespace
