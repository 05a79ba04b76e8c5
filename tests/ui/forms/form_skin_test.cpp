#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "../drawing/image_samples.h"
#include "form_test_access.h"
#include "support/pixels.h"
#include "ui/core/library_fixture.h"
#include "ui/drawing/dc_canvas.h"
#include "ui/drawing/gdip_owners.h"
#include "ui/drawing/memory_dc.h"
#include "ui/forms/form_skin.h"
#include "ui/forms/skin_form.h"

namespace {

constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kRed = 0xFFFF0000;

RECT TestWorkArea() { return RECT{0, 0, 1024, 728}; }

// A form whose skin records the tests set directly, drawn into a cache of its own.
class SkinDrawingForm : public SkinForm {
 public:
  FormBackground::State& Back() { return FormTestAccess::State(Background()); }
  FormFrame::State& Edge() { return FormTestAccess::State(Frame()); }
  FormFrame::Kept& EdgeLook() { return FormTestAccess::Kept(Frame()); }

  // The background image as the form keeps it once prepared.
  void SetImage(const ByteSet& bytes, int mode) {
    FormBackground::State& background = Back();
    background.imageBytes = bytes;
    background.sliced = false;
    background.imageMode = mode;
    background.image = CreateBitmapDC(0, 0, bytes, true);
    background.imageWidth = background.image.Width();
    background.imageHeight = background.image.Height();
  }

  // Draws the skin into a fresh, transparent cache of the client size; its pixels top-down,
  // premultiplied, read straight from the DIB.
  test::PixelBuffer Draw() {
    RECT client{};
    GetClientRect(WindowHandle(), &client);
    MemoryDc& cache = FormTestAccess::State(Painting()).backgroundCache;
    cache = CreateMemoryDc(client);
    GdipCanvas canvas;
    canvas.FromHdc(cache.Dc(), nullptr, 0, WindowHandle());
    DrawSkin(canvas);
    canvas.Release();
    GdiFlush();
    test::PixelBuffer pixels{cache.Width(), cache.Height(), {}};
    pixels.pixels.resize(static_cast<size_t>(cache.Width()) * cache.Height());
    for (int y = 0; y < cache.Height(); ++y)
      for (int x = 0; x < cache.Width(); ++x)
        pixels.pixels[static_cast<size_t>(y) * cache.Width() + x] =
            cache.Bits()[static_cast<size_t>(cache.Height() - 1 - y) * cache.Width() + x];
    return pixels;
  }
};

struct Probe {
  int x, y;
  uint32_t expected;  // premultiplied 0xAARRGGBB
  int tolerance = 0;  // per channel
};

bool Near(uint32_t actual, uint32_t expected, int tolerance) {
  for (int shift = 0; shift < 32; shift += 8)
    if (std::abs(static_cast<int>((actual >> shift) & 0xFF) - static_cast<int>((expected >> shift) & 0xFF)) >
        tolerance)
      return false;
  return true;
}

void ExpectProbes(const test::PixelBuffer& pixels, const std::vector<Probe>& probes, const std::string& name) {
  for (const Probe& p : probes)
    EXPECT_TRUE(Near(pixels.At(p.x, p.y), p.expected, p.tolerance))
        << name << " at (" << p.x << "," << p.y << "): " << std::hex << pixels.At(p.x, p.y) << " expected "
        << p.expected;
}

// width x height green, red where x is redColumn or y is redRow.
ByteSet MarkedImage(int width, int height, int redColumn = -1, int redRow = -1) {
  return test::MakePng(width, height, [=](int x, int y) { return x == redColumn || y == redRow ? kRed : kGreen; });
}

class FormSkinTest : public test::LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    SetWorkAreaRoutineForTesting(TestWorkArea);
  }
  void TearDown() override {
    if (form && IsWindow(form->WindowHandle())) DestroyWindow(form->WindowHandle());
    form.reset();
    SetWorkAreaRoutineForTesting(nullptr);
    LibraryTest::TearDown();
  }

  SkinDrawingForm& Make(int width, int height, bool layered, COLORREF color = kNoColor, int alpha = 255,
                        const StatePainter* shadow = nullptr) {
    if (form && IsWindow(form->WindowHandle())) DestroyWindow(form->WindowHandle());
    form = std::make_unique<SkinDrawingForm>();
    FormCreateOptions options;
    options.visible = false;
    options.width = width;
    options.height = height;
    options.layered = layered;
    options.backgroundColor = color;
    options.backgroundAlpha = alpha;
    options.shadowStyle = shadow;
    EXPECT_NE(form->Create(options), nullptr);
    return *form;
  }

  std::unique_ptr<SkinDrawingForm> form;
};

