#include "ui/drawing/glow_text.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "support/pixels.h"
#include "ui/core/fonts.h"
#include "ui/drawing/canvas_fixture.h"
#include "ui/drawing/gdip_status.h"

namespace {

namespace flat = Gdiplus::DllExports;

using test::DibSurface;
using test::PixelBuffer;

constexpr int kDrawImageAt = static_cast<int>(DrawOpCode::DrawImageAt);
constexpr int kDrawString = static_cast<int>(DrawOpCode::DrawString);

// What the target canvas was asked to draw, read while the hook had it.
struct Drawing {
  int code = 0;
  Gdiplus::RectF box;
  Gdiplus::ARGB color = 0;  // DrawString: the brush's colour
  UINT imageWidth = 0, imageHeight = 0;
  Gdiplus::GpStringFormat* format = nullptr;
  INT formatFlags = 0;
  Gdiplus::StringTrimming trimming{};
  Gdiplus::StringAlignment alignment{}, lineAlignment{};
};

class GlowTextTest : public test::CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    MakeForm();
    EnableFormHook();
    hook.touch = [this](const DrawHookArgs& args) {
      Drawing drawing;
      drawing.code = static_cast<int>(args.code);
      if (args.code == kDrawString || args.code == kDrawImageAt)
        drawing.box = *reinterpret_cast<const Gdiplus::RectF*>(args.operation[0]);
      if (args.code == kDrawImageAt) {
        auto* image = reinterpret_cast<Gdiplus::GpImage*>(args.operation[1]);
        flat::GdipGetImageWidth(image, &drawing.imageWidth);
        flat::GdipGetImageHeight(image, &drawing.imageHeight);
      }
      if (args.code == kDrawString) {
        flat::GdipGetSolidFillColor(reinterpret_cast<Gdiplus::GpSolidFill*>(args.operation[2]), &drawing.color);
        drawing.format = reinterpret_cast<Gdiplus::GpStringFormat*>(args.operation[4]);
        flat::GdipGetStringFormatFlags(drawing.format, &drawing.formatFlags);
        flat::GdipGetStringFormatTrimming(drawing.format, &drawing.trimming);
        flat::GdipGetStringFormatAlign(drawing.format, &drawing.alignment);
        flat::GdipGetStringFormatLineAlign(drawing.format, &drawing.lineAlignment);
      }
      drawings.push_back(drawing);
      hook.answer = skip.count(drawing.code) ? 1 : 0;
    };
  }

  // Draws on the surface through a canvas bound to the form, whose hook sees every operation.
  void Draw(DibSurface& surface, const std::string& text, const Gdiplus::RectF& layout,
            const GlowTextOptions& options = {}, COLORREF textColor = RGB(255, 255, 255),
            COLORREF glowColor = RGB(0, 0, 255)) {
    drawings.clear();
    GdipCanvas canvas;
    ASSERT_TRUE(canvas.FromHdc(surface.dc(), nullptr, 0, form.window()));
    DrawGlowText(canvas, text, layout, textColor, glowColor, options);
    flat::GdipGetTextRenderingHint(canvas.GetGraphics(), &hintAfter);
    canvas.Release();
    if (!drawings.empty() && drawings.back().code == 0) drawings.pop_back();  // the drawing-finished notice
  }

  std::vector<int> Codes() const {
    std::vector<int> codes;
    for (const Drawing& d : drawings) codes.push_back(d.code);
    return codes;
  }

  std::vector<Drawing> drawings;
  std::set<int> skip;  // operations the hook draws itself (so nothing is drawn)
  Gdiplus::TextRenderingHint hintAfter{};
};

