#include "ui/drawing/glow_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "app/shell/text.h"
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

std::wstring FamilyOf(const OwnedGdipFont& font) {
  Gdiplus::GpFontFamily* family = nullptr;
  if (!font || flat::GdipGetFamily(font.get(), &family) != Gdiplus::Ok) return L"";
  WCHAR name[LF_FACESIZE] = {};
  flat::GdipGetFamilyName(family, name, LANG_NEUTRAL);
  flat::GdipDeleteFontFamily(family);
  return name;
}

TEST_F(GlowTextTest, FontsOfTheNamedFamilyOrElseOfTheMessageFont) {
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

  // A family the system lacks: the text is written in the message font rather than vanishing.
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
  Gdiplus::GpFontFamily* messageFamily = nullptr;
  ASSERT_EQ(flat::GdipCreateFontFamilyFromName(metrics.lfMessageFont.lfFaceName, nullptr, &messageFamily), Gdiplus::Ok)
      << "the message font's family is installed";
  flat::GdipDeleteFontFamily(messageFamily);
  const OwnedGdipFont missing = CreateGdipFont("No Such Family Here", 12, Gdiplus::FontStyleBold);
  ASSERT_TRUE(missing);
  EXPECT_EQ(LastGdipStatus, Gdiplus::Ok);
  EXPECT_EQ(FamilyOf(missing), FamilyOf(CreateGdipFont(FromWide(metrics.lfMessageFont.lfFaceName), 12)));
  flat::GdipGetFontStyle(missing.get(), &style);
  EXPECT_EQ(style, Gdiplus::FontStyleBold) << "the size and style asked for stay";

  DibSurface surface(120, 40);
  GlowTextOptions options;
  options.fontName = "No Such Family Here";
  Draw(surface, "倒计时 60", Gdiplus::RectF(10, 5, 100, 30), options, RGB(255, 255, 0), RGB(0, 0, 255));
  const RECT text = test::BoundsOf(surface.Pixels(), [](uint32_t p) { return (p >> 16 & 0xFF) > 0xC0 && (p >> 8 & 0xFF) > 0xC0; });
  EXPECT_GT(text.right - text.left, 20) << "the text is drawn";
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
  options.blur = 0;
  options.fontName = "No Such Family Here";
  Draw(surface, "Glow", Gdiplus::RectF(0, 0, 100, 30), options);
  EXPECT_EQ(Codes(), (std::vector<int>(5, kDrawString))) << "a missing family: drawn in the message font";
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

// The screenshot's lines, each in a band of its own on a dark ground.
struct ScreenshotLine {
  const char* text;
  int32_t blur;
  float size;
  COLORREF color, glow;
  float top;
  float height() const { return size * 1.8f; }
};
constexpr COLORREF kScreenshotGround = RGB(0x20, 0x30, 0x40);
constexpr ScreenshotLine kScreenshotLines[] = {
    {"倒计时 00:05:00", 4, 24, RGB(255, 255, 255), RGB(83, 132, 245), 8},
    {"柔和光晕 blur 8", 8, 20, RGB(30, 30, 30), RGB(255, 255, 255), 8 + 24 * 1.9f},
    {"无光晕 blur 0", 0, 20, RGB(255, 220, 120), RGB(255, 80, 0), 8 + 24 * 1.9f + 20 * 1.9f},
};

uint32_t Rgb(COLORREF color) {
  return static_cast<uint32_t>(GetRValue(color)) << 16 | GetGValue(color) << 8 | GetBValue(color);
}

int Channel(uint32_t pixel, int shift) { return static_cast<int>(pixel >> shift & 0xFF); }

int ColourDistance(uint32_t a, uint32_t b) {
  int distance = 0;
  for (int shift : {0, 8, 16}) distance = std::max(distance, std::abs(Channel(a, shift) - Channel(b, shift)));
  return distance;
}

// How far a pixel has moved from the ground towards the glow colour, 0 to 1, on the channel
// where the two differ most.
double TowardsGlow(uint32_t pixel, uint32_t ground, uint32_t glow) {
  int best = 0;
  for (int shift : {8, 16})
    if (std::abs(Channel(glow, shift) - Channel(ground, shift)) > std::abs(Channel(glow, best) - Channel(ground, best)))
      best = shift;
  return static_cast<double>(Channel(pixel, best) - Channel(ground, best)) /
         (Channel(glow, best) - Channel(ground, best));
}

// The lines drawn on the ground, opaque; without their glow they are drawn with the ground
// colour as glow colour, which leaves only the text itself to see.
PixelBuffer DrawScreenshotLines(int width, int height, bool withGlow) {
  DibSurface surface(width, height);
  test::Brush background(test::NewSolidBrush(0xFF000000 | Rgb(kScreenshotGround)));
  GdipCanvas canvas;
  if (!canvas.FromHdc(surface.dc())) return {};
  canvas.FillRectangleI(background.get(), 0, 0, width, height);
  for (const ScreenshotLine& line : kScreenshotLines) {
    GlowTextOptions options;
    options.blur = line.blur;
    options.fontSize = line.size;
    DrawGlowText(canvas, line.text, Gdiplus::RectF(10, line.top, 300, line.height()), line.color,
                 withGlow ? line.glow : kScreenshotGround, options);
  }
  canvas.Release();
  PixelBuffer pixels = surface.Pixels();
  for (uint32_t& pixel : pixels.pixels) pixel |= 0xFF000000u;
  return pixels;
}

// What a line of the screenshot shows, measured in its band of rows.
struct LineLook {
  int textPixels = 0;  // of the text colour
  int haloPixels = 0;  // of the glow colour, beyond the reach of the one-pixel strokes
  int haloReach = 0;   // how far from the text the farthest of them lies
};

LineLook Measure(const PixelBuffer& shown, const PixelBuffer& textOnly, const ScreenshotLine& line) {
  const int top = static_cast<int>(line.top), bottom = static_cast<int>(line.top + line.height()) + 1;
  const int width = shown.width;
  const uint32_t ground = Rgb(kScreenshotGround);
  // Chessboard distance of each pixel of the band to the nearest pixel of the bare text.
  std::vector<int> distance(static_cast<size_t>(width) * (bottom - top), -1);
  std::vector<size_t> queue;
  for (int y = top; y < bottom; ++y)
    for (int x = 0; x < width; ++x)
      if (ColourDistance(textOnly.At(x, y), ground) > 2) {
        queue.push_back(static_cast<size_t>(y - top) * width + x);
        distance[queue.back()] = 0;
      }
  for (size_t next = 0; next < queue.size(); ++next) {
    const int x = static_cast<int>(queue[next] % width), y = static_cast<int>(queue[next] / width);
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int nx = x + dx, ny = y + dy;
        if (nx < 0 || nx >= width || ny < 0 || ny >= bottom - top) continue;
        const size_t at = static_cast<size_t>(ny) * width + nx;
        if (distance[at] >= 0) continue;
        distance[at] = distance[queue[next]] + 1;
        queue.push_back(at);
      }
  }

  LineLook look;
  for (int y = top; y < bottom; ++y)
    for (int x = 0; x < width; ++x) {
      const uint32_t pixel = shown.At(x, y);
      if (ColourDistance(pixel, Rgb(line.color)) <= 12) ++look.textPixels;
      const int away = distance[static_cast<size_t>(y - top) * width + x];
      if (away <= 2 || TowardsGlow(pixel, ground, Rgb(line.glow)) < 0.1) continue;  // the strokes and their edges
      ++look.haloPixels;
      look.haloReach = std::max(look.haloReach, away);
    }
  return look;
}