TEST_F(FormSkinTest, SkinPixels) {
  struct Case {
    const char* name;
    bool layered;
    COLORREF color;
    int alpha;
    std::function<void(SkinDrawingForm&, MemoryDc& layerSource)> setUp;
    std::vector<Probe> probes;
    bool shadow = false;
  };
  StatePainter shadow;
  shadow.SetColorMode(0x80000000, 0, 0, 0, 0, 6);
  auto rounded = [](SkinDrawingForm& f, bool clip, int variant, int radius) {
    FormFrame::State& edge = f.Edge();
    edge.rounded = true;
    edge.clipToRegion = clip;
    edge.variant = variant;
    f.EdgeLook().cornerRadius = radius;
  };
  const Case cases[] = {
      {"layered fill carries the background alpha", true, RGB(255, 0, 0), 200, nullptr, {{30, 20, 0xC8C80000, 1}}},
      {"fill of a form that is not layered is opaque", false, RGB(255, 0, 0), 200, nullptr, {{30, 20, kRed}}},
      {"a layered rounded form is transparent outside its outline, even under a stretched image",
       true, RGB(255, 255, 255), 255,
       [&](SkinDrawingForm& f, MemoryDc&) {
         rounded(f, true, 1, 20);
         f.SetImage(MarkedImage(4, 4), 3);
       },
       {{0, 0, 0}, {59, 39, 0}, {30, 20, kGreen}}},
      {"alpha 0 draws nothing", true, RGB(255, 0, 0), 0,
       [](SkinDrawingForm& f, MemoryDc& source) {
         f.SetImage(MarkedImage(4, 4), 0);
         source = CreateBitmapDC(0, 0, MarkedImage(4, 4), true);
         f.Back().layers.push_back(ImageLayer{{}, 10, 10, 4, 4, 1, source.Dc(), 4, 4, 255});
       },
       {{1, 1, 0}, {11, 11, 0}, {30, 20, 0}}},
      {"one line at the edge: inner colour, then the border colour over it", true, kNoColor, 255,
       [&](SkinDrawingForm& f, MemoryDc&) {
         rounded(f, false, 1, 0);
         f.EdgeLook().innerColor = RGB(0, 0, 255);
         f.EdgeLook().innerAlpha = 255;
         f.Edge().color = RGB(255, 0, 0);
         f.EdgeLook().alpha = 128;
       },
       {{30, 0, 0xFF80007F, 2}, {59, 20, 0xFF80007F, 2}, {30, 20, 0}}},
      {"a rounded form that is not layered gets the sharp one-pixel border", false, RGB(255, 255, 255), 255,
       [&](SkinDrawingForm& f, MemoryDc&) {
         rounded(f, false, 0, 5);
         f.Edge().color = RGB(0xC0, 0xC0, 0xC0);
         f.EdgeLook().alpha = 255;
         f.EdgeLook().innerColor = RGB(255, 0, 0);
         f.EdgeLook().innerAlpha = 255;
       },
       {{30, 0, 0xFFC0C0C0}, {30, 1, kRed}, {30, 2, 0xFFFFFFFF}, {59, 20, 0xFFC0C0C0}, {58, 20, kRed}}},
      {"a device-context layer wider than its source is stretched", false, RGB(255, 255, 255), 255,
       [](SkinDrawingForm& f, MemoryDc& source) {
         source = CreateBitmapDC(0, 0, test::MakePng(2, 2, [](int x, int) { return x == 0 ? kRed : kGreen; }), true);
         f.Back().layers.push_back(ImageLayer{{}, 10, 10, 20, 2, 1, source.Dc(), 2, 2, 255});
       },
       {{10, 10, kRed}, {19, 11, kRed}, {20, 10, kGreen}, {29, 11, kGreen}, {30, 10, 0xFFFFFFFF}}},
      // A layered form's border is one less than its shadow's, so fill and image share the margin.
      {"a shadow of border 6 leaves the fill and the image a margin of 5", true, RGB(255, 0, 0), 255,
       [](SkinDrawingForm& f, MemoryDc&) { f.SetImage(MarkedImage(4, 4), 0); },
       {{5, 5, kGreen}, {8, 8, kGreen}, {9, 9, kRed}, {53, 33, kRed}},
       true},
  };
  for (const Case& c : cases) {
    SkinDrawingForm& f = Make(60, 40, c.layered, c.color, c.alpha, c.shadow ? &shadow : nullptr);
    MemoryDc layerSource;
    if (c.setUp) c.setUp(f, layerSource);
    ExpectProbes(f.Draw(), c.probes, c.name);
    EXPECT_EQ(f.IsLayered(), c.layered) << c.name;
  }
}