TEST_F(GlowTextTest, FontsOfInstalledFamiliesOnly) {
  const OwnedGdipFont font = CreateGdipFont("宋体", 15, Gdiplus::FontStyleBold, Gdiplus::UnitPixel);
  ASSERT_TRUE(font);
  Gdiplus::REAL size = 0;
  Gdiplus::Unit unit{};
  INT style = 0;
  flat::GdipGetFontSize(font.get(), &size);
  flat::GdipGetFontUnit(font.get(), &unit);
  flat::GdipGetFontStyle(font.get(), &style);
  EXPECT_EQ(size, 15);
  EXPECT_EQ(unit, Gdiplus::UnitPixel);
  EXPECT_EQ(style, Gdiplus::FontStyleBold);
  EXPECT_EQ(LastGdipStatus, Gdiplus::Ok);

  const OwnedGdipFont world = CreateGdipFont("宋体", 9);
  flat::GdipGetFontUnit(world.get(), &unit);
  EXPECT_EQ(unit, Gdiplus::UnitWorld) << "the unit when none is given";

  EXPECT_FALSE(CreateGdipFont("No Such Family Here", 12));
  EXPECT_NE(LastGdipStatus, Gdiplus::Ok);
}

TEST_F(GlowTextTest, TheHaloIsBlurredThroughAShrunkBitmap) {
  struct Case {
    float width, height;
    int32_t blur;
    bool drawn;
    float shrunkWidth, shrunkHeight;
  } cases[] = {
      {100, 30, 4, true, 25, 7.5f},  {100.9f, 30.9f, 4, true, 25, 7.5f}, {100, 30, 1, true, 100, 30},
      {100, 30, 0, false, 0, 0},     {100, 30, -3, false, 0, 0},         {100, 30, 31, false, 100.0f / 31, 30.0f / 31},
      {0, 30, 4, false, 0, 7.5f},
  };
  for (const Case& c : cases) {
    const GlowHaloPlan plan = PlanGlowHalo(Gdiplus::RectF(5, 5, c.width, c.height), c.blur);
    const std::string what = std::to_string(c.width) + " x " + std::to_string(c.height) + " blur " +
                             std::to_string(c.blur);
    EXPECT_EQ(plan.drawn, c.drawn) << what;
    EXPECT_EQ(plan.width, static_cast<int32_t>(c.width)) << what;
    EXPECT_EQ(plan.height, static_cast<int32_t>(c.height)) << what;
    EXPECT_FLOAT_EQ(plan.shrunkWidth, c.shrunkWidth) << what;
    EXPECT_FLOAT_EQ(plan.shrunkHeight, c.shrunkHeight) << what;
  }
  EXPECT_EQ(static_cast<int>(PlanGlowHalo(Gdiplus::RectF(0, 0, 100, 30), 4).shrunkHeight), 7) << "a 25 x 7 bitmap";
}

TEST_F(GlowTextTest, HaloThenFourStrokesThenTheText) {
  DibSurface surface(120, 40);
  GlowTextOptions options;
  options.fontName = "宋体";
  Draw(surface, "倒计时", Gdiplus::RectF(10, 5, 100, 30), options, RGB(255, 255, 0), RGB(0, 0, 255));
  ASSERT_EQ(Codes(), (std::vector<int>{kDrawImageAt, kDrawString, kDrawString, kDrawString, kDrawString, kDrawString}));

  const Drawing& halo = drawings[0];
  EXPECT_EQ(halo.imageWidth, 100u);
  EXPECT_EQ(halo.imageHeight, 30u);
  EXPECT_EQ(halo.box.X, 10);
  EXPECT_EQ(halo.box.Y, 5);
  const float origins[5][2] = {{10, 6}, {12, 6}, {11, 5}, {11, 7}, {11, 6}};
  for (int i = 0; i < 5; ++i) {
    const Drawing& text = drawings[static_cast<size_t>(i + 1)];
    EXPECT_EQ(text.box.X, origins[i][0]) << i;
    EXPECT_EQ(text.box.Y, origins[i][1]) << i;
    EXPECT_EQ(text.box.Width, 100) << i;
    EXPECT_EQ(text.box.Height, 30) << i;
    EXPECT_EQ(text.color, i < 4 ? 0x640000FFu : 0xFEFFFF00u) << i;
    EXPECT_EQ(text.trimming, Gdiplus::StringTrimmingNone) << i;
    EXPECT_EQ(text.alignment, Gdiplus::StringAlignmentNear) << i;
    EXPECT_EQ(text.formatFlags & Gdiplus::StringFormatFlagsNoWrap, 0) << i;
  }
  EXPECT_EQ(hintAfter, Gdiplus::TextRenderingHintAntiAliasGridFit) << "the target keeps the hint";

  const PixelBuffer pixels = surface.Pixels();
  const RECT text = test::BoundsOf(pixels, [](uint32_t p) { return (p >> 16 & 0xFF) > 0xC0 && (p >> 8 & 0xFF) > 0xC0; });
  const RECT glow = test::BoundsOf(pixels, [](uint32_t p) { return p != 0; });
  EXPECT_GT(text.right, text.left) << "the text is drawn";
  EXPECT_LT(glow.left, text.left) << "ringed by its glow";
  EXPECT_GT(glow.bottom, text.bottom);
}

