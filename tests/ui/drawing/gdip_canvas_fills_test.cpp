#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/test_windows.h"
#include "ui/drawing/canvas_fixture.h"

namespace {

using namespace Gdiplus::DllExports;

constexpr uint32_t kRedRgb = 0xFF0000, kGreenRgb = 0x00FF00, kBlueRgb = 0x0000FF;

// The brushes of every kind a fill may be given.
struct BrushSet {
  explicit BrushSet(Gdiplus::GpImage* textureImage) {
    solid.handle = test::NewSolidBrush(0xFFFF0000);
    Gdiplus::GpHatch* hatchBrush = nullptr;
    GdipCreateHatchBrush(Gdiplus::HatchStyleLargeGrid, 0xFF00FF00, 0xFF0000FF, &hatchBrush);
    hatch.handle = hatchBrush;
    // From transparent black (a zero colour) on the left to green on the right.
    const Gdiplus::Point left(0, 0), right(20, 0);
    Gdiplus::GpLineGradient* line = nullptr;
    GdipCreateLineBrushI(&left, &right, 0x00000000, 0xFF00FF00, Gdiplus::WrapModeTile, &line);
    linear.handle = line;
    const Gdiplus::Point corners[3] = {{0, 0}, {40, 0}, {0, 40}};
    Gdiplus::GpPathGradient* gradient = nullptr;
    GdipCreatePathGradientI(corners, 3, Gdiplus::WrapModeClamp, &gradient);
    GdipSetPathGradientCenterColor(gradient, 0);
    Gdiplus::ARGB surround[3] = {0, 0x80FF0000, 0xFF0000FF};
    INT count = 3;
    GdipSetPathGradientSurroundColorsWithCount(gradient, surround, &count);
    path.handle = gradient;
    Gdiplus::GpTexture* textureBrush = nullptr;
    GdipCreateTexture(textureImage, Gdiplus::WrapModeTile, &textureBrush);
    texture.handle = textureBrush;
  }
  test::Brush solid{nullptr}, hatch{nullptr}, linear{nullptr}, path{nullptr}, texture{nullptr};
};

class FillTest : public test::CanvasTest {
 protected:
  void SetUp() override {
    test::CanvasTest::SetUp();
    MakeForm();
  }
  // A 40 x 40 black surface with a 20 x 20 fill at its corner.
  struct Result {
    bool returned;
    Gdiplus::GpStatus status;
    test::PixelBuffer pixels;
  };
  Result Fill(Gdiplus::GpBrush* brush, const std::function<void(GdipCanvas&, HDC)>& bind) {
    test::DibSurface surface(40, 40);
    GdipCanvas canvas;
    bind(canvas, surface.dc());
    LastGdipStatus = Gdiplus::GenericError;  // tells whether GDI+ was called
    Result result;
    result.returned = canvas.FillRectangleI(brush, 0, 0, 20, 20);
    result.status = LastGdipStatus;
    canvas.Release();
    result.pixels = surface.Pixels();
    return result;
  }
};

TEST_F(FillTest, TheFlattenModeDecidesHowEachBrushKindFills) {
  test::Image textureImage(4, 4, 0xFFFFFF00);
  const BrushSet brushes(textureImage.get());
  auto bindForm = [&](GdipCanvas& canvas, HDC dc) {
    ASSERT_TRUE(canvas.FromHdc(dc, nullptr, componentIndex, form.window()));
  };
  enum Expect { kItself, kNothing, kFlat };
  struct Case {
    int mode;
    const char* brushName;
    Gdiplus::GpBrush* brush;
    Expect expect;
    uint32_t flatRgb;  // kFlat: the solid colour every pixel of the fill gets
  } cases[] = {
      {0, "solid", brushes.solid.get(), kFlat, kRedRgb},
      {0, "hatch", brushes.hatch.get(), kItself, 0},
      {0, "linear", brushes.linear.get(), kItself, 0},
      {0, "path", brushes.path.get(), kItself, 0},
      {0, "texture", brushes.texture.get(), kItself, 0},
      {1, "solid", brushes.solid.get(), kFlat, kRedRgb},
      {1, "hatch", brushes.hatch.get(), kNothing, 0},
      {1, "linear", brushes.linear.get(), kNothing, 0},
      {1, "path", brushes.path.get(), kNothing, 0},
      {1, "texture", brushes.texture.get(), kNothing, 0},
      {2, "solid", brushes.solid.get(), kFlat, kRedRgb},
      {2, "hatch: its foreground", brushes.hatch.get(), kFlat, kGreenRgb},
      {2, "linear: the second colour when the first is zero", brushes.linear.get(), kFlat, kGreenRgb},
      {2, "path: the first non-zero surround colour", brushes.path.get(), kFlat, 0x800000},
      {2, "texture", brushes.texture.get(), kNothing, 0},
  };
  for (const Case& c : cases) {
    form.entry()->brushFlattenMode = c.mode;
    const std::string what = "mode " + std::to_string(c.mode) + ", " + c.brushName;
    const Result result = Fill(c.brush, bindForm);
    const test::PixelBuffer& p = result.pixels;
    switch (c.expect) {
      case kNothing:
        EXPECT_FALSE(result.returned) << what;
        EXPECT_EQ(result.status, Gdiplus::GenericError) << what << ": GDI+ not called";
        EXPECT_EQ(p.RgbAt(10, 10), 0u) << what;
        break;
      case kFlat:
        EXPECT_TRUE(result.returned) << what;
        for (auto [x, y] : {std::pair{0, 0}, {3, 9}, {19, 19}, {10, 1}})
          EXPECT_NEAR(static_cast<int>(p.RgbAt(x, y) >> 16), static_cast<int>(c.flatRgb >> 16), 1) << what;
        EXPECT_EQ(p.RgbAt(0, 0) & 0xFFFF, c.flatRgb & 0xFFFF) << what;
        EXPECT_EQ(p.RgbAt(0, 0), p.RgbAt(19, 19)) << what << ": one solid colour";
        EXPECT_EQ(p.RgbAt(0, 0), p.RgbAt(7, 3)) << what << ": one solid colour";
        break;
      case kItself: {
        EXPECT_TRUE(result.returned) << what;
        bool varies = false;
        for (int y = 0; y < 20; ++y)
          for (int x = 0; x < 20; ++x) varies |= p.RgbAt(x, y) != p.RgbAt(10, 10);
        const bool uniformTexture = c.brush == brushes.texture.get();
        EXPECT_TRUE(varies || uniformTexture) << what << ": not flattened";
        if (uniformTexture) {
          EXPECT_EQ(p.RgbAt(10, 10), 0xFFFF00u) << what;
        }
        break;
      }
    }
  }
}

TEST_F(FillTest, WithoutALiveRegisteredTargetEveryBrushIsKept) {
  const BrushSet brushes(nullptr);
  form.entry()->brushFlattenMode = 2;
  HWND dead = nullptr;
  {
    test::TestWindow gone(20, 20, WS_POPUP);
    dead = gone.hwnd();
  }
  struct Case {
    const char* what;
    std::function<void(GdipCanvas&, HDC)> bind;
  } cases[] = {
      {"no window", [&](GdipCanvas& c, HDC dc) { c.FromHdc(dc); }},
      {"a dead window",
       [&](GdipCanvas& c, HDC dc) {
         c.FromHdc(dc);
         c.SetTarget(dc, dead, form.registryIndex(), componentIndex);
       }},
      {"registry index 0",
       [&](GdipCanvas& c, HDC dc) {
         c.FromHdc(dc);
         c.SetTarget(dc, form.window(), 0, componentIndex);
       }},
      {"registry index past the end",
       [&](GdipCanvas& c, HDC dc) {
         c.FromHdc(dc);
         c.SetTarget(dc, form.window(), ComponentRegistry->Count() + 1, componentIndex);
       }},
  };
  for (const Case& c : cases) {
    const Result result = Fill(brushes.linear.get(), c.bind);
    EXPECT_TRUE(result.returned) << c.what;
    EXPECT_NE(result.pixels.RgbAt(1, 5), result.pixels.RgbAt(18, 5)) << c.what << ": still a gradient";
  }
}

TEST_F(FillTest, FlattenBrushReportsTheKindAndOwnsOnlyWhatItMade) {
  test::Image textureImage(4, 4, 0xFFFFFF00);
  const BrushSet brushes(textureImage.get());
  test::DibSurface surface(10, 10);
  GdipCanvas canvas;
  ASSERT_TRUE(canvas.FromHdc(surface.dc(), nullptr, componentIndex, form.window()));
  form.entry()->brushFlattenMode = 2;

  const FlatBrush solid = canvas.FlattenBrush(brushes.solid.get());
  EXPECT_EQ(solid.brush(), brushes.solid.get());
  EXPECT_FALSE(solid.created());
  EXPECT_EQ(solid.kind(), 0);

  const FlatBrush hatch = canvas.FlattenBrush(brushes.hatch.get());
  EXPECT_NE(hatch.brush(), nullptr);
  EXPECT_NE(hatch.brush(), brushes.hatch.get());
  EXPECT_TRUE(hatch.created());
  EXPECT_EQ(hatch.kind(), 1);

  const FlatBrush texture = canvas.FlattenBrush(brushes.texture.get());
  EXPECT_EQ(texture.brush(), nullptr);
  EXPECT_EQ(texture.kind(), 2);

  form.entry()->brushFlattenMode = 1;
  const FlatBrush dropped = canvas.FlattenBrush(brushes.path.get());
  EXPECT_EQ(dropped.brush(), nullptr);
  EXPECT_EQ(dropped.kind(), 3);

  const FlatBrush missing = canvas.FlattenBrush(nullptr);
  EXPECT_EQ(missing.brush(), nullptr);
  EXPECT_EQ(missing.kind(), 0) << "an unreadable brush counts as solid";
  canvas.Release();
}

// Committed private memory of the process: where every heap's blocks end up.
size_t CommittedPrivateBytes() {
  size_t total = 0;
  MEMORY_BASIC_INFORMATION region;
  for (const char* address = nullptr; VirtualQuery(address, &region, sizeof region) == sizeof region;
       address = static_cast<const char*>(region.BaseAddress) + region.RegionSize) {
    if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) total += region.RegionSize;
    if (static_cast<const char*>(region.BaseAddress) + region.RegionSize <= address) break;
  }
  return total;
}