TEST_F(FormSkinTest, ImageModesPlaceTheImage) {
  struct Case {
    bool layered;
    int mode;
    ByteSet image;
    std::vector<Probe> probes;
  };
  const ByteSet small = MarkedImage(4, 4);
  const ByteSet large = MarkedImage(65, 45, 2, 2);  // offsets -2.5 truncate to -2: the red lines at 0
  const ByteSet wide = MarkedImage(70, 4, 10);      // right-aligned, column 10 lands at 0
  std::vector<Case> cases;
  for (bool layered : {false, true}) {
    cases.push_back({layered, 0, small, {{0, 0, kGreen}, {3, 3, kGreen}, {4, 3, 0}, {3, 4, 0}}});
    cases.push_back({layered, 1, small, {{56, 0, kGreen}, {59, 3, kGreen}, {55, 0, 0}, {56, 4, 0}}});
    cases.push_back({layered, 2, small, {{28, 18, kGreen}, {31, 21, kGreen}, {27, 18, 0}, {32, 22, 0}}});
    cases.push_back({layered, 3, small, {{0, 0, kGreen}, {59, 39, kGreen}}});
    cases.push_back({layered, 2, large, {{0, 5, kRed}, {1, 5, kGreen}, {5, 0, kRed}, {5, 1, kGreen}}});
    cases.push_back({layered, 1, wide, {{0, 0, kRed}, {1, 0, kGreen}, {59, 3, kGreen}}});
  }
  cases.push_back({false, 4, small, {{0, 0, kGreen}, {30, 20, kGreen}, {59, 39, kGreen}}});
  cases.push_back({true, 4, small, {{3, 3, kGreen}, {4, 4, 0}, {59, 39, 0}}});  // layered: like mode 0
  for (const Case& c : cases) {
    SkinDrawingForm& f = Make(60, 40, c.layered);
    f.SetImage(c.image, c.mode);
    ExpectProbes(f.Draw(), c.probes, "mode " + std::to_string(c.mode) + (c.layered ? " layered" : ""));
  }
}

TEST(AlphaBlendConstant, IgnoresTheSourceAlphaChannel) {
  MemoryDc source = CreateMemoryDc(RECT{0, 0, 1, 1});
  MemoryDc target = CreateMemoryDc(RECT{0, 0, 1, 1});
  source.Bits()[0] = 0x00FF0000;  // red with alpha 0: per-pixel alpha would keep the target
  target.Bits()[0] = 0xFF0000FF;
  EXPECT_TRUE(AlphaBlendConstant(target.Dc(), 0, 0, 1, 1, source.Dc(), 0, 0, 1, 1));
  GdiFlush();
  EXPECT_EQ(target.Bits()[0] & 0xFFFFFF, 0xFF0000u);
}

