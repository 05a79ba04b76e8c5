#include "ui/drawing/color_matrix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <vector>

#include "image_samples.h"
#include "support/pixels.h"
#include "ui/drawing/gdip_status.h"

namespace {

namespace flat = Gdiplus::DllExports;

using Rgba = std::array<float, 4>;

const ColorMatrix::Elements kIdentity = {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1};

float Element(const ColorMatrix& matrix, int row, int column) {
  return matrix.GetElements()[static_cast<size_t>((row - 1) * 5 + column - 1)];
}

// The colour as GDI+ transforms it: the row vector (r, g, b, a, 1) times the matrix.
Rgba Transform(const ColorMatrix& matrix, Rgba colour) {
  Rgba result{};
  for (int column = 1; column <= 4; ++column) {
    float sum = Element(matrix, 5, column);
    for (int row = 1; row <= 4; ++row) sum += colour[static_cast<size_t>(row - 1)] * Element(matrix, row, column);
    result[static_cast<size_t>(column - 1)] = sum;
  }
  return result;
}

void ExpectNear(const Rgba& actual, const Rgba& expected) {
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-6) << "channel " << i;
}

// Only the elements at the listed (row, column) places differ from the identity.
void ExpectOnlyChanged(const ColorMatrix& matrix, std::vector<std::pair<int, int>> places) {
  for (int row = 1; row <= 5; ++row)
    for (int column = 1; column <= 5; ++column) {
      if (std::find(places.begin(), places.end(), std::make_pair(row, column)) != places.end()) continue;
      EXPECT_EQ(Element(matrix, row, column), kIdentity[static_cast<size_t>((row - 1) * 5 + column - 1)])
          << row << "," << column;
    }
}

TEST(ColorMatrixTest, StartsAndResetsAsTheIdentity) {
  ColorMatrix matrix;
  EXPECT_EQ(matrix.GetElements(), kIdentity);
  matrix.SetGrayscale();
  matrix.SetOffset(0.5f);
  matrix.Reset();
  EXPECT_EQ(matrix.GetElements(), kIdentity);
}

TEST(ColorMatrixTest, SetElementsTakesExactly25) {
  ColorMatrix matrix;
  for (size_t count : {0u, 24u, 26u}) {
    EXPECT_FALSE(matrix.SetElements(std::vector<float>(count, 2.0f))) << count;
    EXPECT_EQ(matrix.GetElements(), kIdentity);
  }
  std::vector<float> values(25);
  for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<float>(i) / 4;
  EXPECT_TRUE(matrix.SetElements(values));
  EXPECT_EQ(Element(matrix, 1, 2), 0.25f);
  EXPECT_EQ(Element(matrix, 5, 5), 6.0f);
}