TEST_F(FillTest, BrushesMadeByFlatteningAreDeletedAndTheCallersBrushStillWorks) {
  const BrushSet brushes(nullptr);
  form.entry()->brushFlattenMode = 2;
  intptr_t answer = 0;  // a hook that keeps nothing, so the heap shows only the canvas
  component.SetDrawHook([&](const EventArgs&) { return answer; }, true);
  test::DibSurface surface(40, 40);
  GdipCanvas canvas;
  ASSERT_TRUE(canvas.FromHdc(surface.dc(), nullptr, componentIndex, form.window()));
  auto fillMany = [&](int count) {
    for (int i = 0; i < count; ++i) {
      answer = i % 2;  // every other fill is drawn by the hook
      canvas.FillRectangleI(brushes.linear.get(), 0, 0, 4, 4);
      canvas.FillEllipse(brushes.hatch.get(), 0, 0, 4, 4);
    }
  };
  fillMany(50);
  const size_t before = CommittedPrivateBytes();
  fillMany(2000);
  const size_t after = CommittedPrivateBytes();
  EXPECT_LT(after, before + 64 * 1024) << "4000 leaked brushes would commit about 200 KB more";

  form.entry()->brushFlattenMode = 0;
  answer = 0;
  EXPECT_TRUE(canvas.FillRectangleI(brushes.linear.get(), 0, 10, 20, 10));
  canvas.Release();
  const test::PixelBuffer pixels = surface.Pixels();
  EXPECT_NE(pixels.RgbAt(1, 15), pixels.RgbAt(18, 15)) << "the caller's gradient still fills as a gradient";
}

}  // namespace
