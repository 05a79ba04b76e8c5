#include "ui/controls/button_face.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string>
#include <vector>

#include "support/pixels.h"
#include "ui/core/library_fixture.h"
#include "ui/core/ui_library.h"
#include "ui/drawing/argb_color.h"
#include "ui/drawing/glow_text.h"
#include "ui/drawing/image_samples.h"
#include "ui/drawing/memory_dc.h"

namespace {

constexpr uint32_t kBackground = 0xFF404040;
constexpr int kPictureWidth = 100, kPictureHeight = 50;
constexpr int kX = 8, kY = 8, kW = 80, kH = 30;

struct Rgb {
  int r, g, b;
};

Rgb RgbOf(uint32_t pixel) {
  return {static_cast<int>((pixel >> 16) & 0xFF), static_cast<int>((pixel >> 8) & 0xFF),
          static_cast<int>(pixel & 0xFF)};
}

::testing::AssertionResult Near(uint32_t pixel, Rgb expected, int tolerance) {
  const Rgb got = RgbOf(pixel);
  if (std::abs(got.r - expected.r) <= tolerance && std::abs(got.g - expected.g) <= tolerance &&
      std::abs(got.b - expected.b) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got (" << got.r << ", " << got.g << ", " << got.b << "), expected ("
                                       << expected.r << ", " << expected.g << ", " << expected.b << ") +-"
                                       << tolerance;
}

// The box holding every pixel that passes the test; empty when none does.
RECT BoundsOf(const test::PixelBuffer& pixels, const std::function<bool(uint32_t)>& painted) {
  RECT box{pixels.width, pixels.height, 0, 0};
  for (int y = 0; y < pixels.height; ++y)
    for (int x = 0; x < pixels.width; ++x)
      if (painted(pixels.At(x, y))) {
        box.left = std::min<LONG>(box.left, x);
        box.top = std::min<LONG>(box.top, y);
        box.right = std::max<LONG>(box.right, x + 1);
        box.bottom = std::max<LONG>(box.bottom, y + 1);
      }
  if (box.right == 0) box = RECT{};
  return box;
}

bool IsRedText(uint32_t pixel) {
  const Rgb c = RgbOf(pixel);
  return c.r > c.g + 60 && c.r > c.b + 60;
}

// A face in the test rectangle with the images and the state of a case.
ButtonFace MakeFace(int kind) {
  ButtonFace face;
  face.x = kX, face.y = kY, face.width = kW, face.height = kH;
  face.kind = kind;
  return face;
}

class ButtonFaceTest : public test::LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    StartGdiplus();
  }

  // The face painted over an opaque background; the picture's pixels.
  test::PixelBuffer Paint(ButtonFace& face, int width = kPictureWidth, int height = kPictureHeight) {
    MemoryDc picture = CreateMemoryDc(RECT{0, 0, width, height});
    EXPECT_TRUE(picture);
    if (!picture) return {};
    std::fill(picture.Bits(), picture.Bits() + static_cast<size_t>(width) * height, kBackground);
    GdipCanvas canvas;
    EXPECT_TRUE(canvas.FromHdc(picture.Dc()));
    PaintButtonFace(canvas, face);
    canvas.Release();
    GdiFlush();
    return test::ReadDibPixels(picture.Bitmap());
  }

  // Paints the face through a canvas whose draw hook shows the observer every operation (with
  // its GDI+ objects still alive) and lets it draw.
  void PaintObserved(ButtonFace& face, const std::function<void(const DrawHookArgs&)>& observer) {
    test::TestForm form;
    ASSERT_TRUE(form.Create());
    MemoryDc picture = CreateMemoryDc(RECT{0, 0, kPictureWidth, kPictureHeight});
    ASSERT_TRUE(picture);
    GdipCanvas canvas;
    const UserRoutine hook = [&](const EventArgs& args) -> intptr_t {
      observer(DrawHookArgs::FromEventArgs(args));
      return 0;
    };
    ASSERT_TRUE(canvas.FromHdc(picture.Dc(), nullptr, hook, form.window()));
    PaintButtonFace(canvas, face);
    canvas.Release();
  }

  // Solid state images of the image kind: red, green, blue, grey.
  const ByteSet normalImage = test::MakeSolidPng(20, 12, 0xFFFF0000);
  const ByteSet hoverImage = test::MakeSolidPng(20, 12, 0xFF00FF00);
  const ByteSet pressedImage = test::MakeSolidPng(20, 12, 0xFF0000FF);
  const ByteSet disabledImage = test::MakeSolidPng(20, 12, 0xFF808080);
  const ByteSet faceImage = test::MakeSolidPng(8, 8, 0xFFFF00FF);

  void GiveImages(ButtonFace& face) const {
    face.faceImage = &faceImage;
    face.normalImage = &normalImage;
    face.hoverImage = &hoverImage;
    face.pressedImage = &pressedImage;
    face.disabledImage = &disabledImage;
    // The plain kind draws its frames only around an image.
    face.plainFrame = true;
    face.hoverEffect = true;
    face.accentColor = RGB(0, 0, 255);
  }
};

// The looks of each kind in each state, probed where the look is plain to see. The expected
// colours follow from blending the looks' colours over the dark background (gradients mix
// their colours premultiplied, as GDI+ here does): a styled normal
// face is opaque and light, its hot look translucent, its pressed look darkens the top; the
// plain frames tint the face with the accent colour (blue), grey while disabled; the image
// kind shows one image per state.
TEST_F(ButtonFaceTest, LooksOfEachKindInEachState) {
  struct Probe {
    int dx, dy;  // from the face's top-left corner
    Rgb expected;
    int tolerance;
  };
  struct Case {
    const char* name;
    int kind;
    bool hot, pressed, disabled;
    std::vector<Probe> probes;
  };
  const Probe styledNormalMiddle{10, 15, {225, 225, 225}, 8};
  const Probe styledNormalTop{10, 3, {238, 238, 238}, 8};
  const std::vector<Case> cases = {
      {"styled normal", kFaceStyled, false, false, false, {styledNormalMiddle, styledNormalTop}},
      {"styled hot", kFaceStyled, true, false, false, {{10, 15, {140, 140, 140}, 8}, {10, 3, {169, 169, 169}, 8}}},
      {"styled pressed", kFaceStyled, false, true, false, {{10, 15, {210, 210, 210}, 8}, {10, 3, {191, 191, 191}, 8}}},
      {"styled disabled", kFaceStyled, false, false, true, {styledNormalMiddle, styledNormalTop}},
      {"styled disabled under the mouse", kFaceStyled, true, true, true, {styledNormalMiddle, styledNormalTop}},
      {"plain normal", kFacePlain, false, false, false, {{10, 15, {106, 106, 166}, 8}}},
      {"plain hot", kFacePlain, true, false, false, {{10, 15, {136, 136, 211}, 8}}},
      {"plain pressed", kFacePlain, true, true, false, {{10, 15, {149, 149, 181}, 6}}},
      {"plain disabled", kFacePlain, true, true, true, {{10, 15, {131, 131, 131}, 8}}},
      {"image normal", kFaceImage, false, false, false, {{2, 2, {255, 0, 0}, 0}}},
      {"image hot", kFaceImage, true, false, false, {{2, 2, {0, 255, 0}, 0}}},
      {"image pressed", kFaceImage, true, true, false, {{2, 2, {0, 0, 255}, 0}}},
      {"image disabled", kFaceImage, true, true, true, {{2, 2, {128, 128, 128}, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ButtonFace face = MakeFace(c.kind);
    GiveImages(face);
    face.hot = c.hot, face.pressed = c.pressed, face.disabled = c.disabled;
    const test::PixelBuffer picture = Paint(face);
    for (const Probe& probe : c.probes)
      EXPECT_TRUE(Near(picture.At(kX + probe.dx, kY + probe.dy), probe.expected, probe.tolerance))
          << "at (" << probe.dx << ", " << probe.dy << ")";
  }
}

TEST_F(ButtonFaceTest, StateOrderPutsDisabledFirstThenPressedThenHot) {
  struct Case {
    const char* name;
    bool hot, pressed, disabled, checked, checkedLooksPressed;
    uint32_t shown;
  };
  const Case cases[] = {
      {"checked acts as hot", false, false, false, true, false, 0xFF00FF00},
      {"checked can look pressed", false, false, false, true, true, 0xFF0000FF},
      {"pressed beats hot", true, true, false, false, false, 0xFF0000FF},
      {"disabled beats checked pressed", false, false, true, true, true, 0xFF808080},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ButtonFace face = MakeFace(kFaceImage);
    GiveImages(face);
    face.hot = c.hot, face.pressed = c.pressed, face.disabled = c.disabled;
    face.checked = c.checked, face.checkedLooksPressed = c.checkedLooksPressed;
    EXPECT_EQ(Paint(face).At(kX + 5, kY + 5), c.shown);
  }
}

// A styled face that is checked gets the hot look over its normal one, a pressed plain face
// only its own frames: a checked disabled styled face still takes the pressed look.
TEST_F(ButtonFaceTest, CheckedStyledFacesAndDisabledOverlays) {
  ButtonFace normal = MakeFace(kFaceStyled);
  const test::PixelBuffer normalPicture = Paint(normal);
  ButtonFace checkedPressed = MakeFace(kFaceStyled);
  checkedPressed.checked = checkedPressed.checkedLooksPressed = checkedPressed.disabled = true;
  const test::PixelBuffer checkedPressedPicture = Paint(checkedPressed);
  EXPECT_LT(RgbOf(checkedPressedPicture.At(kX + 40, kY + 3)).r, RgbOf(normalPicture.At(kX + 40, kY + 3)).r - 25)
      << "the pressed look darkens the top";

  ButtonFace checked = MakeFace(kFaceStyled);
  checked.checked = true;
  checked.accentColor = RGB(255, 0, 0);
  const test::PixelBuffer checkedPicture = Paint(checked);
  const Rgb outline = RgbOf(checkedPicture.At(kX, kY + 15));
  EXPECT_GT(outline.r, outline.b + 20) << "the normal look's accent outline lies under the hot look";
  EXPECT_LT(RgbOf(checkedPicture.At(kX + 40, kY + 15)).g, RgbOf(normalPicture.At(kX + 40, kY + 15)).g)
      << "and the hot look over it";
}

// The shade of a pressed plain face darkens its top and fades out into the face's own colour:
// at its bottom the pressed face is the normal one under the pressed frame's white layer,
// with no haze of another colour.
TEST_F(ButtonFaceTest, APlainShadeFadesOutIntoTheFace) {
  ButtonFace normal = MakeFace(kFacePlain);
  GiveImages(normal);
  normal.accentColor = RGB(40, 90, 200);
  ButtonFace pressed = normal;
  pressed.hot = pressed.pressed = true;
  const test::PixelBuffer under = Paint(normal), over = Paint(pressed);
  // Inside the frame's inner outline, where the shade's alpha is down to a tenth of its start.
  const int x = kX + 4, bottom = kY + kH - 3;
  const Rgb base = RgbOf(under.At(x, bottom));
  const auto withWhite = [](int channel) { return (channel * 155 + 255 * 100) / 255; };
  EXPECT_TRUE(Near(over.At(x, bottom), {withWhite(base.r), withWhite(base.g), withWhite(base.b)}, 6));
  EXPECT_LT(RgbOf(over.At(x, kY + 2)).b, withWhite(RgbOf(under.At(x, kY + 2)).b) - 10) << "the top darkened";
}

// A rounded face like the countdown window's "修改时间" button (140 x 40, corners of 36, a
// translucent face in the theme colour with a translucent white outline): its outline is
// smooth at the corners, and nothing between the outline and the face lets the ground show.
TEST_F(ButtonFaceTest, RoundedOutlinesAreSmoothAndWhole) {
  constexpr int kWidth = 140, kHeight = 40;
  constexpr COLORREF kTheme = RGB(65, 105, 225);
  ButtonStyle style;
  const int32_t alphas[] = {200, 255, 255};
  const int32_t widths[] = {2, 1, 1};
  ButtonStateLook* looks[] = {&style.normal, &style.hot, &style.pressed};
  for (int i = 0; i < 3; ++i) *looks[i] = {.overlayColor = static_cast<int32_t>(kTheme), .overlayAlpha = alphas[i],
                                           .outerBorderColor = 0xFFFFFF, .outerBorderAlpha = alphas[i],
                                           .outerBorderWidth = widths[i]};
  style.cornerRadius = 36;
  // How deep a pixel's centre lies inside the outline's figure (the face's outermost pixels):
  // half circles of radius 18 at the ends, the bottom right half a pixel larger.
  const auto depth = [](int x, int y) {
    x -= kX, y -= kY;
    struct Corner {
      double x, y, radius;
      bool left, top;
    };
    const Corner corners[] = {{18, 18, 18, true, true}, {121, 18, 18, false, true}, {120.5, 20.5, 18.5, false, false},
                              {18, 21, 18, true, false}};
    for (const Corner& c : corners)
      if ((c.left ? x < c.x : x > c.x) && (c.top ? y < c.y : y > c.y)) return c.radius - std::hypot(x - c.x, y - c.y);
    return static_cast<double>(std::min({x, kWidth - 1 - x, y, kHeight - 1 - y}));
  };
  const struct {
    const char* name;
    bool hot, pressed;
    double wholeFrom;  // inside this depth, the face or its outline covers every pixel
  } cases[] = {{"normal", false, false, 1}, {"pressed", true, true, 1}, {"hot", true, false, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ButtonFace face = MakeFace(kFaceStyled);
    face.width = kWidth, face.height = kHeight;
    face.style = style;
    face.hot = c.hot, face.pressed = c.pressed;
    const test::PixelBuffer picture = Paint(face, kX + kWidth + 8, kY + kHeight + 8);
    const auto cover = [&](int x, int y) {
      const Rgb p = RgbOf(picture.At(x, y)), g = RgbOf(kBackground);
      return std::max({std::abs(p.r - g.r), std::abs(p.g - g.g), std::abs(p.b - g.b)});
    };
    const int ring = cover(kX + 70, kY), fill = cover(kX + 8, kY + 20);
    int shares = 0;
    for (int y = 0; y < picture.height; ++y)
      for (int x = 0; x < picture.width; ++x) {
        const double d = depth(x, y);
        if (d >= c.wholeFrom) {
          EXPECT_GE(cover(x, y), fill / 2) << "the ground shows at " << x - kX << ", " << y - kY;
        }
        const bool corner = x - kX < 18 || x - kX > 121;
        if (corner && d < 0 && d > -1.5 && cover(x, y) > ring / 10 && cover(x, y) < ring * 9 / 10) ++shares;
      }
    EXPECT_GE(shares, 16) << "pixels of the corners' rim partly covered";
  }
}

// The image kind puts its image at the face's top-left corner: a smaller image at its own
// size and not a pixel further, a bigger one shrunk into the face (a square one kept square).
// Its border pixels are its own, never blended with what lies beyond the bitmap.
TEST_F(ButtonFaceTest, ImageKindClampsItsImageAtTheTopLeft) {
  constexpr uint32_t kBorder = 0xFFFF0000, kInside = 0xFF00FF00;
  struct Case {
    int imageWidth, imageHeight;
    int drawnWidth, drawnHeight;
  };
  const Case cases[] = {{20, 12, 20, 12}, {100, 50, kW, kH}, {50, 50, kH, kH}, {120, 24, kW, 24}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.imageWidth) + "x" + std::to_string(c.imageHeight));
    const bool unscaled = c.imageWidth == c.drawnWidth && c.imageHeight == c.drawnHeight;
    // A border that a shrunk image still shows whole.
    const int border = unscaled ? 1 : 8;
    const ByteSet image = test::MakePng(c.imageWidth, c.imageHeight, [&](int x, int y) {
      return std::min({x, y, c.imageWidth - 1 - x, c.imageHeight - 1 - y}) < border ? kBorder : kInside;
    });
    ButtonFace face = MakeFace(kFaceImage);
    face.normalImage = &image;
    const test::PixelBuffer picture = Paint(face);
    const int right = kX + c.drawnWidth - 1, bottom = kY + c.drawnHeight - 1;
    for (const POINT corner : {POINT{kX, kY}, POINT{right, kY}, POINT{kX, bottom}, POINT{right, bottom}}) {
      if (unscaled)
        EXPECT_EQ(picture.At(corner.x, corner.y), kBorder) << corner.x << ", " << corner.y;
      else
        EXPECT_TRUE(Near(picture.At(corner.x, corner.y), RgbOf(kBorder), 24)) << corner.x << ", " << corner.y;
    }
    EXPECT_EQ(picture.At((kX + right) / 2, (kY + bottom) / 2), kInside);
    if (c.drawnWidth < kW) { EXPECT_EQ(picture.At(right + 1, kY + 1), kBackground); }
    if (c.drawnHeight < kH) { EXPECT_EQ(picture.At(kX + 1, bottom + 1), kBackground); }
    if (unscaled) { EXPECT_EQ(picture.At(kX + 1, kY + 1), kInside) << "copied pixel for pixel"; }
  }
}

// With a state painter the painter draws the backgrounds: the image kind then shows no state
// image, and a hot styled face only the painter's hover state.
TEST_F(ButtonFaceTest, APainterPaintsTheStatesInsteadOfTheImages) {
  StatePainter painter;
  ASSERT_TRUE(painter.SetColorMode(0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF808080, 0, 3));
  const auto isGreen = [](uint32_t p) { const Rgb c = RgbOf(p); return c.g > 200 && c.r < 60 && c.b < 60; };
  const auto isBlue = [](uint32_t p) { const Rgb c = RgbOf(p); return c.b > 200 && c.r < 60 && c.g < 60; };
  const auto isRed = [](uint32_t p) { const Rgb c = RgbOf(p); return c.r > 200 && c.g < 60 && c.b < 60; };
  for (const int kind : {kFaceImage, kFaceStyled})
    for (const bool hot : {false, true}) {
      SCOPED_TRACE(std::to_string(kind) + (hot ? " hot" : ""));
      ButtonFace face = MakeFace(kind);
      GiveImages(face);
      face.painter = &painter;
      face.hot = hot;
      const test::PixelBuffer picture = Paint(face);
      EXPECT_FALSE(BoundsOf(picture, isRed).right) << "no state image";
      EXPECT_EQ(BoundsOf(picture, isBlue).right != 0, hot);
      EXPECT_EQ(BoundsOf(picture, isGreen).right != 0, !hot);
      const Gdiplus::Rect target = painter.GetTargetRect();
      EXPECT_EQ(target.X, kX);
      EXPECT_EQ(target.Width, kW);
    }
}

// The face image of the other kinds: centred and one pixel bigger without a caption, left of
// the caption or above it with one. The image keeps the text colour's caption company even
// while disabled; a caption alone turns grey.
TEST_F(ButtonFaceTest, FaceImageLayouts) {
  const auto isImage = [](uint32_t pixel) { return (pixel & 0xFFFFFF) == 0xFF00FF; };
  {
    ButtonFace face = MakeFace(kFaceStyled);
    face.faceImage = &faceImage;
    const RECT box = BoundsOf(Paint(face), isImage);
    EXPECT_EQ(box.right - box.left, 9);
    EXPECT_EQ(box.bottom - box.top, 9);
    EXPECT_EQ(box.left, kX + (kW - 8) / 2);
    EXPECT_EQ(box.top, kY + (kH - 8) / 2);
  }
  for (bool above : {false, true}) {
    SCOPED_TRACE(above ? "above" : "left");
    ButtonFace face = MakeFace(kFaceStyled);
    face.width = 90, face.height = 40;
    face.faceImage = face.disabledFaceImage = &faceImage;
    face.caption = "开始";
    face.textColor = RGB(255, 0, 0);
    face.imageAboveCaption = above;
    face.disabled = true;
    const test::PixelBuffer picture = Paint(face);
    const RECT image = BoundsOf(picture, isImage);
    const RECT text = BoundsOf(picture, IsRedText);
    ASSERT_GT(image.right, image.left);
    ASSERT_GT(text.right, text.left) << "a caption beside an image keeps the text colour while disabled";
    EXPECT_EQ(image.right - image.left, 8);
    if (above) {
      EXPECT_LE(image.bottom, text.top);
      EXPECT_EQ(image.left, kX + (90 - 8) / 2);
    } else {
      EXPECT_LE(image.right, text.left);
      EXPECT_EQ(image.top, kY + (40 - 8) / 2);
      EXPECT_NEAR((image.left + text.right) / 2, kX + 45, 3) << "image and caption centred together";
    }
  }
}

TEST_F(ButtonFaceTest, CaptionAlignmentsColoursAndHoverUnderline) {
  struct Case {
    const char* name;
    int kind;
    int alignment, plainAlignment;
    int expectedPlace;  // -1 left, 0 centre, 1 right
  };
  const Case cases[] = {
      {"styled centred", kFaceStyled, 1, 0, 0},    {"styled right", kFaceStyled, 2, 0, 1},
      {"styled left", kFaceStyled, 0, 0, -1},      {"plain left", kFacePlain, 1, 1, -1},
      {"plain right", kFacePlain, 1, 2, 1},        {"plain centred", kFacePlain, 0, 0, 0},
      {"other kinds caption as styled", 5, 2, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ButtonFace face = MakeFace(c.kind);
    face.caption = "计时";
    face.textColor = RGB(255, 0, 0);
    face.alignment = c.alignment, face.plainAlignment = c.plainAlignment;
    const RECT text = BoundsOf(Paint(face), IsRedText);
    ASSERT_GT(text.right, text.left);
    if (c.expectedPlace < 0) { EXPECT_LT(text.left, kX + 8); }
    if (c.expectedPlace > 0) { EXPECT_GT(text.right, kX + kW - 8); }
    if (c.expectedPlace == 0) { EXPECT_NEAR((text.left + text.right) / 2, kX + kW / 2, 3); }
  }

  ButtonFace disabled = MakeFace(kFaceStyled);
  disabled.caption = "计时";
  disabled.textColor = RGB(255, 0, 0);
  disabled.disabled = true;
  const test::PixelBuffer grey = Paint(disabled);
  EXPECT_FALSE(BoundsOf(grey, IsRedText).right) << "a disabled caption alone takes the disabled colour";
  ButtonFace noCaption = MakeFace(kFaceStyled);
  noCaption.disabled = true;
  EXPECT_NE(Paint(noCaption).pixels, grey.pixels) << "and is drawn";

  // A hot plain caption is underlined with the hover effect and regular without it, whatever
  // style it was given: the font each caption is drawn with, as the draw hook sees it.
  const auto paintPlain = [&](bool hot, bool hoverEffect, int style) {
    ButtonFace face = MakeFace(kFacePlain);
    face.caption = "abc";
    face.textColor = RGB(255, 0, 0);
    face.hot = hot, face.hoverEffect = hoverEffect, face.fontStyle = style;
    return Paint(face);
  };
  struct StyleCase {
    bool hot, hoverEffect;
    int given, drawn;
  };
  for (const StyleCase& c : {StyleCase{true, true, Gdiplus::FontStyleBold, Gdiplus::FontStyleUnderline},
                             StyleCase{true, false, Gdiplus::FontStyleBold, 0},
                             StyleCase{false, true, Gdiplus::FontStyleBold, Gdiplus::FontStyleBold}}) {
    ButtonFace face = MakeFace(kFacePlain);
    face.caption = "abc";
    face.hot = c.hot, face.hoverEffect = c.hoverEffect, face.fontStyle = c.given;
    std::vector<int> styles;
    PaintObserved(face, [&](const DrawHookArgs& call) {
      if (call.code != static_cast<intptr_t>(DrawOpCode::DrawString)) return;
      INT style = -1;
      Gdiplus::DllExports::GdipGetFontStyle(reinterpret_cast<Gdiplus::GpFont*>(call.operation[3]), &style);
      styles.push_back(style);
      // Every caption trims with an ellipsis and shows its hotkey underline.
      auto* format = reinterpret_cast<Gdiplus::GpStringFormat*>(call.operation[4]);
      Gdiplus::StringTrimming trimming{};
      INT hotkey = 0;
      Gdiplus::DllExports::GdipGetStringFormatTrimming(format, &trimming);
      Gdiplus::DllExports::GdipGetStringFormatHotkeyPrefix(format, &hotkey);
      EXPECT_EQ(trimming, Gdiplus::StringTrimmingEllipsisCharacter);
      EXPECT_EQ(hotkey, Gdiplus::HotkeyPrefixShow);
    });
    EXPECT_EQ(styles, std::vector<int>{c.drawn});
  }
  EXPECT_EQ(paintPlain(true, false, Gdiplus::FontStyleBold).pixels, paintPlain(false, false, 0).pixels);
}

TEST_F(ButtonFaceTest, DefaultsAreFilledInForTheCaller) {
  ButtonFace face = MakeFace(kFacePlain);
  Paint(face);
  EXPECT_EQ(face.fontName, LibraryFontName);
  ASSERT_TRUE(face.style);
  const ButtonStyle defaults = MakeDefaultButtonStyle();
  EXPECT_EQ(std::memcmp(&*face.style, &defaults, sizeof defaults), 0);
  EXPECT_EQ(face.style->cornerRadius, 3);
  EXPECT_EQ(face.style->hot.innerBorderAlpha, 30);
  EXPECT_EQ(face.secondColor.value_or(0), 0xECECECu);
  ASSERT_TRUE(face.clip);
  const RECT clip{kX, kY, kX + kW + 1, kY + kH + 1};
  EXPECT_TRUE(EqualRect(&*face.clip, &clip));

  ButtonFace given = MakeFace(kFaceStyled);
  given.fontName = "宋体";
  ButtonStyle style = MakeDefaultButtonStyle();
  style.normal.fillColor = 0x123456;
  given.style = style;
  Paint(given);
  EXPECT_EQ(given.fontName, "宋体");
  EXPECT_EQ(given.secondColor.value_or(0), 0x123456u) << "the second colour follows the given style";
}

// Only an alpha's low byte counts, the face is drawn only inside its clip, and the canvas is
// left without a clip.
TEST_F(ButtonFaceTest, AlphaLowByteAndClip) {
  ButtonFace plain = MakeFace(kFaceStyled);
  plain.hot = true;
  ButtonStyle style = MakeDefaultButtonStyle();
  style.hot.fillAlpha = 356;
  ButtonFace wrapped = plain;
  wrapped.style = style;
  style.hot.fillAlpha = 100;
  plain.style = style;
  EXPECT_EQ(Paint(wrapped).pixels, Paint(plain).pixels);

  MemoryDc picture = CreateMemoryDc(RECT{0, 0, kPictureWidth, kPictureHeight});
  ASSERT_TRUE(picture);
  std::fill(picture.Bits(), picture.Bits() + kPictureWidth * kPictureHeight, kBackground);
  GdipCanvas canvas;
  ASSERT_TRUE(canvas.FromHdc(picture.Dc()));
  ButtonFace clipped = MakeFace(kFaceStyled);
  clipped.clip = RECT{kX, kY, kX + 20, kY + kH};
  PaintButtonFace(canvas, clipped);
  BOOL infinite = FALSE;
  Gdiplus::GpRegion* region = nullptr;
  Gdiplus::DllExports::GdipCreateRegion(&region);
  Gdiplus::DllExports::GdipGetClip(canvas.GetGraphics(), region);
  Gdiplus::DllExports::GdipIsInfiniteRegion(region, canvas.GetGraphics(), &infinite);
  Gdiplus::DllExports::GdipDeleteRegion(region);
  EXPECT_TRUE(infinite) << "the clip is reset";
  canvas.Release();
  GdiFlush();
  const test::PixelBuffer pixels = test::ReadDibPixels(picture.Bitmap());
  EXPECT_NE(pixels.At(kX + 10, kY + 15), kBackground);
  EXPECT_EQ(pixels.At(kX + 25, kY + 15), kBackground);
}

// Every kind in every state, side by side, for people to look at.
TEST_F(ButtonFaceTest, ScreenshotOfTheFaceMatrix) {
  constexpr int kCellW = 110, kCellH = 44;
  const int kinds[] = {kFacePlain, kFaceStyled, kFaceImage};
  MemoryDc picture = CreateMemoryDc(RECT{0, 0, kCellW * 4, kCellH * 3});
  ASSERT_TRUE(picture);
  std::fill(picture.Bits(), picture.Bits() + kCellW * 4 * kCellH * 3, 0xFFF0F0F0);
  const ByteSet stateImages[] = {test::MakeSolidPng(100, 36, 0xFF3070C0), test::MakeSolidPng(100, 36, 0xFF50A0F0),
                                 test::MakeSolidPng(100, 36, 0xFF204880), test::MakeSolidPng(100, 36, 0xFFA0A0A0)};
  const ByteSet icon = test::MakePng(16, 16, [](int x, int y) { return (x + y) % 4 < 2 ? 0xFFE04040 : 0xFFFFFFFF; });
  GdipCanvas canvas;
  ASSERT_TRUE(canvas.FromHdc(picture.Dc()));
  for (int row = 0; row < 3; ++row)
    for (int state = 0; state < 4; ++state) {
      ButtonFace face;
      face.x = state * kCellW + 5, face.y = row * kCellH + 4, face.width = 100, face.height = 36;
      face.kind = kinds[row];
      face.caption = "开始";
      face.faceImage = face.disabledFaceImage = &icon;
      face.normalImage = &stateImages[0], face.hoverImage = &stateImages[1];
      face.pressedImage = &stateImages[2], face.disabledImage = &stateImages[3];
      face.captionOnImage = true;
      face.plainFrame = face.hoverEffect = true;
      face.accentColor = RGB(60, 130, 220);
      face.textColor = kinds[row] == kFaceImage ? RGB(255, 255, 255) : RGB(20, 20, 20);
      face.hot = state == 1 || state == 2;
      face.pressed = state == 2;
      face.disabled = state == 3;
      PaintButtonFace(canvas, face);
    }
  canvas.Release();
  GdiFlush();
  const test::PixelBuffer pixels = test::ReadDibPixels(picture.Bitmap());
  test::SaveScreenshot(pixels, "button_faces");

  // Within each kind, the four states look different from one another where the backgrounds
  // lie (the plain kind's frames, the styled looks, the state images).
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    std::vector<uint32_t> samples;
    for (int state = 0; state < 4; ++state) samples.push_back(pixels.At(state * kCellW + 5 + 3, row * kCellH + 4 + 6));
    for (int a = 0; a < 4; ++a)
      for (int b = a + 1; b < 4; ++b)
        if (!(row == 1 && a == 0 && b == 3)) {  // a disabled styled face keeps its normal look
          EXPECT_NE(samples[a], samples[b]) << "states " << a << " and " << b;
        }
  }
}

}  // namespace