TEST_F(GlowTextTest, Screenshot) {
  constexpr int kWidth = 320, kHeight = 150;
  const PixelBuffer shown = DrawScreenshotLines(kWidth, kHeight, true);
  ASSERT_FALSE(shown.empty());
  test::SaveScreenshot(shown, "glow_text");

  const PixelBuffer textOnly = DrawScreenshotLines(kWidth, kHeight, false);
  ASSERT_FALSE(textOnly.empty());
  LineLook looks[3];
  for (int i = 0; i < 3; ++i) {
    looks[i] = Measure(shown, textOnly, kScreenshotLines[i]);
    EXPECT_GE(looks[i].textPixels, 100) << kScreenshotLines[i].text << ": the glyphs in the text colour";
  }
  const LineLook& blur4 = looks[0];
  const LineLook& blur8 = looks[1];
  const LineLook& blur0 = looks[2];
  EXPECT_GE(blur4.haloPixels, 50) << "blur 4 rings the text with its glow";
  EXPECT_GE(blur4.haloReach, 4);
  EXPECT_GE(blur8.haloPixels, 50) << "blur 8 rings the text with its glow";
  EXPECT_GT(blur8.haloReach, blur4.haloReach) << "the larger blur spreads farther";
  EXPECT_EQ(blur0.haloPixels, 0) << "blur 0: only the strokes beside the text";
}

}  // namespace