TEST(ColorMatrixTest, EffectsOnColours) {
  struct Case {
    const char* name;
    std::function<void(ColorMatrix&)> set;
    std::vector<std::pair<int, int>> places;
    Rgba in;
    Rgba out;
  };
  const Rgba red = {1, 0, 0, 1};
  const Rgba white = {1, 1, 1, 1};
  const Rgba black = {0, 0, 0, 1};
  const std::vector<std::pair<int, int>> block = {{1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 2},
                                                  {2, 3}, {3, 1}, {3, 2}, {3, 3}};
  const Case cases[] = {
      {"grey red", [](ColorMatrix& m) { m.SetGrayscale(); }, block, red, {0.299f, 0.299f, 0.299f, 1}},
      {"grey white", [](ColorMatrix& m) { m.SetGrayscale(); }, block, white, white},
      {"invert black", [](ColorMatrix& m) { m.SetInvert(); }, {{1, 1}, {2, 2}, {3, 3}, {4, 1}, {4, 2}, {4, 3}},
       black, {0.999f, 0.999f, 0.999f, 1}},
      {"invert transparent", [](ColorMatrix& m) { m.SetInvert(); }, {{1, 1}, {2, 2}, {3, 3}, {4, 1}, {4, 2}, {4, 3}},
       {0.2f, 0.4f, 0.6f, 0}, {-0.2f, -0.4f, -0.6f, 0}},
      {"scale", [](ColorMatrix& m) { m.SetScale(0.5f); }, {{1, 1}, {2, 2}, {3, 3}, {4, 1}, {4, 2}, {4, 3}},
       {0.2f, 0.4f, 0.6f, 1}, {0.101f, 0.201f, 0.301f, 1}},
      {"offset", [](ColorMatrix& m) { m.SetOffset(0.25f); }, {{5, 1}, {5, 2}, {5, 3}}, black,
       {0.25f, 0.25f, 0.25f, 1}},
      {"alpha into colours", [](ColorMatrix& m) {
         m.SetAlphaToRed(1);
         m.SetAlphaToGreen(0.5f);
         m.SetAlphaToBlue(0.25f);
         m.SetAlphaScale(0.5f);
       },
       {{4, 1}, {4, 2}, {4, 3}, {4, 4}}, {0, 0, 0, 0.5f}, {0.5f, 0.25f, 0.125f, 0.25f}},
      {"saturation 0", [](ColorMatrix& m) { m.SetSaturation(0); }, block, red, {0.299f, 0.299f, 0.299f, 1}},
      {"saturation 1", [](ColorMatrix& m) { m.SetSaturation(1); }, block, red, red},
      {"saturation 2", [](ColorMatrix& m) { m.SetSaturation(2); }, block, red, {1.701f, -0.299f, -0.299f, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ColorMatrix matrix;
    c.set(matrix);
    ExpectNear(Transform(matrix, c.in), c.out);
    ExpectOnlyChanged(matrix, c.places);
  }

  ColorMatrix grey, unsaturated;
  grey.SetGrayscale();
  unsaturated.SetSaturation(0);
  EXPECT_EQ(grey.GetElements(), unsaturated.GetElements());
  ColorMatrix saturated;
  saturated.SetSaturation(1);
  EXPECT_EQ(saturated.GetElements(), kIdentity);
}

TEST(ColorMatrixTest, HueRotation) {
  const Rgba red = {1, 0, 0, 1};
  const Rgba green = {0, 1, 0, 1};
  struct Case {
    int degrees;
    Rgba redTo;
    Rgba greenTo;
  };
  const Case cases[] = {
      {0, red, green},
      {90, green, {0, 0, 1, 1}},
      {180, {0, 0, 1, 1}, red},
      {-90, {0, 0, 1, 1}, red},
      {270, green, {0, 0, 1, 1}},
      {360, red, green},
      {-360, red, green},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degrees);
    ColorMatrix matrix;
    matrix.SetHueRotation(c.degrees);
    for (int row = 1; row <= 3; ++row) EXPECT_NEAR(Element(matrix, row, row), c.degrees % 360 ? 0.0 : 1.0, 1e-7);
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_NEAR(Transform(matrix, red)[i], c.redTo[i], 1e-6);
      EXPECT_NEAR(Transform(matrix, green)[i], c.greenTo[i], 1e-6);
    }
  }
  // Between the quarters the block mixes, and every row still sums to 1: greys stay grey.
  ColorMatrix matrix;
  matrix.SetHueRotation(45);
  ExpectNear(Transform(matrix, {0.4f, 0.4f, 0.4f, 1}), {0.4f, 0.4f, 0.4f, 1});
  EXPECT_GT(Element(matrix, 1, 1), 0.7f);
  EXPECT_GT(Element(matrix, 1, 2), 0.2f);
  EXPECT_EQ(Element(matrix, 1, 3), 0.0f);
}

class TintTest : public testing::Test {
 protected:
  void SetUp() override {
    test::StartGdiplusForTest();
    TintStreamImage.Create();
    TintImageSize.Create();
  }
  void TearDown() override {
    TintImageSize.Destroy();
    TintStreamImage.Destroy();
  }
};