TEST_F(GlowTextTest, WithoutABlurOnlyStrokesAndText) {
  DibSurface surface(120, 40);
  for (int32_t blur : {0, -1, 200}) {
    GlowTextOptions options;
    options.blur = blur;
    Draw(surface, "Glow", Gdiplus::RectF(0, 0, 100, 30), options);
    EXPECT_EQ(Codes(), (std::vector<int>(5, kDrawString))) << "blur " << blur;
  }
  EXPECT_GT(test::BoundsOf(surface.Pixels(), [](uint32_t p) { return p != 0; }).right, 0) << "the text is drawn";

  GlowTextOptions options;
  options.fontName = "No Such Family Here";
  Draw(surface, "Glow", Gdiplus::RectF(0, 0, 100, 30), options);
  EXPECT_TRUE(drawings.empty()) << "no font, nothing drawn";
  Draw(surface, "", Gdiplus::RectF(0, 0, 100, 30));
  EXPECT_EQ(drawings.size(), 6u) << "an empty text still goes through every step";
}

TEST_F(GlowTextTest, FormatsAndTheirOptions) {
  DibSurface surface(120, 40);
  GlowTextOptions options;
  options.wordWrap = false;
  options.ellipsis = true;
  options.alignment = Gdiplus::StringAlignmentCenter;
  options.lineAlignment = Gdiplus::StringAlignmentFar;
  options.clearType = true;
  Draw(surface, "Glow", Gdiplus::RectF(0, 0, 100, 30), options);
  ASSERT_EQ(drawings.size(), 6u);
  const Drawing& text = drawings.back();
  EXPECT_NE(text.formatFlags & Gdiplus::StringFormatFlagsNoWrap, 0);
  EXPECT_EQ(text.trimming, Gdiplus::StringTrimmingEllipsisCharacter);
  EXPECT_EQ(text.alignment, Gdiplus::StringAlignmentCenter);
  EXPECT_EQ(text.lineAlignment, Gdiplus::StringAlignmentFar);
  EXPECT_EQ(hintAfter, Gdiplus::TextRenderingHintClearTypeGridFit);

  Gdiplus::GpStringFormat* generic = nullptr;
  flat::GdipStringFormatGetGenericTypographic(&generic);
  INT genericFlags = 0;
  flat::GdipGetStringFormatFlags(generic, &genericFlags);
  EXPECT_EQ(genericFlags & Gdiplus::StringFormatFlagsNoWrap, 0) << "the shared generic format is left alone";
  EXPECT_EQ(text.formatFlags, genericFlags | Gdiplus::StringFormatFlagsNoWrap) << "only the no-wrap flag added";

  // The caller's format: its alignments become ours unless given, and with useFormat it is drawn with.
  Gdiplus::GpStringFormat* callers = nullptr;
  ASSERT_EQ(flat::GdipCreateStringFormat(0, LANG_NEUTRAL, &callers), Gdiplus::Ok);
  flat::GdipSetStringFormatAlign(callers, Gdiplus::StringAlignmentFar);
  flat::GdipSetStringFormatLineAlign(callers, Gdiplus::StringAlignmentCenter);
  GlowTextOptions withFormat;
  withFormat.format = callers;
  withFormat.useFormat = true;
  Draw(surface, "Glow", Gdiplus::RectF(0, 0, 100, 30), withFormat);
  ASSERT_EQ(drawings.size(), 6u);
  for (size_t i = 1; i < 6; ++i) EXPECT_EQ(drawings[i].format, callers) << i;
  withFormat.useFormat = false;
  Draw(surface, "Glow", Gdiplus::RectF(0, 0, 100, 30), withFormat);
  EXPECT_NE(drawings.back().format, callers);
  EXPECT_EQ(drawings.back().alignment, Gdiplus::StringAlignmentNear) << "the caller's alignment only when used";
  flat::GdipDeleteStringFormat(callers);
}