TEST(BuildRoundRectPath, HoldsThePercentToOneToHundred) {
  auto points = [](int percent) {
    Gdiplus::GpPath* made = nullptr;
    Gdiplus::DllExports::GdipCreatePath(Gdiplus::FillModeAlternate, &made);
    const OwnedGdipPath path(made);
    EXPECT_TRUE(SkinForm::BuildRoundRectPath(path.get(), 10, 20, 40, 30, percent));
    INT count = 0;
    Gdiplus::DllExports::GdipGetPointCount(path.get(), &count);
    std::vector<Gdiplus::PointF> list(static_cast<size_t>(count));
    Gdiplus::DllExports::GdipGetPathPoints(path.get(), list.data(), count);
    std::vector<float> flat;
    for (const auto& p : list) flat.insert(flat.end(), {p.X, p.Y});
    return flat;
  };
  test::StartGdiplusForTest();
  EXPECT_EQ(points(-5), points(1));
  EXPECT_EQ(points(250), points(100));
  EXPECT_NE(points(50), points(100));
  Gdiplus::GpPath* made = nullptr;
  Gdiplus::DllExports::GdipCreatePath(Gdiplus::FillModeAlternate, &made);
  const OwnedGdipPath path(made);
  SkinForm::BuildRoundRectPath(path.get(), 10, 20, 40, 30, 100);
  Gdiplus::RectF bounds;
  Gdiplus::DllExports::GdipGetPathWorldBounds(path.get(), &bounds, nullptr, nullptr);
  EXPECT_FLOAT_EQ(bounds.X, 10);
  EXPECT_FLOAT_EQ(bounds.Y, 20);
  EXPECT_FLOAT_EQ(bounds.Width, 40);
  EXPECT_FLOAT_EQ(bounds.Height, 30);
}

// ---- Screenshots for people to look at ----

TEST_F(FormSkinTest, ScreenshotLayeredThemeOverPattern) {
  SkinDrawingForm& f = Make(900, 600, true, RGB(0, 120, 215), 200);
  const ByteSet stripes =
      test::MakePng(900, 600, [](int x, int y) -> uint32_t { return (x + y) / 40 % 2 ? 0x60FFFFFF : 0; });
  ImageLayer layer;
  ASSERT_TRUE(layer.painter.SetNineGridMode(stripes));
  layer.width = 900;
  layer.height = 600;
  f.Back().layers.push_back(std::move(layer));
  const test::PixelBuffer pixels = f.Draw();
  test::SaveScreenshot(pixels, "form_skin_layered_theme");
  EXPECT_EQ(pixels.AlphaAt(10, 10), 200);  // plain theme colour
  EXPECT_GT(pixels.AlphaAt(50, 10), 200);  // a stripe adds its own coverage
  EXPECT_GT(pixels.RgbAt(50, 10) & 0xFF0000, pixels.RgbAt(10, 10) & 0xFF0000);
}

TEST_F(FormSkinTest, ScreenshotWhiteRoundedWithThinBorder) {
  SkinDrawingForm& f = Make(485, 555, true, RGB(255, 255, 255), 255);
  FormFrame::State& edge = f.Edge();
  edge.rounded = true;
  edge.clipToRegion = true;
  edge.variant = 1;
  edge.color = RGB(0xC0, 0xC0, 0xC0);
  f.EdgeLook().cornerRadius = 5;
  f.EdgeLook().alpha = 255;
  const test::PixelBuffer pixels = f.Draw();
  test::SaveScreenshot(pixels, "form_skin_white_rounded");
  EXPECT_TRUE(Near(pixels.At(242, 0), 0xFFC0C0C0, 2));
  EXPECT_TRUE(Near(pixels.At(484, 277), 0xFFC0C0C0, 2));
  EXPECT_EQ(pixels.At(242, 277), 0xFFFFFFFFu);
  EXPECT_LT(pixels.AlphaAt(0, 0), 0x40);
}

TEST_F(FormSkinTest, ScreenshotWhiteNotLayered) {
  SkinDrawingForm& f = Make(440, 320, false, RGB(255, 255, 255), 255);
  const test::PixelBuffer pixels = f.Draw();
  test::SaveScreenshot(pixels, "form_skin_white_plain");
  EXPECT_EQ(pixels.At(0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(pixels.At(439, 319), 0xFFFFFFFFu);
}

}  // namespace