TEST_F(TintTest, ApplyColorMatrixReportsTheStatus) {
  Gdiplus::GpImageAttributes* attributes = nullptr;
  ASSERT_EQ(flat::GdipCreateImageAttributes(&attributes), Gdiplus::Ok);
  ColorMatrix colour, grey;
  grey.SetGrayscale();
  EXPECT_TRUE(ApplyColorMatrix(attributes, colour));
  EXPECT_TRUE(ApplyColorMatrix(attributes, colour, &grey, Gdiplus::ColorMatrixFlagsAltGray, Gdiplus::ColorAdjustTypeBitmap));
  EXPECT_EQ(LastGdipStatus, Gdiplus::Ok);
  flat::GdipDisposeImageAttributes(attributes);
  EXPECT_FALSE(ApplyColorMatrix(nullptr, colour));
  EXPECT_EQ(LastGdipStatus, Gdiplus::InvalidParameter);
}

// A 16 x 16 icon: opaque black on the left, half-transparent black top right, opaque white
// bottom right, and a transparent band across the middle.
uint32_t IconPixel(int x, int y) {
  if (y >= 6 && y < 10) return 0x00000000u;
  if (x < 8) return 0xFF000000u;
  return y < 6 ? 0x80000000u : 0xFFFFFFFFu;
}

bool Near(uint32_t actual, uint32_t expected) {
  constexpr int tolerance = 2;
  for (int shift = 0; shift < 32; shift += 8)
    if (std::abs(static_cast<int>((actual >> shift) & 0xFF) - static_cast<int>((expected >> shift) & 0xFF)) >
        tolerance)
      return false;
  return true;
}

TEST_F(TintTest, TintsBlackIntoTheColourScaledByAlpha) {
  const ByteSet icon = test::MakePng(16, 16, IconPixel);
  struct Case {
    int size;
    COLORREF colour;
    float alphaScale;
    uint32_t opaqueBlack, halfBlack, white;
  };
  const Case cases[] = {
      {16, RGB(255, 0, 0), 1.0f, 0xFFFF0000u, 0x80800000u, 0xFFFFFFFFu},
      {32, RGB(0, 64, 255), 1.0f, 0xFF0040FFu, 0x80002080u, 0xFFFFFFFFu},
      {16, RGB(255, 0, 0), 0.5f, 0x80FF0000u, 0x40800000u, 0x80FFFFFFu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size << " " << std::hex << c.colour << " " << c.alphaScale);
    const ByteSet png = TintImage(c.size, c.size, icon, c.colour, c.alphaScale);
    const test::PixelBuffer pixels = test::DecodeImage(png);
    ASSERT_EQ(pixels.width, c.size);
    ASSERT_EQ(pixels.height, c.size);
    const int k = c.size / 16;  // source pixel to result pixel
    EXPECT_PRED2(Near, pixels.At(2 * k, 2 * k), c.opaqueBlack);
    EXPECT_PRED2(Near, pixels.At(12 * k, 2 * k), c.halfBlack);
    EXPECT_PRED2(Near, pixels.At(12 * k, 13 * k), c.white);
    EXPECT_EQ(pixels.AlphaAt(4 * k, 8 * k), 0);
    EXPECT_EQ(TintImageSize->width, 16.0f);
    EXPECT_EQ(TintImageSize->height, 16.0f);
    EXPECT_EQ(TintStreamImage->GetImage(), nullptr) << "the source is disposed before returning";
  }
  test::SaveScreenshot(test::DecodeImage(TintImage(100, 100, icon, RGB(255, 0, 0), 1.0f)), "tint_image_red");
}

TEST_F(TintTest, NothingForBytesThatAreNoImageOrAnEmptySize) {
  const ByteSet icon = test::MakePng(4, 4, [](int, int) { return 0xFF000000u; });
  EXPECT_TRUE(TintImage(10, 10, {1, 2, 3}, RGB(255, 0, 0), 1.0f).empty());
  EXPECT_TRUE(TintImage(10, 10, {}, RGB(255, 0, 0), 1.0f).empty());
  EXPECT_TRUE(TintImage(0, 10, icon, RGB(255, 0, 0), 1.0f).empty());
  EXPECT_TRUE(TintImage(10, -1, icon, RGB(255, 0, 0), 1.0f).empty());
  EXPECT_FALSE(TintImage(1, 1, icon, RGB(255, 0, 0), 1.0f).empty());
}

}  // namespace