// The halo lies under the text also when the text is not at the near corner.
TEST_F(GlowTextTest, TheHaloLiesUnderTheText) {
  GlowTextOptions options;
  options.alignment = Gdiplus::StringAlignmentCenter;
  options.lineAlignment = Gdiplus::StringAlignmentCenter;
  options.fontSize = 16;
  options.blur = 1;  // the halo is the text itself
  auto painted = [](uint32_t p) { return (p & 0xFF) > 0x60 || (p >> 8 & 0xFF) > 0x60 || (p >> 16 & 0xFF) > 0x60; };

  DibSurface haloOnly(160, 50);
  skip = {kDrawString};
  Draw(haloOnly, "居中", Gdiplus::RectF(0, 0, 160, 50), options);
  const RECT halo = test::BoundsOf(haloOnly.Pixels(), painted);

  DibSurface textOnly(160, 50);
  skip = {kDrawImageAt};
  Draw(textOnly, "居中", Gdiplus::RectF(0, 0, 160, 50), options);
  const RECT text = test::BoundsOf(textOnly.Pixels(), painted);

  ASSERT_GT(halo.right, halo.left);
  EXPECT_NEAR(halo.left + halo.right, text.left + text.right, 4);
  EXPECT_NEAR(halo.top + halo.bottom, text.top + text.bottom, 4);
  EXPECT_GT(text.left, 40) << "centred";
}

TEST_F(GlowTextTest, Screenshot) {
  constexpr int kWidth = 320, kHeight = 150;
  DibSurface surface(kWidth, kHeight);
  test::Brush background(test::NewSolidBrush(0xFF203040));
  GdipCanvas canvas;
  ASSERT_TRUE(canvas.FromHdc(surface.dc()));
  canvas.FillRectangleI(background.get(), 0, 0, kWidth, kHeight);
  struct Line {
    const char* text;
    int32_t blur;
    float size;
    COLORREF color, glow;
  } lines[] = {
      {"倒计时 00:05:00", 4, 24, RGB(255, 255, 255), RGB(83, 132, 245)},
      {"柔和光晕 blur 8", 8, 20, RGB(30, 30, 30), RGB(255, 255, 255)},
      {"无光晕 blur 0", 0, 20, RGB(255, 220, 120), RGB(255, 80, 0)},
  };
  float y = 8;
  for (const Line& line : lines) {
    GlowTextOptions options;
    options.blur = line.blur;
    options.fontSize = line.size;
    DrawGlowText(canvas, line.text, Gdiplus::RectF(10, y, 300, line.size * 1.8f), line.color, line.glow, options);
    y += line.size * 1.9f;
  }
  canvas.Release();
  PixelBuffer pixels = surface.Pixels();
  for (uint32_t& pixel : pixels.pixels) pixel |= 0xFF000000u;
  test::SaveScreenshot(pixels, "glow_text");
}

}  // namespace
